#pragma once
// Every command of the command line by its name, with the options it takes
// besides --home, in the order of `qingsong --help`: all that reading the
// arguments needs to know of a command. `qingsong`, which links only the
// commands it runs itself (cli/CommandLine.h, RunHere), reads the arguments
// against every command all the same, so that wrong usage is told alike
// whichever process runs the command. The table of the commands
// (cli/Commands.cpp) names each command's options from here.
#include <span>
#include <string_view>

namespace qs::cli {

// An option of the command line, with the name of its value (empty for one
// that stands alone).
struct Option {
    std::string_view name;
    std::string_view value;
};

inline constexpr Option kPunchOptions[] = {{"date", "date"}, {"at", "time"}, {"replace", ""}, {"notify", ""}};
inline constexpr Option kStatusOptions[] = {{"date", "date"}};
inline constexpr Option kBackupOptions[] = {{"password-stdin", ""}};
inline constexpr Option kBackupsOptions[] = {{"password-stdin", ""}};
inline constexpr Option kExportOptions[] = {
    {"password-stdin", ""}, {"format", "format"}, {"output", "file"},
    {"from", "date"},       {"to", "date"},       {"month", "month"},
};
inline constexpr Option kReportOptions[] = {
    {"password-stdin", ""}, {"month", "month"},      {"from", "date"},     {"to", "date"},
    {"break", "minutes"},   {"standard", "minutes"}, {"format", "format"}, {"output", "file"},
};
inline constexpr Option kImportOptions[] = {{"password-stdin", ""}, {"dry-run", ""}, {"encoding", "encoding"}};
inline constexpr Option kHistoryOptions[] = {
    {"password-stdin", ""}, {"from", "date"}, {"to", "date"}, {"format", "format"}, {"calendar", ""}};
inline constexpr Option kVerifyOptions[] = {{"head", "hash"}, {"timestamp", "file"}};
inline constexpr Option kSyncOptions[] = {{"password-stdin", ""}, {"folder", "folder"}, {"name", "name"}, {"off", ""}};

struct CommandOptions {
    std::string_view name;
    std::span<const Option> options;

    bool takes(std::string_view option) const {
        for (const Option& taken : options)
            if (taken.name == option) return true;
        return false;
    }
};

inline constexpr CommandOptions kEveryCommand[] = {
    {"punch", kPunchOptions},   {"status", kStatusOptions}, {"backup", kBackupOptions}, {"backups", kBackupsOptions},
    {"export", kExportOptions}, {"report", kReportOptions}, {"import", kImportOptions}, {"history", kHistoryOptions},
    {"verify", kVerifyOptions}, {"sync", kSyncOptions},
};

} // namespace qs::cli
