/*
 * Parsing happens in stages. First, the options of every command plus --home are merged and
 * registered alongside -h and -v, and a pre-scan refuses single-dash words. Then the parser reads
 * the arguments, the first plain word names the command, help and version are answered, and each
 * option given is checked against that command. The result is a ParsedCommand holding how parsing
 * ended, the Command from the given table if any, the command name and any wrong-usage text.
 * TellVersionOrWrongUsage prints the answers for two of those endings.
 */
#include "cli/CommandParse.h"

#include <optional>
#include <string_view>

#include "cli/Output.h"
#include "store/ProgramConstants.h"

namespace qs::cli {
namespace {

// Every option, each once: --home and those of the commands. The arguments
// are parsed before the command is known; what a command does not take is
// refused after.
std::vector<Option> allOptions() {
    // --home comes first, then each command's options in table order; a name shared by several
    // commands keeps the value name of the first one listing it.
    std::vector<Option> options = {{"home", "folder"}};
    for (const CommandOptions& command : kEveryCommand)
        for (const Option& option : command.options) {
            bool known = false;
            for (const Option& listed : options) known = known || listed.name == option.name;
            if (!known) options.push_back(option);
        }
    return options;
}

// A word after a single dash ("-version") that is not an option's value:
// options are written with two dashes, and -h and -v are the only short ones.
std::optional<std::string> singleDashWord(const std::vector<std::string>& arguments,
                                          const std::vector<Option>& options) {
    // Index 0 is the program name; scanning stops at "--", after which every word is plain.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") break;
        if (argument.starts_with("--")) {
            const std::string_view name = argument.substr(2);
            for (const Option& option : options)
                if (name == option.name && !option.value.empty()) ++i; // its value follows
        } else if (argument.starts_with('-') && argument.size() > 2) {
            return std::string(argument);
        }
    }
    return std::nullopt;
}

// Looks in kEveryCommand, which lists every command whether or not the given table holds it.
const CommandOptions* commandNamed(std::string_view name) {
    for (const CommandOptions& command : kEveryCommand)
        if (command.name == name) return &command;
    return nullptr;
}

const Command* findIn(std::span<const Command* const> table, std::string_view name) {
    for (const Command* command : table)
        if (command->name == name) return command;
    return nullptr;
}

ParsedCommand wrong(std::string text) { return {ParsedCommand::End::WrongUsage, nullptr, {}, std::move(text)}; }

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace

ParsedCommand ParseCommand(Arguments& parser, const std::vector<std::string>& arguments,
                           std::span<const Command* const> table) {
    const std::vector<Option> options = allOptions();
    parser.addOption({{"h", "help"}, ""});
    parser.addOption({{"v", "version"}, ""});
    for (const Option& option : options) parser.addOption({{std::string(option.name)}, std::string(option.value)});
    // This must run before parse, since the parser would read "-version" as the known option
    // "version" and accept it.
    if (const auto word = singleDashWord(arguments, options)) return wrong("未知选项：" + *word + "（选项以 -- 开头）");
    if (!parser.parse(arguments)) {
        const std::vector<std::string>& unknown = parser.unknownOptionNames();
        // An empty unknown list means the failure was a missing value or a value given to a
        // standalone option; both get the same message.
        return wrong(unknown.empty() ? "选项缺少值" : "未知选项：" + joined(unknown));
    }
    const std::vector<std::string>& words = parser.positionalArguments();
    const CommandOptions* named = words.empty() ? nullptr : commandNamed(words[0]);
    const std::string name = named ? std::string(named->name) : std::string();
    // Help is checked before version and before any command check; an unknown first word is
    // carried as text inside the Help ending rather than as wrong usage.
    if (parser.isSet("help")) {
        if (!words.empty() && !named) return {ParsedCommand::End::Help, nullptr, {}, "未知命令：" + words[0]};
        return {ParsedCommand::End::Help, nullptr, name, {}};
    }
    if (parser.isSet("version")) return {ParsedCommand::End::Version, nullptr, {}, {}};
    if (words.empty()) return wrong("没有给出命令");
    if (!named) return wrong("未知命令：" + words[0]);
    // Options are checked in the order written and the first one the command does not take is
    // refused; --home is accepted by every command.
    for (const std::string& option : parser.optionNames())
        if (option != "home" && !named->takes(option)) return wrong(words[0] + " 不接受选项 --" + option);
    const Command* command = findIn(table, name);
    // A command that exists in kEveryCommand but not in this table ends as Elsewhere, with a null
    // command pointer.
    return {command ? ParsedCommand::End::Run : ParsedCommand::End::Elsewhere, command, name, {}};
}

std::optional<int> TellVersionOrWrongUsage(const ParsedCommand& parsed) {
    if (parsed.end == ParsedCommand::End::Version) {
        Out(std::string(kProgramName) + " " + kProgramVersion);
        return kSucceeded;
    }
    if (parsed.end == ParsedCommand::End::WrongUsage) return WrongUsage(parsed.wrongUsage);
    return std::nullopt;
}

// Copies all argc entries, program name included, as parse expects.
std::vector<std::string> ArgumentsOf(int argc, char* argv[]) { return std::vector<std::string>(argv, argv + argc); }

} // namespace qs::cli
