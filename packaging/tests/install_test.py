"""The installation as a packager and a desktop see it.

    install_test.py <build folder>

A staged install (DESTDIR) of the system layout writes inside the stage
only, and lays the files out where the desktop looks for them; GLib's own
reader of desktop entries (as GNOME's menus use it) reads the entry's name
in Chinese and in English, the icon by its theme name, the windows'
executable started directly and both punch actions; desktop-file-validate
has nothing to say. A program folder's entry names the executables inside
the folder. Run with Debian's /usr/bin/python3, for its python3-gi.
"""

import os
import subprocess
import sys
import tempfile
import unittest

from program_constants import APP_ID, FOLDER_NAME, PROGRAM_NAME

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

BUILD = None
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def install(destination, prefix, *options):
    env = dict(os.environ)
    if destination:
        env['DESTDIR'] = destination
    subprocess.run(['cmake', '--install', BUILD, '--prefix', prefix] + list(options), env=env, check=True,
                   stdout=subprocess.DEVNULL)


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, folders, names in os.walk(folder) for name in names + folders)


def read_entry(path, languages):
    """The entry as GLib reads it for a reader of these languages, in a
    process of its own (GLib takes the languages once per process)."""
    script = '''
import json, sys
import gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
icon = info.get_icon()
print(json.dumps({
    'name': info.get_name(), 'generic': info.get_generic_name(), 'comment': info.get_description(),
    'icon': list(icon.get_names()) if isinstance(icon, Gio.ThemedIcon) else None,
    'commandline': info.get_commandline(),
    'actions': {a: info.get_action_name(a) for a in info.list_actions()},
    'wmclass': info.get_startup_wm_class(), 'shown': info.should_show()}))
'''
    env = dict(os.environ, LANGUAGE=languages, LC_ALL='C.UTF-8')
    result = subprocess.run([sys.executable, '-c', script, path], env=env, capture_output=True, text=True,
                            check=True)
    import json
    return json.loads(result.stdout)


def action_exec(path, action):
    keys = GLib.KeyFile()
    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    return keys.get_string('Desktop Action ' + action, 'Exec')


class StagedInstall(unittest.TestCase):
    """Installed into a stage, as a package is built: only the layout."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='qs-install-')
        cls.stage = os.path.join(cls.tmp.name, 'stage')
        # A prefix that does not exist: any file written beside the stage
        # would bring it into being.
        cls.prefix = os.path.join(cls.tmp.name, 'real', 'usr')
        cls.before = files_under(cls.tmp.name)
        install(cls.stage, cls.prefix)
        cls.root = cls.stage + cls.prefix
        cls.entry = os.path.join(cls.root, 'share', 'applications', APP_ID + '.desktop')

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_nothing_is_written_outside_the_stage(self):
        self.assertFalse(os.path.exists(os.path.join(self.tmp.name, 'real')))
        outside = [path for path in files_under(self.tmp.name) if not path.startswith('stage')]
        self.assertEqual(outside, [p for p in self.before if not p.startswith('stage')])
        inside = files_under(self.stage)
        self.assertTrue(inside)
        for path in inside:
            self.assertTrue((path + '/').startswith(self.prefix[1:] + '/') or self.prefix[1:].startswith(path),
                            path)

    def test_files_lie_in_the_system_layout(self):
        expected = ['bin/qingsong', 'libexec/%s/qingsong-windows' % FOLDER_NAME,
                    'share/applications/%s.desktop' % APP_ID,
                    'share/icons/hicolor/scalable/apps/%s.svg' % APP_ID]
        expected += ['share/icons/hicolor/%dx%d/apps/%s.png' % (s, s, APP_ID) for s in ICON_SIZES]
        for path in expected:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)
        for executable in expected[:2]:
            self.assertTrue(os.access(os.path.join(self.root, executable), os.X_OK), executable)
        # The windows' modules, which they load beside themselves.
        for module in ('qingsong-extras.so', 'qingsong-commands.so'):
            self.assertTrue(os.path.isfile(os.path.join(self.root, 'libexec', FOLDER_NAME, module)), module)
        for size in ICON_SIZES:
            with open(os.path.join(self.root, expected[4 + ICON_SIZES.index(size)]), 'rb') as png:
                header = png.read(24)
            self.assertEqual(header[:8], b'\x89PNG\r\n\x1a\n')
            self.assertEqual((int.from_bytes(header[16:20], 'big'), int.from_bytes(header[20:24], 'big')),
                             (size, size))

class InstalledEntry(unittest.TestCase):
    """Installed under a prefix of its own, so that the executables the
    entry names exist (GLib reads no entry whose program is missing)."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='qs-installed-')
        cls.prefix = os.path.join(cls.tmp.name, 'usr')
        install(None, cls.prefix)
        cls.entry = os.path.join(cls.prefix, 'share', 'applications', APP_ID + '.desktop')

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_glib_reads_the_entry_in_chinese_and_in_english(self):
        chinese = read_entry(self.entry, 'zh_CN:zh')
        english = read_entry(self.entry, 'C')
        self.assertEqual(chinese['name'], PROGRAM_NAME)
        self.assertEqual(english['name'], 'Qingsong Work Log')
        self.assertEqual(chinese['generic'], '工作日志')
        self.assertEqual(english['generic'], 'Work Log')
        self.assertRegex(chinese['comment'], r'^[\u4e00-\u9fff].*加班')
        self.assertTrue(english['comment'])
        for reading in (chinese, english):
            self.assertEqual(reading['icon'][0], APP_ID)
            self.assertEqual(reading['wmclass'], APP_ID)
            self.assertTrue(reading['shown'])
        windows = '%s/libexec/%s/qingsong-windows' % (self.prefix, FOLDER_NAME)
        self.assertEqual(GLib.shell_parse_argv(chinese['commandline'])[1], [windows],
                         'the windows, with no process in between')
        self.assertEqual(chinese['actions'], {'punch-in': '上班打卡', 'punch-out': '下班打卡'})
        for action, word in (('punch-in', 'in'), ('punch-out', 'out')):
            self.assertEqual(action_exec(self.entry, action), '"%s/bin/qingsong" punch %s' % (self.prefix, word))

    def test_desktop_file_validate_has_nothing_to_say(self):
        result = subprocess.run(['desktop-file-validate', self.entry], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ''))


LOCK = '.%s.lock' % PROGRAM_NAME


def start_windows(executable, tmp, **variables):
    """Starts the windows on the offscreen platform with a home, a data
    folder and a runtime folder of their own, and waits until they hold
    the lock of their records' folder (they then ask the first question)."""
    runtime = os.path.join(tmp, 'runtime')
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=os.path.join(tmp, 'home'), XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM='offscreen')
    env.pop('XDG_DATA_HOME', None)
    env.pop('QINGSONG_HOME', None)
    env.update(variables)
    return subprocess.Popen([executable], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for(path, process, timeout=20):
    import time
    deadline = time.monotonic() + timeout
    try:
        while not os.path.exists(path):
            if process.poll() is not None or time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True
    finally:
        process.kill()
        process.wait()


class RecordFolder(unittest.TestCase):
    """Where an installed program keeps its records: the user's data folder
    (made 0700 at the first start) in the system layout, whichever of the
    two executables starts; QINGSONG_HOME chooses another; a program folder
    keeps them beside its executables, as it always has."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='qs-records-')
        cls.prefix = os.path.join(cls.tmp.name, 'usr')
        install(None, cls.prefix)
        cls.folder = os.path.join(cls.tmp.name, 'program')
        install(None, cls.folder, '--component', 'program-folder')

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_system_layout_keeps_them_in_the_data_folder(self):
        windows = '%s/libexec/%s/qingsong-windows' % (self.prefix, FOLDER_NAME)
        for label, executable, variables, folder in (
                ('the default', windows, {}, 'home/.local/share/' + FOLDER_NAME),
                ('XDG_DATA_HOME', self.prefix + '/bin/qingsong', {'XDG_DATA_HOME': self.tmp.name + '/data'},
                 'data/' + FOLDER_NAME),
                ('QINGSONG_HOME', windows, {'QINGSONG_HOME': self.tmp.name + '/chosen'}, 'chosen')):
            with self.subTest(label):
                folder = os.path.join(self.tmp.name, folder)
                process = start_windows(executable, self.tmp.name, **variables)
                self.assertTrue(wait_for(os.path.join(folder, LOCK), process), folder)
                self.assertEqual(os.stat(folder).st_mode & 0o7777, 0o700)
                self.assertFalse(os.path.exists(os.path.join(self.prefix, 'bin', LOCK)))
                self.assertFalse(os.path.exists(os.path.join(os.path.dirname(windows), LOCK)))
        # The command line looks there too.
        env = dict(os.environ, XDG_DATA_HOME=self.tmp.name + '/data')
        env.pop('QINGSONG_HOME', None)
        result = subprocess.run([self.prefix + '/bin/qingsong', 'status'], env=env, capture_output=True, text=True)
        self.assertIn('%s/data/%s/MRK.edb' % (self.tmp.name, FOLDER_NAME), result.stderr)

    def test_a_program_folder_keeps_them_beside_its_executables(self):
        process = start_windows(os.path.join(self.folder, 'qingsong'), self.tmp.name,
                                XDG_DATA_HOME=self.tmp.name + '/unused')
        self.assertTrue(wait_for(os.path.join(self.folder, LOCK), process))
        self.assertFalse(os.path.exists(self.tmp.name + '/unused'))


class ProgramFolder(unittest.TestCase):
    def test_the_entry_names_the_executables_in_the_folder(self):
        with tempfile.TemporaryDirectory(prefix='qs-folder-') as tmp:
            folder = os.path.join(tmp, 'my program')
            install(None, folder, '--component', 'program-folder')
            self.assertEqual(sorted(os.listdir(folder)),
                             sorted([APP_ID + '.desktop', 'icons', 'qingsong', 'qingsong-commands.so', 'qingsong-extras.so',
                                     'qingsong-notice', 'qingsong-windows']))
            self.assertTrue(os.path.isfile(os.path.join(folder, 'icons/hicolor/48x48/apps', APP_ID + '.png')))
            entry = os.path.join(folder, APP_ID + '.desktop')
            reading = read_entry(entry, 'zh_CN')
            self.assertEqual(reading['name'], PROGRAM_NAME)
            self.assertEqual(GLib.shell_parse_argv(reading['commandline'])[1], [os.path.join(folder, 'qingsong-windows')])
            self.assertEqual(action_exec(entry, 'punch-in'), '"%s/qingsong" punch in' % folder)
            result = subprocess.run(['desktop-file-validate', entry], capture_output=True, text=True)
            self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ''))


if __name__ == '__main__':
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
