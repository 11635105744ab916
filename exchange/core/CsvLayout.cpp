/*
 * Turns dates and the last-modified stamp into their fixed texts and back, and adds or removes the
 * apostrophe that keeps a text from running as a formula. Reading trims spaces and tabs, takes a
 * loose ISO date that must fall in the store's range, and for a stamp then takes ' ' or 'T',
 * hours, minutes and optional seconds, each checked against its range. Writing fills a
 * 19-character stamp in place, and a date is that same buffer cut short.
 */
#include "exchange/core/CsvLayout.h"

#include <charconv>

namespace qs::exchange {
namespace {

// Reads an unsigned number of 1 to `maxDigits` digits at the front of `text`.
std::optional<int> number(std::string_view& text, int maxDigits) {
    int value = 0;
    // from_chars stops at `end`, so "123" with two digits allowed reads 12 and leaves "3", which
    // the next separator or the empty check then refuses.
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

// Takes a date of the store's range at the front of `text` off it.
std::optional<CivilDate> datePart(std::string_view& text) {
    const auto date = TakeIsoDate(text, IsoDateForm::Loose);
    if (!date || !InDateTimeRange(*date)) return std::nullopt;
    return date;
}

// What follows the leading apostrophes of a text starts a formula.
bool startsFormula(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    // For "''=x" the first byte that is not an apostrophe is '=', so this is true; a text of
    // apostrophes alone gives npos and is false.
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
    // The template supplies the separators: PutIsoText overwrites bytes 0 to 9, and hour, minute
    // and second overwrite 11, 14 and 17.
    DateChars chars{"0000-00-00 00:00:00", 19};
    PutIsoText(MakeDate(parts.year, parts.month, parts.day), chars.text);
    const auto put = [&chars](std::size_t at, int number) {
        chars.text[at] = static_cast<char>('0' + number / 10);
        chars.text[at + 1] = static_cast<char>('0' + number % 10);
    };
    put(11, parts.hour);
    put(14, parts.minute);
    put(17, parts.second);
    return chars;
}

DateChars DateCharsOf(DateTime value) {
    DateChars chars = StampCharsOf(value);
    // Only "YYYY-MM-DD" is shown; the time stays in the buffer behind it.
    chars.size = 10;
    return chars;
}

std::string StampText(DateTime value) { return std::string(StampCharsOf(value).view()); }

std::optional<DateTime> ReadDate(std::string_view text) {
    text = trimmed(text);
    const auto date = datePart(text);
    // Anything after the date is refused, so "2010-05-24 08:00" fails here, though ReadStamp takes
    // it.
    if (!date || !text.empty()) return std::nullopt;
    return DateTimeOf(*date);
}

std::optional<DateTime> ReadStamp(std::string_view text) {
    text = trimmed(text);
    const auto date = datePart(text);
    if (!date) return std::nullopt;
    // A date alone reads as that day at midnight.
    if (text.empty()) return DateTimeOf(*date);
    if (!separator(text, " T")) return std::nullopt;
    const auto hour = number(text, 2);
    if (!hour || !separator(text, ":")) return std::nullopt;
    const auto minute = number(text, 2);
    if (!minute) return std::nullopt;
    // Seconds default to 0, so "08:05" reads as 08:05:00; a trailing ':' with no digits leaves
    // this empty and the stamp is refused.
    std::optional<int> second = 0;
    if (separator(text, ":")) second = number(text, 2);
    if (!second || !text.empty() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return MakeDateTime(static_cast<int>(date->year()), static_cast<int>(static_cast<unsigned>(date->month())),
                        static_cast<int>(static_cast<unsigned>(date->day())), *hour, *minute, *second);
}

bool NeedsFormulaGuard(std::string_view text) { return startsFormula(text); }

std::string_view WithoutFormulaGuard(std::string_view text) {
    // Exactly one apostrophe comes off, and only before a formula start: "'=1" becomes "=1",
    // "''=1" becomes "'=1", and "'abc" is kept whole.
    if (!text.empty() && text.front() == '\'' && startsFormula(text)) text.remove_prefix(1);
    return text;
}

} // namespace qs::exchange
