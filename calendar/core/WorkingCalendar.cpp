/*
 * Gives every date its DayKind by fixed precedence: the user's mark, then a statutory day, then
 * the arrangement's workday or day off, then the weekday. The calendar owns its arrangement, which
 * imports replace year by year, and a map of marks keyed by day number. KindOf and Describe both
 * end in UnmarkedKind; KindsOfYear applies the same precedence to a whole year in layered passes
 * instead of calling KindOf 365 times.
 */
#include "calendar/core/WorkingCalendar.h"

namespace qs::calendar {

// arrangement_ is a value, so the packaged arrangement is copied and later imports never touch the
// shared one.
WorkingCalendar::WorkingCalendar() : arrangement_(PackagedArrangement()) {}

WorkingCalendar::WorkingCalendar(Arrangement arrangement) : arrangement_(std::move(arrangement)) {}

const std::vector<StatutoryDay>& WorkingCalendar::StatutoryDaysOf(int year) const { return StatutoryDays(year); }

// Scans the year's whole list, so a date holding two festivals yields both.
std::vector<Festival> WorkingCalendar::StatutoryFestivals(Date date) const {
    std::vector<Festival> festivals;
    for (const StatutoryDay& day : StatutoryDaysOf(YearOf(date))) {
        if (day.date == date) festivals.push_back(day.festival);
    }
    return festivals;
}

// The order of the tests is the precedence: a statutory day stays a holiday even when the
// arrangement calls it a workday.
DayKind WorkingCalendar::UnmarkedKind(Date date, const std::vector<Festival>& statutory) const {
    if (!statutory.empty()) return DayKind::Holiday;
    const ArrangedDay arranged = arrangement_.Find(date);
    if (arranged.as == ArrangedAs::Workday) return IsWeekend(date) ? DayKind::MakeupWorkday : DayKind::Workday;
    if (arranged.as == ArrangedAs::DayOff) return DayKind::HolidayBreak;
    return IsWeekend(date) ? DayKind::Weekend : DayKind::Workday;
}

DayKind WorkingCalendar::KindOf(Date date) const {
    if (const std::optional<DayKind> mark = MarkOf(date)) return *mark;
    return UnmarkedKind(date, StatutoryFestivals(date));
}

// Fills each day from arrangement and weekday, then overwrites statutory days, then marks, so each
// later pass wins exactly as in KindOf. A day's index is its day number minus 1 January's: 2
// January is index 1.
std::vector<DayKind> WorkingCalendar::KindsOfYear(int year, bool withStatutoryDays) const {
    const int first = DayNumber(MakeDate(year, 1, 1));
    const int last = DayNumber(MakeDate(year, 12, 31));
    std::vector<DayKind> kinds;
    kinds.reserve(static_cast<std::size_t>(last - first + 1));
    for (int day = first; day <= last; ++day) {
        const Date date = DateOfDayNumber(day);
        const ArrangedAs as = arrangement_.Find(date).as;
        if (as == ArrangedAs::Workday)
            kinds.push_back(IsWeekend(date) ? DayKind::MakeupWorkday : DayKind::Workday);
        else if (as == ArrangedAs::DayOff)
            kinds.push_back(DayKind::HolidayBreak);
        else
            kinds.push_back(IsWeekend(date) ? DayKind::Weekend : DayKind::Workday);
    }
    // When false, StatutoryDays is never called, so the year's lunar dates are never worked out.
    if (withStatutoryDays)
        for (const StatutoryDay& day : StatutoryDaysOf(year))
            kinds[static_cast<std::size_t>(DayNumber(day.date) - first)] = DayKind::Holiday;
    // lower_bound on the day number visits only the marks within this year.
    for (auto mark = marks_.lower_bound(first); mark != marks_.end() && mark->first <= last; ++mark)
        kinds[static_cast<std::size_t>(mark->first - first)] = mark->second;
    return kinds;
}

// The statutory list is found once and reused for the kind, so the year's list is scanned only
// once.
DayDescription WorkingCalendar::Describe(Date date) const {
    DayDescription description;
    description.statutory = StatutoryFestivals(date);
    const ArrangedDay arranged = arrangement_.Find(date);
    description.breakName = std::string(arranged.breakName);
    description.inLieu = arranged.inLieu;
    const std::optional<DayKind> mark = MarkOf(date);
    description.marked = mark.has_value();
    description.kind = mark ? *mark : UnmarkedKind(date, description.statutory);
    return description;
}

// Empty when `first` lies in a later year than `last`.
std::vector<int> WorkingCalendar::YearsWithoutArrangement(Date first, Date last) const {
    std::vector<int> years;
    for (int year = YearOf(first); year <= YearOf(last); ++year) {
        if (!HasArrangement(year)) years.push_back(year);
    }
    return years;
}

void WorkingCalendar::AddArrangement(const Arrangement& newer) { arrangement_.Replace(newer); }

// Setting a mark on a marked date replaces the old one.
void WorkingCalendar::SetMark(Date date, DayKind kind) { marks_[DayNumber(date)] = kind; }

void WorkingCalendar::ClearMark(Date date) { marks_.erase(DayNumber(date)); }

std::optional<DayKind> WorkingCalendar::MarkOf(Date date) const {
    if (marks_.empty()) return std::nullopt;
    const auto found = marks_.find(DayNumber(date));
    if (found == marks_.end()) return std::nullopt;
    return found->second;
}

std::string MissingArrangementText(int year) { return std::to_string(year) + " 年的节假日安排尚未载入"; }

} // namespace qs::calendar
