#include "cli/CommandLine.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCommandLineParser>
#include <QStringList>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/Invocation.h"
#include "cli/MonthSheet.h"
#include "cli/Output.h"
#include "store/ProgramConstants.h"

namespace qs::cli {
namespace {

// Every option of the command line, each once: --home and those of the
// commands. The arguments are parsed before the command is known; what a
// command does not take is refused after.
std::vector<Option> allOptions() {
    std::vector<Option> options = {{"home", "folder"}};
    for (const Command* command : Commands())
        for (const Option& option : command->options) {
            bool known = false;
            for (const Option& listed : options) known = known || listed.name == option.name;
            if (!known) options.push_back(option);
        }
    return options;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size())); }

// A word after a single dash ("-version") that is not an option's value:
// options are written with two dashes, and -h and -v are the only short ones.
std::optional<std::string> singleDashWord(const QStringList& arguments, const std::vector<Option>& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) break;
        if (argument.startsWith(QStringLiteral("--"))) {
            const QString name = argument.mid(2);
            for (const Option& option : options)
                if (name == text(option.name) && !option.value.empty()) ++i; // its value follows
        } else if (argument.startsWith('-') && argument.size() > 2) {
            return Utf8(argument);
        }
    }
    return std::nullopt;
}

void printHelp(const std::string& help) { Out(help.substr(0, help.size() - 1)); }

// Parses the arguments (the program's name first) and checks the command
// and its options. The exit code when that is all (help, version, wrong
// usage); nothing when `command` is to be run.
std::optional<int> parseCommand(QCommandLineParser& parser, const QStringList& arguments, const Command*& command) {
    const std::vector<Option> options = allOptions();
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({{{"h", "help"}, ""}, {{"v", "version"}, ""}});
    for (const Option& option : options) parser.addOption({text(option.name), "", text(option.value)});
    if (const auto word = singleDashWord(arguments, options))
        return WrongUsage("未知选项：" + *word + "（选项以 -- 开头）");
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return WrongUsage(unknown.isEmpty() ? "选项缺少值" : "未知选项：" + Utf8(unknown.join(' ')));
    }
    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty()) command = FindCommand(Utf8(words[0]));
    if (parser.isSet("help")) {
        if (words.isEmpty()) {
            printHelp(HelpText());
            return kSucceeded;
        }
        if (!command) return WrongUsage("未知命令：" + Utf8(words[0]));
        printHelp(HelpText(*command));
        return kSucceeded;
    }
    if (parser.isSet("version")) {
        Out(std::string(kProgramName) + " " + kProgramVersion);
        return kSucceeded;
    }
    if (words.isEmpty()) return WrongUsage("没有给出命令");
    if (!command) return WrongUsage("未知命令：" + Utf8(words[0]));
    for (const QString& option : parser.optionNames()) {
        const std::string name = Utf8(option);
        if (name != "home" && !command->takes(name)) return WrongUsage(Utf8(words[0]) + " 不接受选项 --" + name);
    }
    return std::nullopt;
}

int runHandedOver(const std::vector<std::string>& handed, const Windows& windows) {
    QStringList arguments{QStringLiteral("qingsong")};
    for (const std::string& argument : handed) arguments << QString::fromStdString(argument);
    QCommandLineParser parser;
    const Command* command = nullptr;
    if (const auto done = parseCommand(parser, arguments, command)) return *done;
    if (parser.isSet("home")) return WrongUsage("交给正在运行的程序的命令不带 --home");
    if (!command->runInWindows) return Failure("正在运行的程序只接手 punch 和 status 命令");
    return command->runInWindows(parser, parser.positionalArguments(), windows);
}

int runCommand(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    KeepArguments(argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const Command* command = nullptr;
    if (const auto done = parseCommand(parser, arguments, command)) return *done;
    Invocation invocation(*command, parser, takeGuard, handOverPath);
    return command->run(invocation);
}

} // namespace

int Run(int argc, char* argv[], const TakeGuard& takeGuard, const HandOverPath& handOverPath) {
    // Nothing the command line calls should throw; should anything still,
    // it is told as a failure, never left to end the process.
    try {
        return runCommand(argc, argv, takeGuard, handOverPath);
    } catch (const std::exception& error) {
        return Failure(std::string("意外的错误：") + error.what());
    }
}

Reply RunHandedOver(const std::vector<std::string>& arguments, const Windows& windows) {
    Reply reply;
    const GatheredOutput captured(reply, GatheredOutput::Instead);
    reply.code = runHandedOver(arguments, windows);
    return reply;
}

} // namespace qs::cli
