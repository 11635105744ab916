#pragma once
// The kind of a date for the hours reports, from the working calendar (the
// statutory holidays of any year and the packaged holiday arrangements).
// This is the one place that decides it; the chart shades what is not a
// working day, the month report shows and totals each kind, and the
// overtime rates follow it.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/core/DayKind.h"
#include "calendar/core/WorkingCalendar.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"

namespace qs::reports {

// The working calendar's kinds, its machine names and its working days.
using calendar::DayKind;
using calendar::IsWorkingDay;
using calendar::kAllDayKinds;

// What gave a date its kind: the law (the statutory holidays, and the
// weekday for any other date), the holiday arrangement (a day off of a
// break, a makeup workday), or the user's mark by hand.
enum class KindSource { Law, Arrangement, Hand };

// "law", "arrangement", "hand".
std::string_view KindSourceMachineName(KindSource source);

// The kinds of dates by one working calendar (the packaged one, or one with
// the user's imports and hand marks). The kinds of a whole year are worked
// out at its first date asked for and kept: a report over years asks for
// every date. Not thread-safe.
class DayKinds {
public:
    DayKinds(); // the packaged calendar
    explicit DayKinds(calendar::WorkingCalendar calendar);
    // `base` with a newer arrangement (none when empty) and dates marked by
    // hand: what `base` has worked out of the calendar (each year's
    // statutory days, and each year's kinds when there is no arrangement to
    // add) is kept, so a book of a few marks costs little over the packaged
    // calendar.
    // `unreadable`: the years whose imported arrangement the book holds but
    // cannot read; their notes say so instead of "尚未载入".
    DayKinds(const DayKinds& base, const calendar::Arrangement& newer, const std::map<calendar::Date, DayKind>& marks,
             std::vector<int> unreadable = {});

    DayKind KindOf(DateTime date) const;
    DayKind KindOf(CivilDate date) const;
    // Whether the date is a weekend or a rest day of a holiday break, the
    // days whose work earns time off in lieu: KindOf is one of the two. A
    // year's lunar holidays are worked out only when one of its dates could
    // be such a day, so a log of working days reads years of earlier records
    // without them.
    bool IsRestDay(DateTime date) const;
    bool IsRestDay(CivilDate date) const;
    KindSource SourceOf(DateTime date) const;
    KindSource SourceOf(CivilDate date) const;
    const calendar::WorkingCalendar& workingCalendar() const { return calendar_; }

    // "2027 年的节假日安排尚未载入", one for each year of [first, last] (dates)
    // whose holiday arrangement is not known; its statutory days still count.
    // A year whose import the book cannot read is named first with
    // UnreadableArrangementText, whatever else covers it.
    std::vector<std::string> MissingArrangementNotes(DateTime first, DateTime last) const;

private:
    // The kinds of the date's year, worked out at its first date asked for.
    const std::vector<DayKind>& yearOf(int year) const;
    // Where the kind of each date of the year comes from, the same way.
    const std::vector<KindSource>& sourcesOf(int year) const;

    calendar::WorkingCalendar calendar_;
    std::vector<int> unreadableYears_; // in order
    mutable std::unordered_map<int, std::vector<DayKind>> years_;
    // By year: the kinds without the statutory days (KindsOfYear).
    mutable std::unordered_map<int, std::vector<DayKind>> withoutStatutory_;
    mutable std::unordered_map<int, std::vector<KindSource>> sources_;
    // The tables of the year last asked for: dates come mostly in order, so
    // most look-ups stay in one year. A copy starts without.
    struct LastYear {
        int year = 0;
        int firstDay = 0; // the day number of its 1 January
        const std::vector<DayKind>* kinds = nullptr;
        const std::vector<KindSource>* sources = nullptr;
        LastYear() = default;
        LastYear(const LastYear&) {}
        LastYear& operator=(const LastYear&) {
            kinds = nullptr;
            sources = nullptr;
            return *this;
        }
    };
    mutable LastYear last_;
    // The last year's, made the one asked for.
    LastYear& lastYear(int year) const;
};

// By the packaged calendar, one per thread.
DayKind KindOfDate(DateTime date);
KindSource KindSourceOfDate(DateTime date);

// "工作日", "周末", "法定节假日", "节假日休息", "调休上班".
const char* DayKindName(DayKind kind);

// "workday", "weekend", "holiday", "holiday_break", "makeup_workday".
inline std::string_view DayKindMachineName(DayKind kind) { return calendar::MachineName(kind); }

// "周一" … "周日".
std::string WeekdayText(DateTime date);

// DayKinds::MissingArrangementNotes by the packaged calendar.
std::vector<std::string> MissingArrangementNotes(DateTime first, DateTime last);

} // namespace qs::reports
