/*
 * Holds the one table of commands, looks a command up in it by name, and builds both help texts
 * from it. FindCommand scans the table in its order, so on a duplicate name the first entry wins,
 * and an unknown name gives nullptr. The full help joins a fixed head, every command's synopsis in
 * table order and every option line; a command's own help starts from its about text, keeps only
 * its synopsis, and lists the password option only when the command takes it.
 */
#include "cli/Commands.h"

namespace qs::cli {

// Each in its own file, cli/commands/<Name>Command.cpp.
extern const Command kPunchCommand;
extern const Command kStatusCommand;
extern const Command kBackupCommand;
extern const Command kBackupsCommand;
extern const Command kExportCommand;
extern const Command kReportCommand;
extern const Command kImportCommand;
extern const Command kHistoryCommand;
extern const Command kVerifyCommand;
extern const Command kSyncCommand;

namespace {

// The table, where a command is registered (declared just above), in the
// order of `qingsong --help`. The dispatcher runs only what it names.
const Command* const kCommands[] = {
    &kPunchCommand,   // commands/PunchCommand.cpp
    &kStatusCommand,  // commands/StatusCommand.cpp
    &kBackupCommand,  // commands/BackupCommand.cpp
    &kBackupsCommand, // commands/BackupsCommand.cpp
    &kExportCommand,  // commands/ExportCommand.cpp
    &kReportCommand,  // commands/ReportCommand.cpp
    &kImportCommand,  // commands/ImportCommand.cpp
    &kHistoryCommand, // commands/HistoryCommand.cpp
    &kVerifyCommand,  // commands/VerifyCommand.cpp
    &kSyncCommand,    // commands/SyncCommand.cpp
};

constexpr std::string_view kHelpHead = R"(用法：qingsong [命令] [选项]

不带命令时启动窗口。带命令时，在程序文件夹（或 --home 指定的文件夹）中的
记录文件上工作，结果写到标准输出，提示写到标准错误。
)";

constexpr std::string_view kHomeLine = "  --home 文件夹          使用这个文件夹中的记录文件\n";
constexpr std::string_view kPasswordLine = "  --password-stdin       从标准输入读取密码（不在终端询问）\n";
constexpr std::string_view kHelpLine = "  -h, --help             显示本帮助\n";
constexpr std::string_view kExitCodes = "\n退出码：0 成功，1 失败，2 用法错误。\n";

} // namespace

// A view over the static array, valid for the whole run; its order is the order of the full help.
std::span<const Command* const> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
    for (const Command* command : kCommands)
        if (command->name == name) return command;
    return nullptr;
}

std::string HelpText() {
    std::string help(kHelpHead);
    help += "\n命令：\n";
    // Each synopsis is appended exactly as it stands, with nothing placed between them, so each
    // command's line breaks come from its own text.
    for (const Command* command : kCommands) help += command->synopsis;
    help += "\n选项：\n";
    help += kHomeLine;
    help += kPasswordLine;
    help += kHelpLine;
    help += "  命令 --help            显示这个命令的帮助\n";
    help += "  -v, --version          显示版本\n";
    // Copied into a std::string because a string_view cannot be added to a std::string with +.
    return help + std::string(kExitCodes);
}

std::string HelpText(const Command& command) {
    std::string help(command.about);
    help += "\n命令：\n";
    help += command.synopsis;
    help += "\n选项：\n";
    help += kHomeLine;
    // The per-command help leaves out the lines for command help and for the version, which only
    // the full help shows.
    if (command.takes("password-stdin")) help += kPasswordLine;
    help += kHelpLine;
    return help + std::string(kExitCodes);
}

} // namespace qs::cli
