#pragma once
// Why overtime was worked on a date, as the worker notes it beside the
// records (加班说明): who arranged it (安排人), how it was arranged (口头,
// 微信, 邮件 or 审批系统) and what was done (加班内容). The calendar book
// keeps one note per date; a note with neither 安排人 nor 加班内容 is no
// note. Texts are UTF-8 here and counted in GBK bytes, as the record files
// count them.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/core/CivilDate.h"

namespace qs::calendar {

enum class OvertimeChannel { Spoken, WeChat, Email, ApprovalSystem };

inline constexpr OvertimeChannel kAllOvertimeChannels[] = {OvertimeChannel::Spoken, OvertimeChannel::WeChat,
                                                           OvertimeChannel::Email, OvertimeChannel::ApprovalSystem};

// "口头", "微信", "邮件", "审批系统"; empty for a value that is none of them.
std::string_view OvertimeChannelName(OvertimeChannel channel);
// "spoken", "wechat", "email", "approval_system": the JSON names.
std::string_view OvertimeChannelMachineName(OvertimeChannel channel);
// 1 to 4 as the book keeps them, and back.
int OvertimeChannelNumber(OvertimeChannel channel);
std::optional<OvertimeChannel> OvertimeChannelOfNumber(int number);

// The most GBK bytes of each text.
inline constexpr std::size_t kMaxArrangerBytes = 40;
inline constexpr std::size_t kMaxOvertimeWorkBytes = 512;

struct OvertimeNote {
    Date date;
    std::string arranger; // one line
    OvertimeChannel channel = OvertimeChannel::Spoken;
    std::string work; // may hold line breaks

    bool operator==(const OvertimeNote&) const = default;
};

using OvertimeNotes = std::map<Date, OvertimeNote>;

// The note with the blanks (spaces, tabs, line breaks, the ideographic
// space) at both ends of its texts taken off.
OvertimeNote TrimmedOvertimeNote(const OvertimeNote& note);
// Neither 安排人 nor 加班内容 once trimmed: no note.
bool IsBlankOvertimeNote(const OvertimeNote& note);
// Whether the book can keep the note as it is: a valid date the records can
// hold, a channel of the four, a 安排人 of one line, texts GBK can hold
// within their limits.
bool OvertimeNoteFits(const OvertimeNote& note);

// The notes of a month, in date order.
std::vector<OvertimeNote> OvertimeNotesOfMonth(const OvertimeNotes& notes, int year, int month);
// The notes of the dates from `first` to `last`, in date order.
std::vector<OvertimeNote> OvertimeNotesBetween(const OvertimeNotes& notes, Date first, Date last);

// "微信安排，安排人：张经理；内容：赶出口订单": the note in one text.
std::string OvertimeNoteText(const OvertimeNote& note);

// {"arranger": "张经理", "channel": "wechat", "work": "…"}: one note as a
// JSON object, without its date.
std::string OvertimeNoteJson(const OvertimeNote& note);
// The notes of a month as a JSON document of their own, for the files that
// go with a month's records:
// {"month": "2026-03", "overtime_notes": [{"date": "2026-03-09",
//  "arranger": …, "channel": …, "channel_name": "微信", "work": …}, …]}
std::string OvertimeNotesMonthJson(const OvertimeNotes& notes, int year, int month);

} // namespace qs::calendar
