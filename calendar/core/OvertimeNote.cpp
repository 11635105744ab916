/*
 * Turns overtime notes into the forms the program stores and shows: trimmed, checked against the
 * book's limits, picked out by date range and written as one text, one JSON object or a month's
 * JSON document. One table, kChannelNames, links each channel to its stored number, its Chinese
 * name and its JSON name, and every channel lookup in either direction scans that table. Notes
 * arrive in an OvertimeNotes map keyed by date, so every listing keeps date order.
 */
#include "calendar/core/OvertimeNote.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "store/Gbk.h"

namespace qs::calendar {
namespace {

// One row per channel; since all lookups scan kChannelNames, a new channel needs only a new row
// here.
struct ChannelNames {
    OvertimeChannel channel;
    int number;
    std::string_view name, machine;
};

constexpr ChannelNames kChannelNames[] = {
    {OvertimeChannel::Spoken, 1, "口头", "spoken"},
    {OvertimeChannel::WeChat, 2, "微信", "wechat"},
    {OvertimeChannel::Email, 3, "邮件", "email"},
    {OvertimeChannel::ApprovalSystem, 4, "审批系统", "approval_system"},
};

// Returns nullptr for an enum value that has no row, such as one cast from a stray int; the name
// functions then give empty text, the number 0, and OvertimeNoteFits refuses the note.
const ChannelNames* namesOf(OvertimeChannel channel) {
    for (const ChannelNames& names : kChannelNames)
        if (names.channel == channel) return &names;
    return nullptr;
}

// U+3000 is three bytes in UTF-8, so it is matched and removed as a whole string, never byte by
// byte.
constexpr std::string_view kIdeographicSpace = "\u3000";

std::string trimmed(std::string_view text) {
    for (;;) {
        if (text.starts_with(kIdeographicSpace)) {
            text.remove_prefix(kIdeographicSpace.size());
        } else if (text.ends_with(kIdeographicSpace)) {
            text.remove_suffix(kIdeographicSpace.size());
        } else if (!text.empty() && std::string_view(" \t\r\n\v\f").find(text.front()) != std::string_view::npos) {
            text.remove_prefix(1);
        } else if (!text.empty() && std::string_view(" \t\r\n\v\f").find(text.back()) != std::string_view::npos) {
            text.remove_suffix(1);
        } else {
            return std::string(text);
        }
    }
}

// A text fits only if GBK holds every character exactly and the converted length is within `most`;
// at two GBK bytes per Chinese character, 20 characters fill the 40 bytes of kMaxArrangerBytes.
bool fitsGbk(std::string_view text, std::size_t most) {
    const GbkResult gbk = Utf8ToGbk(text);
    return gbk.exact && gbk.text.size() <= most;
}

// dump(-1) gives compact output, and the replace handler puts U+FFFD in place of invalid UTF-8
// instead of throwing, so a malformed note still serializes.
std::string jsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// year_month_day_last finds the month's real last day, leap years included: February 2028 ends on
// the 29th.
Date lastOfMonth(int year, int month) {
    return Date{std::chrono::year_month_day_last{
        std::chrono::year{year}, std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}}}};
}

} // namespace

std::string_view OvertimeChannelName(OvertimeChannel channel) {
    const ChannelNames* names = namesOf(channel);
    return names ? names->name : std::string_view();
}

std::string_view OvertimeChannelMachineName(OvertimeChannel channel) {
    const ChannelNames* names = namesOf(channel);
    return names ? names->machine : std::string_view();
}

int OvertimeChannelNumber(OvertimeChannel channel) {
    const ChannelNames* names = namesOf(channel);
    return names ? names->number : 0;
}

// The inverse of OvertimeChannelNumber; any number outside the table gives nothing.
std::optional<OvertimeChannel> OvertimeChannelOfNumber(int number) {
    for (const ChannelNames& names : kChannelNames)
        if (names.number == number) return names.channel;
    return std::nullopt;
}

// Only the two texts are trimmed; date and channel are copied as they are.
OvertimeNote TrimmedOvertimeNote(const OvertimeNote& note) {
    return OvertimeNote{note.date, trimmed(note.arranger), note.channel, trimmed(note.work)};
}

// Trims copies only to test them; a note of nothing but blanks counts as no note.
bool IsBlankOvertimeNote(const OvertimeNote& note) {
    return trimmed(note.arranger).empty() && trimmed(note.work).empty();
}

// The `&&` chain checks date.ok() before InDateTimeRange sees the date. Only the arranger is
// refused for CR or LF; work may keep line breaks. The limits apply to the texts as given, so
// blanks count unless the note was trimmed first.
bool OvertimeNoteFits(const OvertimeNote& note) {
    return note.date.ok() && InDateTimeRange(note.date) && namesOf(note.channel) &&
           note.arranger.find_first_of("\r\n") == std::string::npos && fitsGbk(note.arranger, kMaxArrangerBytes) &&
           fitsGbk(note.work, kMaxOvertimeWorkBytes);
}

// lower_bound starts at the first note on or after `first`; if `first` is after `last` the loop
// never runs and the result is empty.
std::vector<OvertimeNote> OvertimeNotesBetween(const OvertimeNotes& notes, Date first, Date last) {
    std::vector<OvertimeNote> found;
    for (auto note = notes.lower_bound(first); note != notes.end() && note->first <= last; ++note)
        found.push_back(note->second);
    return found;
}

// An out-of-range month returns empty before MakeDate or lastOfMonth is handed an invalid month.
std::vector<OvertimeNote> OvertimeNotesOfMonth(const OvertimeNotes& notes, int year, int month) {
    if (month < 1 || month > 12) return {};
    return OvertimeNotesBetween(notes, MakeDate(year, month, 1), lastOfMonth(year, month));
}

// The channel name always leads and the other parts appear only when non-empty; e.g. an email note
// with work only gives "邮件安排；内容：…".
std::string OvertimeNoteText(const OvertimeNote& note) {
    std::string text = std::string(OvertimeChannelName(note.channel)) + "安排";
    if (!note.arranger.empty()) text += "，安排人：" + note.arranger;
    if (!note.work.empty()) text += "；内容：" + note.work;
    return text;
}

std::string OvertimeNoteJson(const OvertimeNote& note) {
    return "{\"arranger\": " + jsonString(note.arranger) +
           ", \"channel\": " + jsonString(std::string(OvertimeChannelMachineName(note.channel))) +
           ", \"work\": " + jsonString(note.work) + "}";
}

// ordered_json keeps keys in insertion order, so each entry reads date, arranger, channel,
// channel_name, work.
std::string OvertimeNotesMonthJson(const OvertimeNotes& notes, int year, int month) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const OvertimeNote& note : OvertimeNotesOfMonth(notes, year, month))
        list.push_back({{"date", IsoText(note.date)},
                        {"arranger", note.arranger},
                        {"channel", std::string(OvertimeChannelMachineName(note.channel))},
                        {"channel_name", std::string(OvertimeChannelName(note.channel))},
                        {"work", note.work}});
    char monthText[16];
    // The modulos keep year and month within four and two digits, so the text always fits the
    // 16-byte buffer; year 2026, month 3 gives "2026-03".
    std::snprintf(monthText, sizeof monthText, "%04d-%02d", year % 10000, month % 100);
    const nlohmann::ordered_json document{{"month", std::string(monthText)}, {"overtime_notes", std::move(list)}};
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace qs::calendar
