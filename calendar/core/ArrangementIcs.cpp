#include "calendar/core/ArrangementIcs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libical/ical.h>

namespace qs::calendar {
namespace {

// VCALENDAR > VEVENT > VALARM is as deep as a holiday calendar goes; the
// parser's own freeing recurses, so a file nested deeper is refused unread.
constexpr int kMaxNesting = 5;
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2199;
// A day off or workday without a name of its own takes the name of a break
// this close to it.
constexpr int kNameReach = 14;
const char* const kFallbackName = "节假日";

ArrangementParse Refused(std::string problem) { return ArrangementParse{std::nullopt, 0, std::move(problem)}; }

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// The first line must open a calendar, and BEGIN and END must not nest
// deeper than kMaxNesting.
std::optional<std::string> CheckShape(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return "不是日历文件（.ics）";
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool first = true;
    int depth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (first && !StartsWithNoCase(line, "BEGIN:VCALENDAR")) return "不是日历文件（.ics）";
        first = false;
        if (StartsWithNoCase(line, "BEGIN:")) {
            if (++depth > kMaxNesting) return "日历文件的层次过深，无法读取";
        } else if (StartsWithNoCase(line, "END:")) {
            --depth;
        }
    }
    if (first) return "不是日历文件（.ics）";
    return std::nullopt;
}

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

// A summary cut to a few characters, whole UTF-8 characters only, for a problem text.
std::string Shown(std::string_view summary) {
    constexpr std::size_t kShown = 40;
    if (summary.size() <= kShown) return std::string(summary);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(summary[cut]) & 0xC0) == 0x80) --cut;
    return std::string(summary.substr(0, cut)) + "…";
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void EraseAll(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The summary without the words that say day off or workday, brackets left
// empty and punctuation at either end; words the summary kept apart are
// joined with "、" (a break's name holds no space).
std::string BreakNameOf(std::string summary) {
    for (std::string_view word : {"调休上班", "补班", "上班", "调休", "放假", "假期", "休假", "休息", "休", "班", "假"})
        EraseAll(summary, word);
    for (std::string_view pair : {"（）", "()", "【】", "[]", "〔〕"}) EraseAll(summary, pair);
    EraseAll(summary, "\xE3\x80\x80"); // the ideographic space
    std::string name;
    bool gap = false;
    for (char c : summary) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += "、";
        gap = false;
        name += c;
    }
    auto trim = [&](bool front) {
        for (bool again = true; again && !name.empty();) {
            again = false;
            for (std::string_view mark : {"-", ":", "：", "·", ",", "，", "、", "/", "#", "_"}) {
                if (front ? name.starts_with(mark) : name.ends_with(mark)) {
                    name.erase(front ? 0 : name.size() - mark.size(), mark.size());
                    again = true;
                }
            }
        }
    };
    trim(true);
    trim(false);
    return name;
}

std::optional<Date> DateOf(const icaltimetype& time) {
    if (icaltime_is_null_time(time) || time.year < kFirstYear || time.year > kLastYear) return std::nullopt;
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31) return std::nullopt;
    const Date date = MakeDate(time.year, time.month, time.day);
    return date.ok() ? std::optional<Date>(date) : std::nullopt;
}

struct EventDays {
    int first = 0, last = 0; // day numbers, both included
};

// The days an event spans: DTEND is the day after the last (or, for an
// event with times, the day it ends unless it ends at midnight); without
// DTEND a DURATION counts, and without either the event is its one day.
std::optional<EventDays> DaysOf(icalcomponent* event) {
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr) return std::nullopt;
    const icaltimetype start = icalproperty_get_dtstart(startProperty);
    const std::optional<Date> first = DateOf(start);
    if (!first) return std::nullopt;
    EventDays days{DayNumber(*first), DayNumber(*first)};
    if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(endProperty);
        const std::optional<Date> last = DateOf(end);
        if (!last) return std::nullopt;
        const bool midnight = icaltime_is_date(end) || (end.hour == 0 && end.minute == 0 && end.second == 0);
        days.last = DayNumber(*last) - (midnight ? 1 : 0);
        // An end on the day it starts is taken as that one day.
        if (days.last == days.first - 1) days.last = days.first;
    } else if (icalproperty* durationProperty = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype duration = icalproperty_get_duration(durationProperty);
        if (icaldurationtype_is_bad_duration(duration) || duration.is_neg) return std::nullopt;
        const long long seconds = icaldurationtype_as_int(duration);
        days.last = days.first + static_cast<int>(std::max(0LL, std::min(seconds, 366LL * 86400) - 1) / 86400);
    }
    if (days.last < days.first) return std::nullopt;
    return days;
}

struct Day {
    bool workday = false;
    std::string name;
};

} // namespace

ArrangementParse ParseArrangementIcs(std::string_view ics, std::string_view source) {
    if (ics.size() > kMaxArrangementBytes) return Refused("文件过大");
    if (std::optional<std::string> problem = CheckShape(ics)) return Refused(std::move(*problem));

    icalerror_set_errors_are_fatal(0);
    const std::string text(ics);
    const std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.c_str()));
    if (!root) return Refused("不是日历文件（.ics）");
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c != nullptr;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) return Refused("不是日历文件（.ics）");

    std::map<int, Day> days; // by day number
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) continue;
            const char* summaryText = icalcomponent_get_summary(event);
            const std::string summary = summaryText != nullptr ? summaryText : "";
            // 班 first: "调休上班" is a workday.
            const bool workday = Contains(summary, "班");
            const bool dayOff = !workday && (Contains(summary, "休") || Contains(summary, "假"));
            if (!workday && !dayOff) continue;
            if (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) != nullptr ||
                icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr)
                return Refused("日程“" + Shown(summary) + "”按规则重复，节假日安排须逐日列出，无法导入");
            const std::optional<EventDays> span = DaysOf(event);
            if (!span) return Refused("日程“" + Shown(summary) + "”的日期不对");
            if (span->last - span->first + 1 > kMaxIcsEventDays)
                return Refused("日程“" + Shown(summary) + "”长达 " + std::to_string(span->last - span->first + 1) +
                               " 天，不像节假日安排");
            std::string name = BreakNameOf(summary);
            if (name.size() > kMaxBreakNameBytes) return Refused("日程“" + Shown(summary) + "”的名称过长");
            for (int day = span->first; day <= span->last; ++day) {
                const auto [found, added] = days.try_emplace(day, Day{workday, name});
                if (added) continue;
                if (found->second.workday != workday)
                    return Refused("同一天既放假又上班：" + IsoText(DateOfDayNumber(day)));
                if (found->second.name.empty()) found->second.name = name;
            }
        }
    }
    if (std::none_of(days.begin(), days.end(), [](const auto& day) { return !day.second.workday; }))
        return Refused("日历中没有放假的日期（放假日程的名称须含“休”或“假”）");

    // A day whose summary was only "休" or "上班" takes the name of the
    // nearest named day of a break.
    auto nearestName = [&](int day) -> std::string {
        std::string best;
        int bestDistance = kNameReach + 1;
        for (auto it = days.lower_bound(day - kNameReach); it != days.end() && it->first <= day + kNameReach; ++it) {
            if (it->second.name.empty() || std::abs(it->first - day) >= bestDistance) continue;
            bestDistance = std::abs(it->first - day);
            best = it->second.name;
        }
        return best.empty() ? kFallbackName : best;
    };
    std::vector<std::pair<int, std::string>> named;
    for (const auto& [day, what] : days)
        if (what.name.empty()) named.emplace_back(day, nearestName(day));
    for (auto& [day, name] : named) days[day].name = std::move(name);

    Arrangement arrangement;
    arrangement.source = std::string(source);
    for (const auto& [day, what] : days)
        if (!what.workday) arrangement.AddDayOff(DateOfDayNumber(day), what.name);
    for (const auto& [day, what] : days)
        if (what.workday) arrangement.AddWorkday(DateOfDayNumber(day), what.name);
    return ArrangementParse{std::move(arrangement), 0, {}};
}

} // namespace qs::calendar
