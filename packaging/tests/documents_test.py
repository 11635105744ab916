"""The manual page and the bash completion name the commands, options and
values that `qingsong --help` names, no more and no fewer; and each
command's own help (`qingsong <command> --help`) names what `qingsong --help`
says of it, with the options that every command takes.

    documents_test.py <qingsong> <qingsong.1> <completion script>
"""

import os
import re
import subprocess
import sys
import unittest

PROGRAM = MANUAL = COMPLETION = None
OPTION = re.compile(r'--[a-z][a-z-]*')
VALUES = re.compile(r'(--[a-z][a-z-]*) ([a-z0-9]+(?:\|[a-z0-9]+)+)')
GLOBAL_SECTION = {'help': '选项：', 'manual': '选项'}


def blocks(lines, indent):
    """Each command of a list of commands with the lines that belong to it:
    a command starts a line at `indent` with a word in lower case."""
    found = {}
    current = None
    for line in lines:
        match = re.match(r'^ {%d}([a-z][a-z-]*)\b' % indent, line)
        if match:
            current = match.group(1)
            found.setdefault(current, [])
        if current:
            found[current].append(line)
    return found


def section(lines, start, ends):
    inside, taken = False, []
    for line in lines:
        if line.strip() == start:
            inside = True
            continue
        if inside and line.strip() in ends:
            break
        if inside:
            taken.append(line)
    return taken


def described(lines, indent):
    """commands -> (options, {option: values}, first words after the command)."""
    commands = {}
    for command, text in blocks(lines, indent).items():
        joined = ' '.join(text)
        words = set()
        for line in text:
            match = re.match(r'\s*%s ([a-z][a-z|-]*)' % command, line)
            if match:
                words |= set(match.group(1).split('|'))
        commands[command] = (set(OPTION.findall(joined)),
                             {option: set(values.split('|')) for option, values in VALUES.findall(joined)},
                             words)
    return commands


def from_help(*command):
    lines = subprocess.run([PROGRAM, *command, '--help'], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    commands = described(section(lines, '命令：', ('选项：',)), 2)
    options = set(OPTION.findall(' '.join(section(lines, '选项：', ()))))
    return commands, options


def from_manual():
    env = dict(os.environ, MANWIDTH='1000', LC_ALL='C.UTF-8')
    text = subprocess.run(['man', '-l', MANUAL], env=env, capture_output=True, text=True, check=True).stdout
    lines = text.splitlines()
    commands = described(section(lines, '命令', ('选项',)), 7)
    options = set(OPTION.findall(' '.join(section(lines, '选项', ('文件',)))))
    return commands, options


def complete(*words):
    """What the completion offers with the cursor after `words`."""
    script = 'source "$1"; shift; COMP_WORDS=(qingsong "$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); ' \
             '_qingsong; printf "%s\\n" "${COMPREPLY[@]}"'
    result = subprocess.run(['bash', '-c', script, 'complete', COMPLETION] + list(words), capture_output=True,
                            text=True, check=True)
    return set(line for line in result.stdout.splitlines() if line)


class Documents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help_commands, cls.help_options = from_help()

    def test_the_help_lists_commands(self):
        self.assertIn('punch', self.help_commands)
        self.assertIn('--home', self.help_options)

    def test_the_manual_page_names_what_the_help_names(self):
        commands, options = from_manual()
        self.assertEqual(sorted(commands), sorted(self.help_commands))
        for command, (command_options, values, words) in self.help_commands.items():
            with self.subTest(command):
                self.assertEqual(commands[command][0], command_options)
                self.assertEqual(commands[command][1], values)
                self.assertEqual(commands[command][2], words)
        self.assertEqual(options, self.help_options)

    def test_each_commands_help_names_what_the_help_names(self):
        for command, described_there in self.help_commands.items():
            with self.subTest(command):
                commands, options = from_help(command)
                self.assertEqual(commands, {command: described_there})
                self.assertLessEqual({'--home', '--help'}, options)
                self.assertLessEqual(options, self.help_options - {'--version'})

    def test_the_completion_offers_what_the_help_names(self):
        self.assertEqual(complete(''), set(self.help_commands))
        self.assertEqual(complete('--'), self.help_options)
        for command, (command_options, values, words) in self.help_commands.items():
            with self.subTest(command):
                # Besides its own, the options its help names: --home and --help, and
                # --password-stdin where it asks for a password.
                shared = from_help(command)[1]
                before = [command] + (sorted(words)[:1] if words else [])
                if words:
                    self.assertEqual(complete(command, ''), words)
                self.assertEqual(complete(*before, '--'), command_options | shared)
                for option, choices in values.items():
                    self.assertEqual(complete(*before, option, ''), choices, option)


if __name__ == '__main__':
    PROGRAM, MANUAL, COMPLETION = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
