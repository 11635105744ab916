#include "calendar/core/ArrangementIcs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
// Each line the parser keeps costs some hundreds of bytes; a holiday
// calendar of thirty years has some ten thousand.
constexpr int kMaxLines = 50000;
// A day off or workday without a name of its own takes the name of a break
// this close to it.
constexpr int kNameReach = 14;
const char* const kFallbackName = "节假日";
const char* const kNotACalendar = "不是日历文件（.ics）";

ArrangementParse Refused(std::string problem) { return ArrangementParse{std::nullopt, 0, std::move(problem)}; }

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// Hands the parser the text a physical line at a time, in pieces of at most
// `size` - 1 bytes: each piece looks no further than its own end, so a long
// line costs its length once.
struct TextReader {
    std::string_view text;
    std::size_t at = 0;
};

char* ReadPiece(char* out, std::size_t size, void* data) {
    auto* reader = static_cast<TextReader*>(data);
    if (reader->at >= reader->text.size() || size < 2) return nullptr;
    std::string_view piece = reader->text.substr(reader->at, size - 1);
    const std::size_t newline = piece.find('\n');
    if (newline != std::string_view::npos) piece = piece.substr(0, newline + 1);
    std::memcpy(out, piece.data(), piece.size());
    out[piece.size()] = '\0';
    reader->at += piece.size();
    return out;
}

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using Parser = std::unique_ptr<icalparser, ParserFree>;

// Whether an unfolded line opens or closes a component, as the parser takes
// it: the name before the first ';' or ':', less the blanks after it, is
// BEGIN or END in any case. A line is taken for a BEGIN also with blanks
// before the name, and for an END only exactly so, so that the count below
// is never less deep than the parser's.
bool NamedLine(std::string_view line, std::string_view name, bool blanksBefore) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); };
    std::size_t at = 0;
    if (blanksBefore)
        while (at < line.size() && blank(line[at])) ++at;
    if (!StartsWithNoCase(line.substr(at), name)) return false;
    at += name.size();
    while (at < line.size() &&
           (blanksBefore ? blank(line[at]) : (line[at] == ' ' || (line[at] >= '\t' && line[at] <= '\r'))))
        ++at;
    return at < line.size() && (line[at] == ';' || line[at] == ':');
}

// The first line must open a calendar, components must not nest deeper
// than kMaxNesting, and there must be at most kMaxLines lines. The lines
// are counted as the parser unfolds them (a line that begins with a space
// or a tab goes on the line before), by the parser's own reading of the
// text, so that a BEGIN folded over several lines counts as one.
std::optional<std::string> CheckShape(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return kNotACalendar;
    const Parser parser(icalparser_new());
    if (!parser) return kNotACalendar;
    TextReader reader{text};
    icalparser_set_gen_data(parser.get(), &reader);
    bool first = true;
    int depth = 0, lines = 0;
    for (;;) {
        char* const read = icalparser_get_line(parser.get(), ReadPiece);
        if (read == nullptr) break;
        const std::unique_ptr<char, void (*)(void*)> owned(read, icalmemory_free_buffer);
        std::string_view line(read);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (first && !StartsWithNoCase(line, "BEGIN:VCALENDAR")) return kNotACalendar;
        first = false;
        if (++lines > kMaxLines) return "日历文件的行数过多，不是节假日安排文件";
        if (NamedLine(line, "BEGIN", true)) {
            if (++depth > kMaxNesting) return "日历文件的层次过深，无法读取";
        } else if (NamedLine(line, "END", false)) {
            depth = std::max(0, depth - 1);
        }
    }
    if (first) return kNotACalendar;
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

// In one pass: a summary may be as long as the file.
void EraseAll(std::string& text, std::string_view part) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (std::string_view(text).substr(at, part.size()) == part) {
            at += part.size();
        } else {
            kept += text[at];
            ++at;
        }
    }
    text = std::move(kept);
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
    if (icaltime_is_null_time(time) || time.year < kFirstArrangementYear || time.year > kLastArrangementYear)
        return std::nullopt;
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

ArrangementParse ReadArrangementIcs(std::string_view ics, std::string_view source) {
    if (ics.size() > kMaxArrangementBytes) return Refused(std::string(kTooLargeProblem));
    if (ics.substr(0, 3) == "\xEF\xBB\xBF") ics.remove_prefix(3);
    icalerror_set_errors_are_fatal(0);
    if (std::optional<std::string> problem = CheckShape(ics)) return Refused(std::move(*problem));

    std::unique_ptr<icalcomponent, ComponentFree> root;
    {
        const Parser parser(icalparser_new());
        if (!parser) return Refused(kNotACalendar);
        TextReader reader{ics};
        icalparser_set_gen_data(parser.get(), &reader);
        root.reset(icalparser_parse(parser.get(), ReadPiece));
    }
    if (!root) return Refused(kNotACalendar);
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c != nullptr;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) return Refused(kNotACalendar);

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
    if (std::optional<std::string> problem = ArrangementProblem(arrangement)) return Refused(std::move(*problem));
    return ArrangementParse{std::move(arrangement), 0, {}};
}

} // namespace qs::calendar
