/*
 * Writes one punch time into a work-log record and answers the questions a punch may need first.
 * Punch finds each field's position by name (positionsOf), looks up the records of the work date
 * through the store's day index, and rereads the last record that reads whole (readDay,
 * lastOfDay). It then either returns a question (AskDay, NeedsConfirmation) or writes through
 * history::ModifyCurrent or history::AddRecord, so each write leaves a history entry. FindDay and
 * ForgottenClockOut use the same lookups without writing. ReadMinuteText parses the H:MM or HH:MM
 * text that MinuteText produces.
 */
#include "punch/core/Punch.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>
#include <utility>

#include "history/core/History.h"
#include "punch/core/WorkingDays.h"
#include "reports/core/WorkDay.h"
#include "store/Gbk.h"
#include "store/RecordFiles.h"

namespace qs::punch {
namespace {

// A failure for a file that lacks a work-log field carries this code, with the store's own message
// text for it from StoreError.
constexpr int kNoSuchField = -61; // the store's code for a field the file lacks

// Where each field of the work-log record is in the current file, found by
// its name.
struct Positions {
    // Each member holds a field index found by positionsOf; count is one more than the largest of
    // them, the size a FieldValues needs to address every work-log field.
    std::size_t name, company, address, joined, workDate, clockIn, clockOut, overtimeStart, overtimeEnd, notes,
        modified, count;

    // Maps a punch kind to its field index. The final return is reached only for a value outside
    // the four enumerators, and falls back to the clock-in field.
    std::size_t of(Kind kind) const {
        switch (kind) {
            case Kind::ClockIn:
                return clockIn;
            case Kind::ClockOut:
                return clockOut;
            case Kind::OvertimeStart:
                return overtimeStart;
            case Kind::OvertimeEnd:
                return overtimeEnd;
        }
        return clockIn;
    }

    // Repacks the indexes into the array WorkDayDecoder takes, keyed by worklog::field, so
    // decoding finds each field where this file holds it.
    reports::WorkLogPositions fields() const {
        namespace field = worklog::field;
        reports::WorkLogPositions at{};
        at[field::Name] = name;
        at[field::CompanyName] = company;
        at[field::CompanyAddress] = address;
        at[field::DateJoined] = joined;
        at[field::WorkDate] = workDate;
        at[field::ClockIn] = clockIn;
        at[field::ClockOut] = clockOut;
        at[field::OvertimeStart] = overtimeStart;
        at[field::OvertimeEnd] = overtimeEnd;
        at[field::Notes] = notes;
        at[field::Modified] = modified;
        return at;
    }
};

// Looks up each of the eleven work-log fields by name. One missing field makes the whole file
// unusable (nullopt), which workLogPositions turns into a kNoSuchField failure.
std::optional<Positions> positionsOf(const RecordStore& store) {
    using namespace worklog;
    Positions p{};
    const std::pair<std::size_t*, const std::string*> fields[] = {{&p.name, &kName},
                                                                  {&p.company, &kCompanyName},
                                                                  {&p.address, &kCompanyAddress},
                                                                  {&p.joined, &kDateJoined},
                                                                  {&p.workDate, &kWorkDate},
                                                                  {&p.clockIn, &kClockIn},
                                                                  {&p.clockOut, &kClockOut},
                                                                  {&p.overtimeStart, &kOvertimeStart},
                                                                  {&p.overtimeEnd, &kOvertimeEnd},
                                                                  {&p.notes, &kNotes},
                                                                  {&p.modified, &kModified}};
    p.count = 0;
    for (const auto& [position, name] : fields) {
        const auto found = store.FindField(*name);
        if (!found) return std::nullopt;
        *position = found->index;
        // For example, fields at indexes 0 through 10 give count 11, whatever order they are found
        // in.
        p.count = std::max(p.count, found->index + 1);
    }
    return p;
}

// The time of `kind` in a day's record, as typed, and whether it is blank.
const std::string& timeOf(const reports::WorkDay& day, Kind kind) {
    // Returns the text as typed, not normalised, so NeedsConfirmation reports exactly what the
    // user entered, such as 8点半.
    switch (kind) {
        case Kind::ClockIn:
            return day.times.clockIn;
        case Kind::ClockOut:
            return day.times.clockOut;
        case Kind::OvertimeStart:
            return day.times.overtimeStart;
        case Kind::OvertimeEnd:
            return day.times.overtimeEnd;
    }
    return day.times.clockIn;
}

bool blank(const reports::WorkDay& day, Kind kind) {
    // Goes by the decoded reading's status, not the raw text, so a time made only of blank
    // characters counts as empty. readings is indexed by Kind's integer value, so its order must
    // stay ClockIn, ClockOut, OvertimeStart, OvertimeEnd.
    return day.Hours().readings[static_cast<int>(kind)].status == reports::TimeStatus::Empty;
}

// The records whose work date is `day`, in file order, from the file's index
// of days (RecordStore::RecordsOfDate). Nothing found so is used before the
// record itself has been read and checked.
bool recordsOfDay(RecordStore& store, const Positions& p, DateTime day, std::vector<int>& found) {
    // False only when the index lookup itself fails. Punch treats that as a store failure, FindDay
    // sets failedRead, and openDayAmong gives no open day.
    return store.RecordsOfDate(p.workDate, day, found);
}

// Whether record `recordNumber` reads whole and is of `date`; the record
// into `day` when it is.
bool readDay(RecordStore& store, const Positions& p, int recordNumber, DateTime date, reports::WorkDay& day) {
    // matches stays false unless the callback runs for this record and the record's own work date
    // equals the one the index gave, so an index entry alone never makes a record count.
    bool matches = false;
    store.ReadRecordInPlace(recordNumber, [&](const RecordStore::RecordInPlace& record) {
        if (DateOnly(record.dateTime(p.workDate)) != date) return;
        matches = true;
        // Decoded without notes, matching what FindDay promises its callers.
        reports::WorkDayDecoder(reports::WorkLogTexts::WithoutNotes).Decode(record, p.fields(), day);
    });
    return matches;
}

// The last record of `date` among `candidates` that reads whole; none
// (record number 0) when there is none.
reports::WorkDay lastOfDay(RecordStore& store, const Positions& p, const std::vector<int>& candidates, DateTime date) {
    reports::WorkDay day;
    // Walking the candidates from the end returns the last record of the day in file order that
    // reads whole. An earlier record is used only when every later one fails readDay.
    for (auto number = candidates.rbegin(); number != candidates.rend(); ++number)
        if (readDay(store, p, *number, date, day)) return day;
    // An empty WorkDay has recordNumber 0, which every caller checks to mean no record.
    return {};
}

// The record with the latest work date that reads whole (the last of them
// on a tie); 0 when none does, or the days cannot be looked up.
int latestRecord(RecordStore& store, const Positions& p) {
    int latest = 0;
    reports::WorkDay unused;
    // RecordsByDay stops as soon as the callback returns false. Returning latest == 0 keeps the
    // walk going only until one record reads whole, and within a day the records are tried from
    // the last.
    store.RecordsByDay(p.workDate, kMaxDateTime, [&](DateTime date, const std::vector<int>& numbers) {
        for (auto number = numbers.rbegin(); number != numbers.rend() && latest == 0; ++number)
            if (readDay(store, p, *number, date, unused)) latest = *number;
        return latest == 0;
    });
    return latest;
}

// The latest day of `days` (latest first) whose last record reads whole
// with a clock-in and no clock-out; record number 0 when none is.
reports::WorkDay openDayAmong(RecordStore& store, const Positions& p, const std::vector<DateTime>& days,
                              DateTime& openDay) {
    std::vector<int> candidates;
    for (const DateTime day : days) {
        // A failed lookup for any day ends the search with no open day rather than an error, so a
        // read problem never raises the forgotten clock-out question.
        if (!recordsOfDay(store, p, day, candidates)) return {};
        reports::WorkDay times = lastOfDay(store, p, candidates, day);
        // Open means a readable last record with a clock-in and a blank clock-out. Since days come
        // latest first, the first match wins: with yesterday and the day before both open,
        // yesterday is returned.
        if (times.recordNumber != 0 && !blank(times, Kind::ClockIn) && blank(times, Kind::ClockOut)) {
            openDay = day;
            return times;
        }
    }
    return {};
}

// A punch of the current time for today is live (打卡); any other is
// backdated (补录).
history::Source sourceOf(const Request& request, DateTime today) {
    // Live only when no time was given, the day was not the answer to the forgotten clock-out
    // question, and the day is unset or today. Today given with no time is still Punched, while
    // today with 08:00 given is Backdated.
    const bool live =
        !request.minuteOfDay && !request.forgottenClockOut && (!request.day || DateOnly(*request.day) == today);
    history::Source source(live ? history::SourceKind::Punched : history::SourceKind::Backdated, request.surface);
    source.forgottenClockOut = request.forgottenClockOut;
    return source;
}

// Store texts arrive in GBK, and outcomes carry UTF-8.
std::string utf8(const std::string& gbk) { return GbkToUtf8(gbk).text; }

Outcome failed(int code, std::string message) {
    Outcome outcome;
    outcome.result = Result::Failed;
    outcome.code = code;
    outcome.message = std::move(message);
    return outcome;
}

// Takes whatever the store's last error is at the moment of the call, so it belongs right after
// the store call that failed.
Outcome storeFailure() { return failed(LastErrorCode(), utf8(LastErrorMessage())); }

// The current file, or the store's failure when none is current or it is not
// a work-log file.
std::optional<Positions> workLogPositions(RecordStore& store, Outcome& failure) {
    if (!store.HasCurrentFile()) {
        store.RecordCount(); // sets the store's error for a missing file
        failure = storeFailure();
        return std::nullopt;
    }
    auto positions = positionsOf(store);
    // All fields must be present; the message is the store's text for kNoSuchField.
    if (!positions) failure = failed(kNoSuchField, utf8(StoreError(kNoSuchField)));
    return positions;
}

} // namespace

const char* KindText(Kind kind) {
    switch (kind) {
        case Kind::ClockIn:
            return "上班打卡";
        case Kind::ClockOut:
            return "下班打卡";
        case Kind::OvertimeStart:
            return "加班开始打卡";
        case Kind::OvertimeEnd:
            return "加班结束打卡";
    }
    return "";
}

Outcome Punch(RecordStore& store, const Request& request) {
    Outcome outcome;
    // A file that is missing or not a work-log file returns the failure filled in by
    // workLogPositions, before any date is worked out.
    const auto positions = workLogPositions(store, outcome);
    if (!positions) return outcome;
    const Positions& p = *positions;

    const DateTime now = CurrentDateTime();
    const DateTime today = DateOnly(now);
    const DateTime day = request.day ? DateOnly(*request.day) : today;
    // The time defaults to now, cut to the minute: at 00:40:09 minute is 40 and outcome.time is
    // "00:40". day and time are set before any branch, so questions report them too.
    const int minute = request.minuteOfDay.value_or(HourOf(now) * 60 + MinuteOf(now));
    outcome.day = day;
    outcome.time = MinuteText(minute);

    std::vector<int> found;
    // Only a failed index lookup is a store failure. A day with no records leaves dayTimes empty,
    // with recordNumber 0.
    if (!recordsOfDay(store, p, day, found)) return storeFailure();
    const reports::WorkDay dayTimes = lastOfDay(store, p, found, day);

    // A clock-out on a day not begun, while an earlier day was left open,
    // may well be the end of that day.
    if (request.kind == Kind::ClockOut && !request.day &&
        (dayTimes.recordNumber == 0 || blank(dayTimes, Kind::ClockIn))) {
        DateTime openDay = 0;
        // Asked only when no day was given, so a request carrying the user's answer goes straight
        // to writing. A clock-out at 00:40 on 4 March, with 3 March open and no record today,
        // returns AskDay with that record and writes nothing.
        const reports::WorkDay open = openDayAmong(store, p, DaysLeftOpenBefore(day, UsersWorkingCalendar()), openDay);
        if (open.recordNumber != 0) {
            outcome.result = Result::AskDay;
            outcome.recordNumber = open.recordNumber;
            outcome.openDay = openDay;
            outcome.openClockIn = open.times.clockIn;
            return outcome;
        }
    }

    const std::size_t field = p.of(request.kind);
    const FieldValue time = FieldValue::OfText(outcome.time);
    if (dayTimes.recordNumber != 0) {
        const bool wasBlank = blank(dayTimes, request.kind);
        outcome.recordNumber = dayTimes.recordNumber;
        // A time already there goes into existing both when asking and when replacing, so the
        // caller can show what was overwritten.
        if (!wasBlank) {
            outcome.existing = timeOf(dayTimes, request.kind);
            if (!request.replace) {
                outcome.result = Result::NeedsConfirmation;
                return outcome;
            }
        }
        // Only the punched field and the modified stamp get values. The vector is sized by count
        // so every field index is in range.
        FieldValues values(p.count);
        values[field] = time;
        values[p.modified] = FieldValue::OfDateTime(now);
        // GoTo makes the day's record current before ModifyCurrent writes it, which also leaves
        // the store on the record written.
        if (!store.GoTo(dayTimes.recordNumber) || !history::ModifyCurrent(store, values, sourceOf(request, today)))
            return storeFailure();
        outcome.result = wasBlank ? Result::Filled : Result::Replaced;
        return outcome;
    }

    // A new record starts with empty texts and a date joined equal to the work date. That joined
    // date stands when no record can be copied from, as in the first punch of an empty file.
    FieldValues values(p.count);
    for (std::size_t text :
         {p.name, p.company, p.address, p.clockIn, p.clockOut, p.overtimeStart, p.overtimeEnd, p.notes})
        values[text] = FieldValue::OfText({});
    values[p.joined] = FieldValue::OfDateTime(day);
    // The person, company, address and date joined come from the readable record with the latest
    // work date; notes and times are not copied.
    if (const int latest = latestRecord(store, p); latest != 0) {
        if (!store.GoTo(latest)) return storeFailure();
        using namespace worklog;
        const std::pair<std::size_t, const std::string*> kept[] = {
            {p.name, &kName}, {p.company, &kCompanyName}, {p.address, &kCompanyAddress}, {p.joined, &kDateJoined}};
        for (const auto& [position, name] : kept) {
            FieldValue value = store.ReadField(*name);
            // ReadField reports failure only through the store's last error, so the error is
            // checked after each read.
            if (LastErrorCode() != 0) return storeFailure();
            values[position] = std::move(value);
        }
    }
    values[p.workDate] = FieldValue::OfDateTime(day);
    values[field] = time;
    values[p.modified] = FieldValue::OfDateTime(now);
    if (!history::AddRecord(store, values, sourceOf(request, today))) return storeFailure();
    outcome.result = Result::Added;
    // After AddRecord the store's current record is the one added, and its number goes into the
    // outcome.
    outcome.recordNumber = store.RecordNumber();
    return outcome;
}

std::optional<reports::WorkDay> FindDay(RecordStore& store, DateTime day, bool* failedRead) {
    // Cleared first, so a caller sees true only for a failed lookup, never for a day that simply
    // has no record.
    if (failedRead) *failedRead = false;
    Outcome failure;
    const auto positions = workLogPositions(store, failure);
    std::vector<int> found;
    // A file that is not a work-log file and a failed day lookup both count as failedRead.
    if (!positions || !recordsOfDay(store, *positions, DateOnly(day), found)) {
        if (failedRead) *failedRead = true;
        return std::nullopt;
    }
    // DateOnly lets callers pass a time of day, such as the current clock.
    reports::WorkDay last = lastOfDay(store, *positions, found, DateOnly(day));
    if (last.recordNumber == 0) return std::nullopt;
    return last;
}

std::optional<OpenDay> ForgottenClockOut(RecordStore& store, DateTime today) {
    Outcome failure;
    const auto positions = workLogPositions(store, failure);
    // Failures are swallowed: the question is simply not asked when the file cannot be read.
    if (!positions) return std::nullopt;
    OpenDay open;
    reports::WorkDay times =
        openDayAmong(store, *positions, DaysLeftOpenBefore(today, UsersWorkingCalendar()), open.day);
    if (times.recordNumber == 0) return std::nullopt;
    open.recordNumber = times.recordNumber;
    open.clockIn = std::move(times.times.clockIn);
    return open;
}

std::string MinuteText(int minuteOfDay) {
    // There is no range check, so callers pass 0 through 1439. For example, 485 gives 8 and 5,
    // which becomes "08:05".
    return TwoDigitText(minuteOfDay / 60) + ":" + TwoDigitText(minuteOfDay % 60);
}

namespace {

std::optional<int> number(std::string_view digits, std::size_t minLength, std::size_t maxLength) {
    // Length limits come first: minutes need exactly two digits, so "8:5" fails, and hours need
    // one or two, so an empty hour fails.
    if (digits.size() < minLength || digits.size() > maxLength) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Text left after the number, as in "05x", fails here.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // from_chars accepts a leading minus, so "-1" passes the length and parse checks; this loop
    // rejects any non-digit.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return value;
}

} // namespace

std::optional<int> ReadMinuteText(std::string_view text) {
    // Splits at the first colon; text without one, such as "8", is not a time.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto hour = number(text.substr(0, colon), 1, 2);
    const auto minute = number(text.substr(colon + 1), 2, 2);
    // The range checks reject "24:00" and "08:60". "8:05" gives 8 * 60 + 5 = 485.
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return *hour * 60 + *minute;
}

} // namespace qs::punch
