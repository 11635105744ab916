"""The Debian package, made from the build the tests use.

    package_test.py <build folder> <e2e folder> <e2e tools folder> <artefacts folder>

CPack makes the package (and its debugging symbols) from the installation;
lintian finds no error and no warning; appstreamcli finds nothing in the
metainfo; dpkg-deb shows the layout of a system program; and the package,
unpacked into a folder, runs: the command line tells its version, and the
windows started from there with a fresh data folder ask the first-start
questions and make the records in that folder, their windows named by the
desktop identity.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from program_constants import APP_ID, FOLDER_NAME as PACKAGE, PROGRAM_NAME, SOURCE, VERSION

BUILD = E2E = TOOLS = ARTEFACTS = None
ARCH = subprocess.run(['dpkg', '--print-architecture'], capture_output=True, text=True, check=True).stdout.strip()


def run(*command, **options):
    return subprocess.run(list(command), capture_output=True, text=True, **options)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='qs-package-')
        made = run('cpack', '--config', os.path.join(BUILD, 'CPackConfig.cmake'), '-B', cls.tmp.name)
        if made.returncode != 0:
            raise AssertionError('cpack failed:\n' + made.stdout + made.stderr)
        cls.deb = os.path.join(cls.tmp.name, '%s_%s_%s.deb' % (PACKAGE, VERSION, ARCH))
        cls.ddeb = os.path.join(cls.tmp.name, '%s-dbgsym_%s_%s.ddeb' % (PACKAGE, VERSION, ARCH))
        cls.root = os.path.join(cls.tmp.name, 'root')
        if os.path.exists(cls.deb):
            subprocess.run(['dpkg-deb', '-x', cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_1_the_package_and_its_symbols_are_made(self):
        self.assertTrue(os.path.isfile(self.deb), os.listdir(self.tmp.name))
        self.assertTrue(os.path.isfile(self.ddeb), os.listdir(self.tmp.name))
        fields = run('dpkg-deb', '-f', self.deb, 'Package', 'Version', 'Architecture', 'Depends').stdout
        self.assertIn('Package: %s\n' % PACKAGE, fields)
        self.assertIn('Version: %s\n' % VERSION, fields)
        # From the shared libraries (dpkg-shlibdeps), and what Qt loads.
        for dependency in ('libc6', 'libqt6widgets6', 'libqt6charts6', 'libsqlite3-0', 'libnettle8',
                           'qt6-qpa-plugins'):
            self.assertRegex(fields, r'Depends:.*\b%s\b' % re.escape(dependency))

    def test_lintian_finds_no_error_and_no_warning(self):
        result = run('lintian', '--fail-on', 'error,warning', '--display-info', self.deb)
        print('\nlintian:\n' + (result.stdout or '(nothing)'))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r'(?m)^[EW]: ')

    def test_appstream_finds_nothing_in_the_metainfo(self):
        metainfo = os.path.join(self.root, 'usr/share/metainfo/%s.metainfo.xml' % APP_ID)
        result = run('appstreamcli', 'validate', '--pedantic', '--no-net', metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r'(?m)^[EWIP]: ')
        with open(metainfo, encoding='utf-8') as text:
            xml = text.read()
        self.assertIn('<release version="%s" date="' % VERSION, xml)
        for shot in re.findall(r'/packaging/screenshots/([^<]+)<', xml):
            self.assertTrue(os.path.isfile(os.path.join(SOURCE, 'packaging', 'screenshots', shot)), shot)

    def test_the_contents_lie_where_a_system_program_lies(self):
        listing = run('dpkg-deb', '--contents', self.deb).stdout.splitlines()
        paths = {line.split()[-1].lstrip('.') for line in listing}
        for line in listing:
            self.assertEqual(line.split()[1], 'root/root', line)
            self.assertTrue(line.split()[-1].startswith('./usr/'), line)
        expected = ['/usr/bin/qingsong', '/usr/libexec/%s/qingsong-windows' % PACKAGE,
                    '/usr/share/applications/%s.desktop' % APP_ID,
                    '/usr/share/metainfo/%s.metainfo.xml' % APP_ID,
                    '/usr/share/icons/hicolor/scalable/apps/%s.svg' % APP_ID,
                    '/usr/share/icons/hicolor/16x16/apps/%s.png' % APP_ID,
                    '/usr/share/icons/hicolor/512x512/apps/%s.png' % APP_ID,
                    '/usr/share/man/man1/qingsong.1.gz',
                    '/usr/share/bash-completion/completions/qingsong',
                    '/usr/share/doc/%s/copyright' % PACKAGE, '/usr/share/doc/%s/changelog.gz' % PACKAGE,
                    '/usr/libexec/%s/qingsong-notice' % PACKAGE, '/usr/libexec/%s/qingsong-extras.so' % PACKAGE,
                    '/usr/libexec/%s/qingsong-commands.so' % PACKAGE]
        for path in expected:
            self.assertIn(path, paths)
        for executable in expected[:2] + expected[-3:]:
            kind = run('file', '-b', self.root + executable).stdout
            self.assertIn('ELF', kind)
            self.assertIn(', stripped', kind, executable)
        symbols = run('dpkg-deb', '--contents', self.ddeb).stdout
        self.assertEqual(len(re.findall(r'/usr/lib/debug/\.build-id/../[0-9a-f]+\.debug', symbols)), 5, symbols)

    def test_the_unpacked_command_line_tells_its_version(self):
        result = run(os.path.join(self.root, 'usr/bin/qingsong'), '--version')
        self.assertEqual((result.returncode, result.stdout.strip()), (0, '%s V%s' % (PROGRAM_NAME, VERSION)))

    def test_the_unpacked_windows_load_their_module(self):
        # Given a command, the windows' executable runs the command line from
        # its module: every symbol of the module is bound as it loads.
        windows = os.path.join(self.root, 'usr/libexec/%s/qingsong-windows' % PACKAGE)
        result = run(windows, '--version')
        self.assertEqual((result.returncode, result.stdout.strip()), (0, '%s V%s' % (PROGRAM_NAME, VERSION)),
                         result.stderr)

    def test_the_unpacked_windows_install_the_records_in_the_data_folder(self):
        sys.path.insert(0, E2E)
        from desktop import Desktop
        from windows import first_start
        desktop = Desktop('package-first-start', BUILD, ARTEFACTS, TOOLS)
        passed = False
        try:
            data = os.path.join(desktop.tmp, 'data')
            env = dict(desktop.env, XDG_DATA_HOME=data, HOME=os.path.join(desktop.tmp, 'home'))
            env.pop('QINGSONG_HOME', None)
            windows = os.path.join(self.root, 'usr/libexec/%s/qingsong-windows' % PACKAGE)
            log = open(os.path.join(desktop.artefacts, 'program.log'), 'ab')
            program = subprocess.Popen([windows], env=env, cwd=desktop.tmp, stdout=log, stderr=log)
            desktop.processes.append(program)
            login = first_start(desktop, program)
            # The desktop ties the window to its entry by the class's instance.
            self.assertRegex(desktop.property(login, 'WM_CLASS'), r'= "%s", ' % re.escape(APP_ID))
            folder = os.path.join(data, PACKAGE)
            self.assertEqual(os.stat(folder).st_mode & 0o7777, 0o700)
            for name in ('MRK.edb', 'DLK.edb'):
                self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
            self.assertEqual([name for name in os.listdir(os.path.dirname(windows)) if name.endswith('.edb')], [])
            desktop.folder = folder
            code, lines = desktop.records('rowan')
            self.assertEqual((code, lines[:1]), (0, ['records 0']))
            passed = True
        finally:
            desktop.close()
            if passed:
                shutil.rmtree(desktop.artefacts, ignore_errors=True)


if __name__ == '__main__':
    BUILD, E2E, TOOLS, ARTEFACTS = (os.path.abspath(p) for p in sys.argv[1:5])
    del sys.argv[1:5]
    unittest.main()
