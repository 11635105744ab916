#include "exchange/core/IcsExport.h"

#include <libical/ical.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

#include "exchange/core/CsvLayout.h"
#include "reports/core/WorkDay.h"
#include "store/CivilDate.h"
#include "store/ProgramConstants.h"

namespace qs::exchange {
namespace {

// The spans of a record on its work date's time line, as the hours reports
// place them: the work span when clock-in and clock-out both read as times;
// the overtime span placed beside the work span, or on its own when the
// record as a whole does not read.
struct Spans {
    std::optional<reports::Span> work;
    std::optional<reports::Span> overtime;
};

Spans spansOf(const reports::RecordHours& hours) {
    return {hours.workAlone, hours.Readable() ? hours.overtime : hours.overtimeAlone};
}

icaltimetype dayOf(CivilDate date) {
    icaltimetype day = icaltime_null_date();
    day.year = static_cast<int>(date.year());
    day.month = static_cast<int>(static_cast<unsigned>(date.month()));
    day.day = static_cast<int>(static_cast<unsigned>(date.day()));
    return day;
}

// A local time `seconds` after the work date's midnight (floating: the
// calendar shows it at that clock time wherever it is).
icaltimetype timeOn(CivilDate workDate, int seconds) {
    icaltimetype time = dayOf(workDate);
    time.is_date = 0;
    time.hour = time.minute = time.second = 0; // a null date has none
    icaltime_adjust(&time, 0, 0, 0, seconds);
    return time;
}

// The local stamp of a record as a UTC time, as iCalendar stamps are.
icaltimetype utcOf(DateTime stamp) {
    const DateTimeParts parts = PartsOf(stamp); // limited like every value split
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    local.tm_isdst = -1;
    return icaltime_from_timet_with_zone(std::mktime(&local), 0, icaltimezone_get_utc_timezone());
}

class Calendar {
public:
    Calendar()
        : calendar_(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                        icalproperty_new_prodid("-//Qingsong//WorkLog//ZH"),
                                        icalproperty_new_calscale("GREGORIAN"), nullptr)) {}
    ~Calendar() { icalcomponent_free(calendar_); }
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    void add(const WorkLogValues& values) {
        reports::WorkDay record;
        if (!decoder_.Decode(0, values, record)) return; // not a work-log record: nothing to show
        // Records of one work date are told apart by their order.
        const std::string day = IsoText(record.workDate);
        const int ordinal = ++seen_[day];
        const std::string key = day + (ordinal > 1 ? "-" + std::to_string(ordinal) : std::string());

        const reports::TimeTexts& times = record.times;
        const Spans spans = spansOf(record.Hours());
        std::string summary = "上班";
        if (!record.companyName.empty()) summary += "（" + record.companyName + "）";
        addEvent(record, "work-" + key, summary, times.clockIn, times.clockOut, spans.work, true);
        if (!times.overtimeStart.empty() || !times.overtimeEnd.empty())
            addEvent(record, "overtime-" + key, "加班", times.overtimeStart, times.overtimeEnd, spans.overtime, false);
    }

    std::string text() const {
        char* text = icalcomponent_as_ical_string_r(calendar_);
        std::string result = text ? text : "";
        std::free(text);
        return result;
    }

private:
    void addEvent(const reports::WorkDay& record, const std::string& uid, const std::string& summary,
                  const std::string& startText, const std::string& endText, const std::optional<reports::Span>& span,
                  bool withNotes) {
        const CivilDate workDate = record.workDate;
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid((uid + "@" + kInstallFolderName).c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(utcOf(record.modified)));
        icalcomponent_add_property(event, icalproperty_new_lastmodified(utcOf(record.modified)));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
        if (span) {
            icalcomponent_add_property(event, icalproperty_new_dtstart(timeOn(workDate, span->start)));
            icalcomponent_add_property(event, icalproperty_new_dtend(timeOn(workDate, span->end)));
        } else {
            icaltimetype start = dayOf(workDate);
            icaltimetype end = start;
            icaltime_adjust(&end, 1, 0, 0, 0);
            icalcomponent_add_property(event, icalproperty_new_dtstart(start));
            icalcomponent_add_property(event, icalproperty_new_dtend(end));
            icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        }
        std::string description;
        if (withNotes) description = record.notes;
        if (!startText.empty() || !endText.empty()) {
            // The times as typed, also when they do not read as times.
            const std::string typed = startText + " - " + endText;
            description = description.empty() ? typed : typed + "\n" + description;
        }
        if (!description.empty()) icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
        if (!record.companyAddress.empty())
            icalcomponent_add_property(event, icalproperty_new_location(record.companyAddress.c_str()));
        icalcomponent_add_component(calendar_, event);
    }

    icalcomponent* calendar_;
    reports::WorkDayDecoder decoder_;
    std::map<std::string, int> seen_;
};

} // namespace

Outcome WriteCalendar(const RecordSource& records, const std::string& path, Scan* scan) {
    SafeFile file(path);
    std::FILE* out = file.stream();
    if (!out) return Commit(file);
    Calendar calendar;
    const Scan scanned = records.forEach([&](const WorkLogValues& record) { calendar.add(record); });
    const std::string text = calendar.text();
    std::fwrite(text.data(), 1, text.size(), out);
    if (scan) *scan = scanned;
    return Finish(file, scanned);
}

} // namespace qs::exchange
