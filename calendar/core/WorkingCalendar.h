#pragma once
// The working calendar: the kind of every date, from the statutory holidays
// (computed for any year), the holiday arrangements (the packaged data and
// whatever the user imports) and the dates the user marks by hand.
//
//   a date marked by hand          its mark
//   a statutory day                holiday (even on a weekend, or in a year with no arrangement)
//   a workday of the arrangement   makeup_workday on a weekend, else workday
//   a day off of the arrangement   holiday_break
//   otherwise                      weekend on Saturday and Sunday, else workday
//
// The statutory days come from StatutoryDays, worked out once per process.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/core/Arrangement.h"
#include "calendar/core/CivilDate.h"
#include "calendar/core/DayKind.h"
#include "calendar/core/StatutoryDays.h"

namespace qs::calendar {

struct DayDescription {
    DayKind kind = DayKind::Workday;
    std::vector<Festival> statutory; // the statutory holidays of the date (中秋 and 国庆 may share one)
    std::string breakName;           // the arrangement's break the date belongs to, if any
    bool inLieu = false;             // a day off given in lieu
    bool marked = false;             // the kind is the user's mark
};

class WorkingCalendar {
public:
    // With the packaged arrangement.
    WorkingCalendar();
    explicit WorkingCalendar(Arrangement arrangement);

    DayKind KindOf(Date date) const;
    DayDescription Describe(Date date) const;
    // The kind of every date of a year, 1 January first: KindOf of each,
    // worked out for the year at once. Without the statutory days, the kinds
    // the dates would have if none of them were one (the marks still win):
    // a date that is no weekend or rest day of a break there is none with
    // them either, and the lunar holidays need not be worked out to know it.
    std::vector<DayKind> KindsOfYear(int year, bool withStatutoryDays = true) const;

    // The statutory days of a year, in date order.
    const std::vector<StatutoryDay>& StatutoryDaysOf(int year) const;

    // Whether the year's holiday arrangement is known. Without it the year's
    // statutory days are still holidays and its other days go by the weekday.
    bool HasArrangement(int year) const { return arrangement_.Covers(year); }
    const Arrangement& arrangement() const { return arrangement_; }
    // The years of [first, last] whose arrangement is not known, in order.
    std::vector<int> YearsWithoutArrangement(Date first, Date last) const;

    // A newer arrangement (an import) replaces the years it covers.
    void AddArrangement(const Arrangement& newer);

    // The user's marks win over everything else.
    void SetMark(Date date, DayKind kind);
    void ClearMark(Date date);
    std::optional<DayKind> MarkOf(Date date) const;

private:
    DayKind UnmarkedKind(Date date, const std::vector<Festival>& statutory) const;
    std::vector<Festival> StatutoryFestivals(Date date) const;

    Arrangement arrangement_;
    std::map<int, DayKind> marks_; // by day number
};

// "2027 年的节假日安排尚未载入": shown wherever a year without an arrangement has figures.
std::string MissingArrangementText(int year);

} // namespace qs::calendar
