#pragma once
// 打卡: writing the time of a clock-in, a clock-out or an overtime start or
// end into the record of a work date, as one ordinary write of the work-log
// file that is current in the store. The caller asks the user where a punch
// needs an answer (a time already there, a clock-out that may belong to the
// day before) and punches again with the answer in the request.
#include <optional>
#include <string>
#include <string_view>

#include "history/core/Entry.h"
#include "reports/core/WorkDay.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/RecordStore.h"

namespace qs::punch {

enum class Kind { ClockIn, ClockOut, OvertimeStart, OvertimeEnd };

// "上班打卡", "下班打卡", "加班开始打卡", "加班结束打卡" (UTF-8).
const char* KindText(Kind kind);

struct Request {
    Kind kind = Kind::ClockIn;
    // The work date. None: today, and a clock-out may ask which day it
    // belongs to (Result::AskDay, the day of ForgottenClockOut).
    std::optional<DateTime> day;
    // The time of day in minutes (0 … 1439). None: the current time.
    std::optional<int> minuteOfDay;
    // The user agreed to replace a time already there.
    bool replace = false;
    // Where the punch was made, for its history entry: a punch of the
    // current time for today is 打卡 from there; one for another day or a
    // time given is 补录.
    history::Surface surface = history::Surface::Window;
    // The day was given as the answer to the forgotten clock-out question
    // (补录 whatever the day).
    bool forgottenClockOut = false;
};

enum class Result {
    Added,             // the day had no record: one was added with the time
    Filled,            // the day's record had no such time: it was written
    Replaced,          // the time there was replaced (request.replace)
    NeedsConfirmation, // the day's record holds `existing`: nothing written
    AskDay,            // a clock-out for today, not begun, while `openDay` was left open: nothing written
    Failed,            // the store failed: `code` and `message`
};

// What a punch or status handed to the running windows is told while they
// have not opened the work log (not logged in yet, or disconnected).
inline constexpr const char* kWindowsNotOpen = "程序正在运行，但还没有打开记事簿：请先在窗口中登录并打开数据库";

struct Outcome {
    Result result = Result::Failed;
    DateTime day = 0;        // the work date punched or asked about
    std::string time;        // the time written, "HH:MM"
    std::string existing;    // NeedsConfirmation and Replaced: the time that was there (UTF-8)
    int recordNumber = 0;    // the record written (Added, Filled, Replaced) or asked about
    DateTime openDay = 0;    // AskDay: the day left open (ForgottenClockOut)
    std::string openClockIn; // AskDay: that day's clock-in (UTF-8)
    int code = 0;            // Failed: the store's code …
    std::string message;     // … and its message (UTF-8)

    bool written() const { return result == Result::Added || result == Result::Filled || result == Result::Replaced; }
};

// Punches into the current file of `store`, a work-log file. A day without a
// record gets one, with the name, company, address and date joined of the
// record with the latest work date. Moves the store's current record to the
// record written (or leaves it where it was when nothing is written).
Outcome Punch(RecordStore& store, const Request& request);

// The record of `day` in the current file (the last one when several have
// that work date), decoded without its notes (reports::WorkLogTexts), without
// moving the current record. None when the day has no record; `failed` set
// (with the store's last error) when no work-log file is current.
std::optional<reports::WorkDay> FindDay(RecordStore& store, DateTime day, bool* failed = nullptr);

// A day before today left with a clock-in and no clock-out.
struct OpenDay {
    DateTime day = 0;
    int recordNumber = 0;
    std::string clockIn; // UTF-8
};

// The day before `today` whose clock-out was forgotten: of the days from the
// last working day before today by the user's working calendar up to
// yesterday (punch/core/WorkingDays.h), the latest whose record (the last
// of its day) has a clock-in and no clock-out. The question on connecting
// asks about this day, and a clock-out of a day not begun asks whether it
// belongs to it. Does not move the current record; none when no day is
// open or the records cannot be read.
std::optional<OpenDay> ForgottenClockOut(RecordStore& store, DateTime today);

// "08:05" for 485; nothing for a text that is not HH:MM or H:MM in range.
std::string MinuteText(int minuteOfDay);
std::optional<int> ReadMinuteText(std::string_view text);

} // namespace qs::punch
