#include "exchange/core/CsvLayout.h"

#include <charconv>

namespace qs::exchange {
namespace {

// Reads an unsigned number of 1 to `maxDigits` digits at the front of `text`.
std::optional<int> number(std::string_view& text, int maxDigits) {
    int value = 0;
    const char* end = text.data() + std::min<std::size_t>(text.size(), maxDigits);
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr == text.data()) return std::nullopt;
    text.remove_prefix(ptr - text.data());
    return value;
}

bool separator(std::string_view& text, std::string_view choices) {
    if (text.empty() || choices.find(text.front()) == std::string_view::npos) return false;
    text.remove_prefix(1);
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Parses a date at the front of `text`, leaving the rest.
std::optional<DateTime> datePart(std::string_view& text) {
    const auto year = number(text, 4);
    if (!year || !separator(text, "-/")) return std::nullopt;
    const auto month = number(text, 2);
    if (!month || !separator(text, "-/")) return std::nullopt;
    const auto day = number(text, 2);
    if (!day || *year < 100 || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    const DateTime value = MakeDateTime(*year, *month, *day);
    // A day the month does not have (31 April) comes back as another date.
    if (YearOf(value) != *year || MonthOf(value) != *month || DayOf(value) != *day) return std::nullopt;
    return value;
}

// What follows the leading apostrophes of a text starts a formula.
bool startsFormula(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

} // namespace

const std::array<std::string, kColumnCount>& FieldTitles() {
    static const std::array<std::string, kColumnCount> titles = [] {
        std::array<std::string, kColumnCount> names;
        for (std::size_t i = 0; i < kColumnCount; ++i) names[i] = worklog::kFields[i].name;
        return names;
    }();
    return titles;
}

DateChars StampCharsOf(DateTime value) {
    const DateTimeParts parts = PartsOf(value); // the year lies within 100 … 9999
    DateChars chars{"0000-00-00 00:00:00", 19};
    const auto put = [&chars](std::size_t at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10) chars.text[at + i] = static_cast<char>('0' + number % 10);
    };
    put(0, parts.year, 4);
    put(5, parts.month, 2);
    put(8, parts.day, 2);
    put(11, parts.hour, 2);
    put(14, parts.minute, 2);
    put(17, parts.second, 2);
    return chars;
}

DateChars DateCharsOf(DateTime value) {
    DateChars chars = StampCharsOf(value);
    chars.size = 10;
    return chars;
}

std::string DateText(DateTime value) { return std::string(DateCharsOf(value).view()); }

std::string StampText(DateTime value) { return std::string(StampCharsOf(value).view()); }

std::optional<DateTime> ReadDate(std::string_view text) {
    text = trimmed(text);
    auto value = datePart(text);
    if (!value || !text.empty()) return std::nullopt;
    return value;
}

std::optional<DateTime> ReadStamp(std::string_view text) {
    text = trimmed(text);
    auto date = datePart(text);
    if (!date) return std::nullopt;
    if (text.empty()) return date;
    if (!separator(text, " T")) return std::nullopt;
    const auto hour = number(text, 2);
    if (!hour || !separator(text, ":")) return std::nullopt;
    const auto minute = number(text, 2);
    if (!minute) return std::nullopt;
    std::optional<int> second = 0;
    if (separator(text, ":")) second = number(text, 2);
    if (!second || !text.empty() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return MakeDateTime(YearOf(*date), MonthOf(*date), DayOf(*date), *hour, *minute, *second);
}

bool NeedsFormulaGuard(std::string_view text) { return startsFormula(text); }

std::string_view WithoutFormulaGuard(std::string_view text) {
    if (!text.empty() && text.front() == '\'' && startsFormula(text)) text.remove_prefix(1);
    return text;
}

} // namespace qs::exchange
