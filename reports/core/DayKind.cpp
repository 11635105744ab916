/*
 * Answers, for any date, its kind, whether it is a rest day, and what gave it its kind, all by one
 * working calendar. Each answer reads a whole-year table that is worked out from the calendar on
 * first use and kept in mutable maps, so const look-ups fill caches. last_ remembers the year last
 * asked for, so a run of dates in one year skips the map look-up. A DayKinds made over a base
 * keeps the base's tables when it adds no arrangement and writes its hand marks into them. The
 * free functions ask the calling thread's packaged instance.
 */
#include "reports/core/DayKind.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "calendar/core/CalendarBook.h"
#include "calendar/core/WorkingCalendar.h"
#include "reports/core/HoursCalendar.h"
#include "store/CivilDate.h"

namespace qs::reports {
namespace {

// The reference stays valid for the thread's life, because the thread_local pointer in
// PackagedDayKinds keeps the object alive.
const DayKinds& packagedKinds() { return *PackagedDayKinds(); }

} // namespace

DayKinds::DayKinds() = default;

DayKinds::DayKinds(calendar::WorkingCalendar calendar) : calendar_(std::move(calendar)) {}

DayKinds::DayKinds(const DayKinds& base, const calendar::Arrangement& newer,
                   const std::map<calendar::Date, DayKind>& marks, std::vector<int> unreadable)
    : calendar_(base.calendar_), unreadableYears_(std::move(unreadable)) {
    // Sorted so that MissingArrangementNotes can look years up with binary_search.
    std::ranges::sort(unreadableYears_);
    // A newer arrangement can change dates in any of the base's years, so the base tables are kept
    // only when there is none. Otherwise they start empty and are worked out again from calendar_.
    if (newer.Empty()) {
        years_ = base.years_;
        withoutStatutory_ = base.withoutStatutory_;
    } else {
        calendar_.AddArrangement(newer);
    }
    // Each mark goes into the calendar, for years not yet worked out, and into each kept table
    // that already covers its year, at its offset from 1 January. sources_ is never copied from
    // the base, so sources are always worked out with the marks.
    for (const auto& [date, kind] : marks) {
        calendar_.SetMark(date, kind);
        for (auto* tables : {&years_, &withoutStatutory_}) {
            const auto year = tables->find(calendar::YearOf(date));
            if (year != tables->end())
                year->second[static_cast<std::size_t>(
                    calendar::DayNumber(date) - calendar::DayNumber(calendar::MakeDate(year->first, 1, 1)))] = kind;
        }
    }
}

const std::vector<DayKind>& DayKinds::yearOf(int year) const {
    auto found = years_.find(year);
    // References to an unordered_map's elements survive rehashing, so the pointer last_ keeps to
    // this vector stays valid as other years are added.
    if (found == years_.end()) found = years_.emplace(year, calendar_.KindsOfYear(year)).first;
    return found->second;
}

namespace {

// The place of a date in its year's table.
std::size_t dayOfYear(calendar::Date date, int year) {
    return static_cast<std::size_t>(calendar::DayNumber(date) - calendar::DayNumber(calendar::MakeDate(year, 1, 1)));
}

bool isRestKind(DayKind kind) { return kind == DayKind::Weekend || kind == DayKind::HolidayBreak; }

} // namespace

DayKind DayKinds::KindOf(DateTime date) const { return KindOf(CivilDateOf(date)); }

DayKinds::LastYear& DayKinds::lastYear(int year) const {
    // Moving to another year drops the sources pointer too, since it belonged to the old year;
    // SourceOf fills it again on demand.
    if (last_.kinds == nullptr || last_.year != year) {
        last_.year = year;
        last_.firstDay = calendar::DayNumber(calendar::MakeDate(year, 1, 1));
        last_.kinds = &yearOf(year);
        last_.sources = nullptr;
    }
    return last_;
}

DayKind DayKinds::KindOf(CivilDate date) const {
    const LastYear& year = lastYear(calendar::YearOf(date));
    // The index is the day's offset within its year; for example, 1 February is index 31.
    return (*year.kinds)[static_cast<std::size_t>(calendar::DayNumber(date) - year.firstDay)];
}

bool DayKinds::IsRestDay(DateTime date) const { return IsRestDay(CivilDateOf(date)); }

bool DayKinds::IsRestDay(CivilDate date) const {
    const int year = calendar::YearOf(date);
    // The cheaper path applies only while the year has no full table and is not the one last asked
    // for; otherwise the full kinds answer.
    if ((last_.kinds == nullptr || last_.year != year) && years_.count(year) == 0) {
        auto found = withoutStatutory_.find(year);
        if (found == withoutStatutory_.end() && !calendar::IsWeekend(date)) {
            // A weekday is a rest day only by its mark or as a day off of a
            // break: asked alone, so that years of earlier records on
            // weekdays need no table of their own.
            if (const std::optional<DayKind> mark = calendar_.MarkOf(date)) return isRestKind(*mark);
            if (calendar_.arrangement().Find(date).as != calendar::ArrangedAs::DayOff) return false;
            return isRestKind(KindOf(date));
        }
        // Reached for a weekend date or for a year whose table without statutory days already
        // exists.
        if (found == withoutStatutory_.end())
            found = withoutStatutory_.emplace(year, calendar_.KindsOfYear(year, false)).first;
        // A statutory day only ever makes a date a holiday, and a mark is
        // its kind whatever the date is.
        if (!isRestKind(found->second[dayOfYear(date, year)])) return false;
        // That table already carries the hand marks, so a marked date that reads as a rest kind
        // there is a rest day.
        if (calendar_.MarkOf(date)) return true;
    }
    return isRestKind(KindOf(date));
}

KindSource DayKinds::SourceOf(DateTime date) const { return SourceOf(CivilDateOf(date)); }

KindSource DayKinds::SourceOf(CivilDate date) const {
    LastYear& year = lastYear(calendar::YearOf(date));
    // The year's sources are worked out on the first SourceOf for it and then kept by pointer, as
    // the kinds are.
    if (year.sources == nullptr) year.sources = &sourcesOf(year.year);
    return (*year.sources)[static_cast<std::size_t>(calendar::DayNumber(date) - year.firstDay)];
}

const std::vector<KindSource>& DayKinds::sourcesOf(int year) const {
    auto found = sources_.find(year);
    if (found != sources_.end()) return found->second;
    const std::vector<DayKind>& kinds = yearOf(year);
    // Every date starts as Law. A date the arrangement touches becomes Arrangement unless its kind
    // is Holiday. So a makeup workday counts as Arrangement, while a statutory holiday that the
    // arrangement also lists stays Law. A mark makes any date Hand.
    std::vector<KindSource> sources(kinds.size(), KindSource::Law);
    const int first = calendar::DayNumber(calendar::MakeDate(year, 1, 1));
    for (std::size_t at = 0; at < kinds.size(); ++at) {
        const calendar::Date date = calendar::DateOfDayNumber(first + static_cast<int>(at));
        if (calendar_.MarkOf(date)) sources[at] = KindSource::Hand;
        // Only a statutory day (or a mark) makes a holiday.
        else if (kinds[at] != DayKind::Holiday &&
                 calendar_.arrangement().Find(date).as != calendar::ArrangedAs::Nothing)
            sources[at] = KindSource::Arrangement;
    }
    return sources_.emplace(year, std::move(sources)).first->second;
}

std::vector<std::string> DayKinds::MissingArrangementNotes(DateTime first, DateTime last) const {
    std::vector<std::string> notes;
    // Unreadable years within the range come first, in ascending order.
    for (int year : unreadableYears_)
        if (year >= YearOf(first) && year <= YearOf(last)) notes.push_back(calendar::UnreadableArrangementText(year));
    // The binary_search skip keeps a year that is both unreadable and without an arrangement from
    // getting two notes.
    for (int year : calendar_.YearsWithoutArrangement(CivilDateOf(first), CivilDateOf(last)))
        if (!std::ranges::binary_search(unreadableYears_, year))
            notes.push_back(calendar::MissingArrangementText(year));
    return notes;
}

DayKind KindOfDate(DateTime date) { return packagedKinds().KindOf(date); }

KindSource KindSourceOfDate(DateTime date) { return packagedKinds().SourceOf(date); }

std::string_view KindSourceMachineName(KindSource source) {
    switch (source) {
        case KindSource::Law:
            return "law";
        case KindSource::Arrangement:
            return "arrangement";
        case KindSource::Hand:
            return "hand";
    }
    // Reached only for a value outside the enum.
    return "law";
}

const char* DayKindName(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return "工作日";
        case DayKind::Weekend:
            return "周末";
        case DayKind::Holiday:
            return "法定节假日";
        case DayKind::HolidayBreak:
            return "节假日休息";
        case DayKind::MakeupWorkday:
            return "调休上班";
    }
    return "";
}

std::string WeekdayText(DateTime date) {
    static constexpr std::array<const char*, 7> kNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    // DayOfWeek runs from 1 for Sunday to 7 for Saturday, so subtracting one indexes the names
    // from 周日.
    return kNames[static_cast<std::size_t>(DayOfWeek(date) - 1)];
}

std::vector<std::string> MissingArrangementNotes(DateTime first, DateTime last) {
    return packagedKinds().MissingArrangementNotes(first, last);
}

} // namespace qs::reports
