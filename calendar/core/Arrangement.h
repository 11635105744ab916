#pragma once
// A holiday arrangement: the State Council's days off of each year's holiday
// breaks, the weekend days worked in their place, and which days off were
// given in lieu, each with the name of its break. It is read from the compact
// text compiled into the program (data/arrangements.txt, made by
// tools/convert-holidays.py), or from the JSON of the chinese-days package
// that a user imports; a newer arrangement replaces the years it covers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/core/CivilDate.h"

namespace qs::calendar {

enum class ArrangedAs { Nothing, DayOff, Workday };

struct ArrangedDay {
    ArrangedAs as = ArrangedAs::Nothing;
    bool inLieu = false;        // a day off given in lieu of a worked weekend day
    bool listed = false;        // false for a weekend day inside a break that the data left out
    std::string_view breakName; // "春节", …; empty for Nothing
};

class Arrangement {
public:
    // Adding a date again replaces what it was. A day given in lieu is a day off.
    void AddDayOff(Date date, std::string_view breakName);
    void AddWorkday(Date date, std::string_view breakName);
    void AddInLieu(Date date, std::string_view breakName);

    // What the arrangement says of a date. A Saturday or Sunday between two
    // days off of a break, with nothing but weekend days between, is a day off
    // of that break even where the data leaves it out.
    ArrangedDay Find(Date date) const;

    // A year is covered when the arrangement has any day off in it.
    bool Covers(int year) const { return daysOff_.count(year) != 0; }
    std::vector<int> Years() const;
    bool Empty() const { return days_.empty(); }

    // The dates the arrangement lists (not the filled-in weekend days), in order.
    std::vector<Date> ListedDates() const;

    // The years `newer` covers are taken from it; the other years stay.
    void Replace(const Arrangement& newer);

    // Where it came from: "chinese-days 1.5.7", or what an import says (a
    // file's name, which may hold any byte: it is data, never a line).
    std::string source;

private:
    struct Entry {
        ArrangedAs as;
        bool inLieu;
        std::uint32_t name;
    };
    std::uint32_t NameIndex(std::string_view name);
    void Put(Date date, ArrangedAs as, bool inLieu, std::string_view name);
    const Entry* Listed(int dayNumber) const;

    std::unordered_map<int, Entry> days_; // by day number
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> nameIndex_;
    std::map<int, int> daysOff_; // by year, only years with some
};

struct ArrangementParse {
    std::optional<Arrangement> arrangement; // nothing when the text is refused
    int line = 0;                           // the line at fault (1-based; 0 for the whole text)
    std::string problem;                    // why, in Chinese, for the user
};

// The compact text: comment lines (#), one "source …" line, and lines
// "<year> <break> off <days> work <days> lieu <days>" with days as MMDD or
// MMDD-MMDD in that year. The source is written with "\\" for a backslash
// and "\xHH" for a control byte (and a space at either end), so that it
// stays one line whatever it holds; a backslash followed by anything else
// reads as itself, as in the texts written before the source was escaped.
// At most kMaxArrangementBytes.
ArrangementParse ParseArrangementText(std::string_view text);
std::string ArrangementText(const Arrangement& arrangement);

// The chinese-days JSON: {"holidays": {"2026-01-01": "New Year's Day,元旦,1", …},
// "workdays": {…}, "inLieuDays": {…}}; the break's name is the value's second
// field. At most kMaxArrangementBytes, nested at most kMaxJsonNesting deep
// (the file itself nests two deep) and with at most kMaxJsonValues values
// (it has a few thousand), all checked before it is parsed.
ArrangementParse ParseChineseDaysJson(std::string_view json, std::string_view source);

// A holiday arrangement file is a few kilobytes a year; anything near this
// is no arrangement, and is refused before it is read.
inline constexpr std::size_t kMaxArrangementBytes = 1024 * 1024;
inline constexpr std::string_view kTooLargeProblem = "文件大于 1 MB，节假日安排文件没有这么大";
inline constexpr int kMaxJsonNesting = 8;
inline constexpr std::size_t kMaxJsonValues = 50000;
inline constexpr std::size_t kMaxBreakNameBytes = 120;
// The State Council's arrangements began in 1999; a date far from them is a
// fault of the file it came from.
inline constexpr int kFirstArrangementYear = 1900;
inline constexpr int kLastArrangementYear = 2199;

// A break's name as every source must give it and as the compact text keeps
// it: well-formed UTF-8 of 1 to kMaxBreakNameBytes bytes, without a space or
// a control character, not beginning with '#'.
bool IsSoundBreakName(std::string_view name);

// The one check of an arrangement, whatever it was read from (the JSON, a
// calendar, the compact text, the calendar book), before it is used or
// kept: every listed date within kFirstArrangementYear–kLastArrangementYear
// and every break's name sound. The problem in Chinese, naming the first
// date at fault; nothing when the arrangement is sound. Every parser here
// refuses what it finds.
std::optional<std::string> ArrangementProblem(const Arrangement& arrangement);

// The arrangement compiled into the program, and its text.
const Arrangement& PackagedArrangement();
std::string_view PackagedArrangementText();

} // namespace qs::calendar
