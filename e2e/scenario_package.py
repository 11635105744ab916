"""The Debian package as a user installs it: `apt-get install ./….deb`, the
program started from its desktop entry's Exec line, a first start with a
day recorded; then an upgrade to a package of a higher version made again
from the same build, which finds the day; `apt-get remove` and `purge`
leave the records as they were.

This run installs into the machine's /usr (it needs root, and takes the
package away again at its end)."""

import glob
import hashlib
import os
import shlex
import subprocess
import tempfile
import time

from desktop import Failure, Skip
from scenario_first_days import DAY_ONE, PERSON, add_day
from windows import connect, expect, first_start, log_in, quit_program, start_and_log_in

PACKAGE = 'qingsong-worklog'
ENTRY = '/usr/share/applications/io.github.qingsong.worklog.desktop'


def apt(*arguments):
    """apt-get, waiting for a dpkg lock another apt holds."""
    command = ['apt-get', '-o', 'DPkg::Lock::Timeout=300', '-y', '-q'] + list(arguments)
    env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
    result = subprocess.run(command, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure('%s failed:\n%s%s' % (' '.join(command), result.stdout, result.stderr))


def make_package(build_dir, folder, version=None):
    command = ['cpack', '--config', os.path.join(build_dir, 'CPackConfig.cmake'), '-B', folder]
    if version:
        command += ['-D', 'CPACK_PACKAGE_VERSION=' + version]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return glob.glob(os.path.join(folder, '*.deb'))[0]


def installed_version():
    """The installed version, None when the package is not installed."""
    result = subprocess.run(['dpkg-query', '-W', '-f=${db:Status-Status} ${Version}', PACKAGE],
                            capture_output=True, text=True)
    status, _, version = result.stdout.partition(' ')
    return version if result.returncode == 0 and status == 'installed' else None


def exec_line():
    """The main Exec of the installed entry, as a launcher splits it."""
    with open(ENTRY, encoding='utf-8') as entry:
        for line in entry:
            if line.startswith('Exec='):
                return shlex.split(line[len('Exec='):].strip())
    raise Failure('the installed entry has no Exec line')


def fingerprint(folder):
    sums = {}
    for name in ('MRK.edb', 'DLK.edb'):
        with open(os.path.join(folder, name), 'rb') as record_file:
            sums[name] = hashlib.sha256(record_file.read()).hexdigest()
    return sums


def run(desktop):
    if os.geteuid() != 0:
        raise Skip('installing a package needs root')
    if installed_version() is not None:
        raise Skip('%s is installed on this machine; this run would take it away' % PACKAGE)
    packages = tempfile.mkdtemp(prefix='qs-packages-')
    first = make_package(desktop.build_dir, os.path.join(packages, 'first'))
    version = subprocess.run(['dpkg-deb', '-f', first, 'Version'], capture_output=True, text=True).stdout.strip()
    later = make_package(desktop.build_dir, os.path.join(packages, 'later'), version + '.1')

    data = os.path.join(desktop.tmp, 'data')
    desktop.env = dict(desktop.env, XDG_DATA_HOME=data, HOME=os.path.join(desktop.tmp, 'home'))
    desktop.env.pop('QINGSONG_HOME', None)
    desktop.folder = os.path.join(data, PACKAGE)
    try:
        apt('install', os.path.abspath(first))
        if installed_version() != version:
            raise Failure('the package did not install')
        command = exec_line()
        if command != ['/usr/libexec/%s/qingsong-windows' % PACKAGE]:
            raise Failure('the entry starts %s' % command)
        # Started as the launcher starts it: the entry's Exec line.
        desktop.start = lambda label='program', **options: start_from_entry(desktop, command, label)
        program = desktop.start()
        main = log_in(desktop, first_start(desktop, program))
        connect(desktop, main)
        expect(desktop.answer('信息：'), '信息：\n当前数据库没有记录，请添加！')
        add_day(desktop, main, dict(PERSON, **DAY_ONE))
        quit_program(desktop, program, main)
        before = desktop.records('rowan')

        apt('install', os.path.abspath(later))
        if installed_version() != version + '.1':
            raise Failure('the upgrade did not install')
        program, main = start_and_log_in(desktop)
        connect(desktop, main)
        time.sleep(0.5)
        if not desktop.absent('信息：'):
            raise Failure('the work log read as empty after the upgrade')
        desktop.shot('after-upgrade')
        quit_program(desktop, program, main)
        after = desktop.records('rowan')
        if after != before or before[0] != 0 or before[1][0] != 'records 1':
            raise Failure('before the upgrade:\n%s\nafter it:\n%s' % (before, after))

        kept = fingerprint(desktop.folder)
        apt('remove', PACKAGE)
        if installed_version() is not None:
            raise Failure('apt-get remove left the package installed')
        # Whatever remove left of it (nothing, as it has no configuration).
        subprocess.run(['dpkg', '--purge', PACKAGE], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if fingerprint(desktop.folder) != kept:
            raise Failure('removing the package changed the records')
        if os.path.exists('/usr/bin/qingsong') or os.path.exists(ENTRY):
            raise Failure('the package left its files behind')
    finally:
        if installed_version():
            apt('remove', PACKAGE)
        subprocess.run(['rm', '-rf', packages])


def start_from_entry(desktop, command, label):
    log = open(os.path.join(desktop.artefacts, label + '.log'), 'ab')
    process = subprocess.Popen(command, env=desktop.env, cwd=desktop.tmp, stdout=log, stderr=log)
    desktop.processes.append(process)
    return process
