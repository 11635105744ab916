#pragma once
// The layout of an exported work log, shared by every format and by the
// import: the Chinese field names in field order, and the texts of dates
// (YYYY-MM-DD) and of the last-modified stamp (YYYY-MM-DD HH:MM:SS).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/Vocabulary.h"

namespace qs::exchange {

inline constexpr std::size_t kColumnCount = worklog::field::Count;

// The field names at the store's positions, UTF-8: the exports' headings.
const std::array<std::string, kColumnCount>& FieldTitles();

// Dates are written and read by the store's IsoText and TakeIsoDate.
std::string StampText(DateTime value); // "2010-05-24 08:05:00"

// The same texts held in the returned object, for writers of many rows.
struct DateChars {
    char text[20];
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};
DateChars DateCharsOf(DateTime value);
DateChars StampCharsOf(DateTime value);

// Reads a date written as YYYY-MM-DD; month and day may have one digit and
// '/' may stand for '-', as spreadsheet programs save them.
std::optional<DateTime> ReadDate(std::string_view text);
// Reads a stamp: a date, a space and HH:MM:SS (or HH:MM), or a date alone.
std::optional<DateTime> ReadStamp(std::string_view text);

// A text a spreadsheet would run as a formula (one that starts with '=',
// '+', '-', '@', a tab or a carriage return) is written behind an
// apostrophe, which makes it a text there. So that reading undoes exactly
// what writing did, a text that already starts with apostrophes followed
// by one of those characters gets one more. Both work on UTF-8 and GBK
// alike: the characters are ASCII, and a GBK text starts with a whole
// character.
bool NeedsFormulaGuard(std::string_view text);
// The text without the apostrophe that writing put before it, if any.
std::string_view WithoutFormulaGuard(std::string_view text);

} // namespace qs::exchange
