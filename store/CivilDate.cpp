/*
 * Converts between the store's date-time values and std::chrono civil dates, and reads and writes
 * their "YYYY-MM-DD" text. Each conversion shifts by the fixed count of days between the store's
 * day zero and 1 January 1970, the day sys_days counts from. TakeIsoDate does all the reading.
 * DateFromIsoText requires the whole text to be one exact date, and DateTimeFromIsoText adds the
 * store's year range before converting.
 */
#include "store/CivilDate.h"

#include <cmath>

namespace qs {
namespace {

using namespace std::chrono;

// Days from 30 December 1899, the day of value zero, to 1 January 1970.
constexpr int kDaysBeforeUnixEpoch = 25569;

// Reads `fewest` to `most` digits at the front of `text` and takes them off.
std::optional<int> takeDigits(std::string_view& text, std::size_t fewest, std::size_t most) {
    // Reading stops at the first non-digit, at `most` digits or at the end of the text. The text
    // is shortened only when at least `fewest` digits were read, so a failed read leaves it whole.
    // Example: "20260" with most 4 gives 2026 and leaves "0".
    std::size_t count = 0;
    int value = 0;
    while (count < most && count < text.size() && text[count] >= '0' && text[count] <= '9')
        value = value * 10 + (text[count++] - '0');
    if (count < fewest) return std::nullopt;
    text.remove_prefix(count);
    return value;
}

bool takeSeparator(std::string_view& text, IsoDateForm form) {
    // The exact form accepts only '-'; the loose form accepts '/' as well.
    if (text.empty() || !(text.front() == '-' || (form == IsoDateForm::Loose && text.front() == '/'))) return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

CivilDate CivilDateOf(DateTime value) {
    // A whole day in the range, as every date field holds, is its own day
    // number: nothing to limit or round.
    const bool wholeDay = value >= kMinDateTime && value <= kMaxDateTime && value == std::trunc(value);
    // Any other value goes through DateOnly, which limits it to the range and rounds it to the
    // second, so 1.75 gives day 1 and a value past kMaxDateTime gives the last day.
    const int day = static_cast<int>(wholeDay ? value : DateOnly(value));
    // Day 25569 is 1 January 1970, which is day 0 of sys_days, so value 0 becomes 30 December
    // 1899.
    return CivilDate{sys_days{days{day - kDaysBeforeUnixEpoch}}};
}

DateTime DateTimeOf(CivilDate date) {
    // The reverse shift: 1 January 1970 (sys_days 0) becomes 25569.
    return static_cast<DateTime>(sys_days{date}.time_since_epoch().count() + kDaysBeforeUnixEpoch);
}

bool InDateTimeRange(CivilDate date) {
    const int year = static_cast<int>(date.year());
    // Years 100 to 9999 match kMinDateTime and kMaxDateTime.
    return date.ok() && year >= 100 && year <= 9999;
}

void PutIsoText(CivilDate date, char* out) {
    const auto put = [](char* at, unsigned number, int digits) {
        // Writes the digits from the right, padding with zeros; a year above 9999 keeps only its
        // last four digits.
        for (int i = digits - 1; i >= 0; --i, number /= 10) at[i] = static_cast<char>('0' + number % 10);
    };
    put(out, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    out[4] = '-';
    put(out + 5, static_cast<unsigned>(date.month()), 2);
    out[7] = '-';
    put(out + 8, static_cast<unsigned>(date.day()), 2);
}

std::string IsoText(CivilDate date) {
    // PutIsoText overwrites every one of the ten characters.
    std::string text(kIsoDateSize, '0');
    PutIsoText(date, text.data());
    return text;
}

std::string IsoText(DateTime value) { return IsoText(CivilDateOf(value)); }

std::optional<CivilDate> TakeIsoDate(std::string_view& text, IsoDateForm form) {
    const bool exact = form == IsoDateForm::Exact;
    // Reads from a copy, so `text` moves on only once a whole valid date has been read.
    std::string_view rest = text;
    const auto year = takeDigits(rest, exact ? 4 : 1, 4);
    if (!year || !takeSeparator(rest, form)) return std::nullopt;
    const auto month = takeDigits(rest, exact ? 2 : 1, 2);
    if (!month || !takeSeparator(rest, form)) return std::nullopt;
    const auto day = takeDigits(rest, exact ? 2 : 1, 2);
    if (!day) return std::nullopt;
    const CivilDate date = MakeDate(*year, *month, *day);
    // MakeDate accepts any numbers; ok() is what rejects month 13 or 30 February.
    if (!date.ok()) return std::nullopt;
    text = rest;
    return date;
}

std::optional<CivilDate> DateFromIsoText(std::string_view text) {
    const auto date = TakeIsoDate(text, IsoDateForm::Exact);
    // Characters after the date mean the text is not a date.
    if (!date || !text.empty()) return std::nullopt;
    return date;
}

std::optional<DateTime> DateTimeFromIsoText(std::string_view text) {
    const auto date = DateFromIsoText(text);
    if (!date || !InDateTimeRange(*date)) return std::nullopt;
    return DateTimeOf(*date);
}

} // namespace qs
