#include "reports/core/HoursIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

#include "store/RecordFiles.h"

namespace qs::reports {
namespace {

// hours.ini is a few lines; a file of more is not the settings' file, and
// its reading must end.
constexpr std::size_t kMaxIniBytes = 64 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool isComment(std::string_view rest) { return rest.empty() || rest.front() == ';' || rest.front() == '#'; }

// The value of a "key=value" line without its comment: the text between
// double quotes, or up to the first ";" or "#". None for a quote left open
// or followed by anything but a comment.
std::optional<std::string_view> valueOf(std::string_view raw) {
    raw = trimmed(raw);
    if (raw.empty() || raw.front() != '"') return trimmed(raw.substr(0, raw.find_first_of(";#")));
    const std::size_t close = raw.find('"', 1);
    if (close == std::string_view::npos || !isComment(trimmed(raw.substr(close + 1)))) return std::nullopt;
    return trimmed(raw.substr(1, close - 1));
}

// A whole number within [low, high], digits with an optional sign; none
// for anything else.
std::optional<int> wholeNumber(std::optional<std::string_view> value, int low, int high) {
    if (!value) return std::nullopt;
    std::string_view digits = *value;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long number = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc()) return std::nullopt;
    if (negative) number = -number;
    if (number < low || number > high) return std::nullopt;
    return static_cast<int>(number);
}

// The last value of each key the program knows.
struct Values {
    std::optional<std::string_view> breakMinutes, standardMinutes, reminderMinute, restDayWorkPaid, annualLeaveDays;

    std::optional<std::string_view>* slot(std::string_view section, std::string_view key) {
        if (section == "hours" && key == "breakMinutes") return &breakMinutes;
        if (section == "hours" && key == "standardMinutes") return &standardMinutes;
        if (section == "reminder" && key == "clockOutMinute") return &reminderMinute;
        if (section == "leave" && key == "restDayWorkPaid") return &restDayWorkPaid;
        if (section == "leave" && key == "annualLeaveDays") return &annualLeaveDays;
        return nullptr;
    }
};

// The last value of each key a text gives.
Values valuesOf(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    Values values;
    std::string_view section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (isComment(line)) continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) section = trimmed(line.substr(1, close - 1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (auto* slot = values.slot(section, trimmed(line.substr(0, equals))))
            *slot = valueOf(line.substr(equals + 1)).value_or(std::string_view());
    }
    return values;
}

// The text of the file at `path`; none when there is no plain file of
// settings' size to read.
std::optional<std::string> fileText(const std::string& path) {
    // Only a plain file of settings' size is read: a folder, a pipe or a
    // device in its place (opened without waiting for a writer) gives the
    // defaults, as a file too large to be the settings does.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::string text;
    bool usable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char block[4096];
    while (usable) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got == 0) break;
        usable = got > 0 && text.size() + static_cast<std::size_t>(got) <= kMaxIniBytes;
        if (usable) text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    if (!usable) return std::nullopt;
    return text;
}

} // namespace

std::string HoursIniPath() { return ProgramDirectory() + "/hours.ini"; }

HoursSettings ReadHoursIni(std::string_view text) {
    const Values values = valuesOf(text);
    // A value that cannot be read counts as given, and empty: it takes the
    // default, not an earlier line's value.
    HoursSettings settings;
    const HoursSettings defaults;
    settings.hours.breakMinutes =
        wholeNumber(values.breakMinutes, 0, kMaxBreakMinutes).value_or(defaults.hours.breakMinutes);
    settings.hours.standardMinutes = wholeNumber(values.standardMinutes, kMinStandardMinutes, kMaxStandardMinutes)
                                         .value_or(defaults.hours.standardMinutes);
    settings.leave.restDayWorkPaid =
        wholeNumber(values.restDayWorkPaid, 0, 1).value_or(defaults.leave.restDayWorkPaid ? 1 : 0) == 1;
    settings.leave.annualLeaveDays =
        wholeNumber(values.annualLeaveDays, 0, kMaxAnnualLeaveDays).value_or(defaults.leave.annualLeaveDays);
    settings.reminderMinute = wholeNumber(values.reminderMinute, 0, 24 * 60 - 1);
    return settings;
}

HoursSettings LoadHoursIni(const std::string& path) {
    const std::optional<std::string> text = fileText(path);
    return text ? ReadHoursIni(*text) : HoursSettings{};
}

bool HoursRuleGiven(std::string_view text) {
    const Values values = valuesOf(text);
    return wholeNumber(values.breakMinutes, 0, kMaxBreakMinutes) ||
           wholeNumber(values.standardMinutes, kMinStandardMinutes, kMaxStandardMinutes);
}

bool HoursRuleInFile(const std::string& path) {
    const std::optional<std::string> text = fileText(path);
    return text && HoursRuleGiven(*text);
}

std::string HoursIniText(const HoursSettings& settings, bool withHours) {
    std::string text;
    if (withHours)
        text = "[hours]\nbreakMinutes=" + std::to_string(settings.hours.breakMinutes) +
               "\nstandardMinutes=" + std::to_string(settings.hours.standardMinutes) + "\n";
    if (settings.reminderMinute)
        text += (text.empty() ? "" : "\n") +
                ("[reminder]\nclockOutMinute=" + std::to_string(*settings.reminderMinute)) + "\n";
    if (settings.leave != LeaveRule{})
        text += (text.empty() ? "" : "\n") + std::string("[leave]\nrestDayWorkPaid=") +
                std::string(settings.leave.restDayWorkPaid ? "1" : "0") +
                "\nannualLeaveDays=" + std::to_string(settings.leave.annualLeaveDays) + "\n";
    return text;
}

} // namespace qs::reports
