#include "reports/core/TimeText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "store/Gbk.h"

namespace qs::reports {
namespace {

// Decodes one UTF-8 character at `i`, moving `i` past it; -1 for a broken
// sequence.
long nextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return -1;
    }
    long code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return code;
}

// Full-width digits, colon, full stop and letters become their plain forms,
// letters lower case, and every kind of space goes. Other characters stay as
// they are. False for a broken UTF-8 sequence.
bool normalise(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const long c = nextCodePoint(text, i);
        if (c < 0) return false;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000 || c == 0xA0) continue;
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (c >= 0xFF10 && c <= 0xFF19)
            out += static_cast<char>('0' + (c - 0xFF10));
        else if (c >= 0xFF21 && c <= 0xFF3A)
            out += static_cast<char>('a' + (c - 0xFF21));
        else if (c >= 0xFF41 && c <= 0xFF5A)
            out += static_cast<char>('a' + (c - 0xFF41));
        else if (c == 0xFF1A)
            out += ':';
        else if (c == 0xFF0E)
            out += '.';
        else
            out.append(text.substr(start, i - start));
    }
    return true;
}

// Chinese numerals in a normalised text become digits: 九 -> 9, 十二 -> 12,
// 十七 -> 17, 三十 -> 30, 二十四 -> 24, 零五 -> 05. False for a run of
// numerals that is no number a worker writes for a time ("一二", "十零").
bool numeralsToDigits(std::string& text) {
    struct Numeral {
        long code;
        int value; // 10 for 十
    };
    static constexpr std::array<Numeral, 13> kNumerals{{
        {0x3007, 0},
        {0x96F6, 0},
        {0x4E00, 1},
        {0x4E8C, 2},
        {0x4E24, 2},
        {0x4E09, 3},
        {0x56DB, 4},
        {0x4E94, 5},
        {0x516D, 6},
        {0x4E03, 7},
        {0x516B, 8},
        {0x4E5D, 9},
        {0x5341, 10},
    }}; // 〇 零 一 二 两 三 四 五 六 七 八 九 十
    const auto digitOf = [](long c) {
        for (const Numeral& numeral : kNumerals)
            if (numeral.code == c) return numeral.value;
        return -1;
    };
    bool any = false; // plain ASCII, as most times are typed, has no numerals to look up
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::all_of(text.begin(), text.end(), ascii)) return true;
    for (std::size_t i = 0; i < text.size() && !any;) any = digitOf(nextCodePoint(text, i)) >= 0;
    if (!any) return true; // the common case: nothing to convert, nothing allocated
    std::string out;
    std::vector<int> run;
    const auto flush = [&]() -> bool {
        if (run.empty()) return true;
        const std::size_t ten = std::find(run.begin(), run.end(), 10) - run.begin();
        std::string digits;
        if (ten == run.size()) {
            if (run.size() == 1)
                digits = std::to_string(run[0]);
            else if (run.size() == 2 && run[0] == 0 && run[1] > 0)
                digits = "0" + std::to_string(run[1]);
            else
                return false;
        } else {
            const bool before = ten == 1, after = run.size() == ten + 2;
            if (ten > 1 || run.size() > ten + 2) return false;
            if (before && (run[0] < 1 || run[0] > 9)) return false;
            if (after && (run[ten + 1] < 1 || run[ten + 1] > 9)) return false;
            digits = std::to_string((before ? run[0] : 1) * 10 + (after ? run[ten + 1] : 0));
        }
        out += digits;
        run.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const long c = nextCodePoint(text, i);
        const int digit = digitOf(c);
        if (digit >= 0) {
            run.push_back(digit);
            continue;
        }
        if (!flush()) return false;
        out.append(text, start, i - start);
    }
    if (!flush()) return false;
    text = std::move(out);
    return true;
}

enum class DayPart { None, Am, EarlyMorning, Noon, Pm, Evening, Night, LatinAm, LatinPm };

struct PartWord {
    std::string_view word;
    DayPart part;
};

// Longer words before the words they begin with (早上 before 早).
constexpr std::array<PartWord, 21> kPrefixes{{
    {"上午", DayPart::Am},           {"早上", DayPart::Am},      {"早晨", DayPart::Am},      {"早", DayPart::Am},
    {"凌晨", DayPart::EarlyMorning}, {"中午", DayPart::Noon},    {"下午", DayPart::Pm},      {"傍晚", DayPart::Pm},
    {"晚上", DayPart::Evening},      {"晚", DayPart::Evening},   {"夜里", DayPart::Night},   {"夜间", DayPart::Night},
    {"半夜", DayPart::Night},        {"深夜", DayPart::Night},   {"午夜", DayPart::Night},   {"通宵", DayPart::Night},
    {"夜", DayPart::Night},          {"a.m.", DayPart::LatinAm}, {"p.m.", DayPart::LatinPm}, {"am", DayPart::LatinAm},
    {"pm", DayPart::LatinPm},
}};

constexpr std::string_view kNextDay = "次日";

constexpr std::array<PartWord, 4> kSuffixes{{
    {"a.m.", DayPart::LatinAm},
    {"p.m.", DayPart::LatinPm},
    {"am", DayPart::LatinAm},
    {"pm", DayPart::LatinPm},
}};

// A cursor over the normalised body of a time text.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool atEnd() const { return pos_ == s_.size(); }
    bool take(std::string_view token) {
        if (s_.substr(pos_).starts_with(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    // Up to `most` digits; returns how many were read and their value.
    int digits(int most, int& value) {
        int count = 0;
        value = 0;
        while (pos_ < s_.size() && count < most && s_[pos_] >= '0' && s_[pos_] <= '9') {
            value = value * 10 + (s_[pos_] - '0');
            ++pos_;
            ++count;
        }
        return count;
    }
    bool digitFollows() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

struct Clock {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool bareHour = false; // a number with nothing after it
};

// The body without its part of the day: false when it is none of the forms.
bool readBody(std::string_view body, Clock& clock) {
    if (body.size() == 4 && body.find_first_not_of("0123456789") == std::string_view::npos) {
        clock.hour = (body[0] - '0') * 10 + (body[1] - '0');
        clock.minute = (body[2] - '0') * 10 + (body[3] - '0');
        return true;
    }
    Cursor at(body);
    const int hourDigits = at.digits(2, clock.hour);
    if (hourDigits == 0 || at.digitFollows()) return false;
    if (at.atEnd()) {
        clock.bareHour = true;
        return true;
    }
    if (at.take(":")) {
        if (at.digits(2, clock.minute) != 2) return false;
        if (at.take(":") && at.digits(2, clock.second) != 2) return false;
        return at.atEnd();
    }
    if (at.take(".")) return at.digits(2, clock.minute) == 2 && at.atEnd();
    const bool dian = at.take("点");
    if (!dian && !at.take("时")) return false;
    if (at.atEnd()) return true;
    if ((dian && at.take("钟")) || at.take("整")) return at.atEnd();
    if (at.take("半")) {
        clock.minute = 30;
        return at.atEnd();
    }
    const int minuteDigits = at.digits(2, clock.minute);
    if (minuteDigits == 0) return false;
    if (at.take("刻")) { // 一刻, 三刻: quarters
        if (minuteDigits != 1 || (clock.minute != 1 && clock.minute != 3)) return false;
        clock.minute *= 15;
        return at.atEnd();
    }
    const bool fen = at.take("分");
    if (!fen) return minuteDigits == 2 && at.atEnd();
    if (at.atEnd()) return true;
    return at.digits(2, clock.second) > 0 && at.take("秒") && at.atEnd();
}

// The hour on the 24-hour clock for an hour said with a part of the day;
// -1 when the two contradict or together could mean two times.
int hourOfDay(int hour, DayPart part) {
    switch (part) {
        case DayPart::None:
            return hour <= 23 ? hour : -1;
        case DayPart::LatinAm:
            return hour == 12 ? 0 : hour >= 1 && hour <= 11 ? hour : -1;
        case DayPart::LatinPm:
            return hour == 12 ? 12 : hour >= 1 && hour <= 11 ? hour + 12 : -1;
        case DayPart::Am:
            return hour <= 11 ? hour : -1; // 上午12点: noon or midnight?
        case DayPart::EarlyMorning:
            return hour == 12 ? 0 : hour <= 6 ? hour : -1;
        case DayPart::Noon:
            return hour == 11 || hour == 12     ? hour
                   : (hour == 1 || hour == 2)   ? hour + 12
                   : (hour == 13 || hour == 14) ? hour
                                                : -1;
        case DayPart::Pm:
            return hour == 12 ? 12 : hour >= 1 && hour <= 11 ? hour + 12 : hour >= 13 && hour <= 23 ? hour : -1;
        case DayPart::Evening:
            return hour == 12 || hour == 0    ? 0
                   : hour >= 5 && hour <= 11  ? hour + 12
                   : hour >= 17 && hour <= 23 ? hour
                                              : -1;
        case DayPart::Night:
            return hour == 12 || hour == 0    ? 0
                   : hour <= 6                ? hour
                   : hour >= 9 && hour <= 11  ? hour + 12
                   : hour >= 21 && hour <= 23 ? hour
                                              : -1;
    }
    return -1;
}

} // namespace

TimeReading ReadTimeText(std::string_view utf8) {
    const TimeReading unreadable{TimeStatus::Unreadable, 0};
    if (utf8.empty()) return {TimeStatus::Empty, 0};
    thread_local std::string text; // kept from call to call: no allocation per text
    if (!normalise(utf8, text)) return unreadable;
    if (text.empty()) return {TimeStatus::Empty, 0};

    if (!numeralsToDigits(text)) return unreadable;
    std::string_view body = text;
    const bool nextDay = body.starts_with(kNextDay);
    if (nextDay) body.remove_prefix(kNextDay.size());
    DayPart part = DayPart::None;
    for (const PartWord& prefix : kPrefixes) {
        if (body.starts_with(prefix.word)) {
            body.remove_prefix(prefix.word.size());
            part = prefix.part;
            break;
        }
    }
    for (const PartWord& suffix : kSuffixes) {
        if (body.ends_with(suffix.word)) {
            if (part != DayPart::None) return unreadable;
            body.remove_suffix(suffix.word.size());
            part = suffix.part;
            break;
        }
    }

    Clock clock;
    if (!readBody(body, clock)) return unreadable;
    if (clock.bareHour && part == DayPart::None) return unreadable;
    if (clock.minute > 59 || clock.second > 59) return unreadable;
    int hour = 0;
    // 24:00 is the midnight that ends the day: 0:00 of the next day. Said
    // after 次日 it would be the end of the day after, which no span reaches.
    const bool endOfDay = clock.hour == 24 && part == DayPart::None;
    if (endOfDay) {
        if (clock.minute != 0 || clock.second != 0 || nextDay) return unreadable;
        hour = 0;
    } else {
        hour = hourOfDay(clock.hour, part);
        if (hour < 0) return unreadable;
    }
    TimeWord word = TimeWord::Other;
    const bool eitherHalf = part == DayPart::None && !nextDay && clock.hour >= 1 && clock.hour <= 12;
    if (nextDay || endOfDay)
        word = TimeWord::NextDay;
    else if (part == DayPart::None)
        word = TimeWord::Plain;
    else if (part == DayPart::Am || part == DayPart::LatinAm)
        word = TimeWord::Morning;
    else if (part == DayPart::EarlyMorning || ((part == DayPart::Night || part == DayPart::Evening) && hour < 12))
        word = TimeWord::Night;
    return {TimeStatus::Read, hour * 3600 + clock.minute * 60 + clock.second, word, eitherHalf};
}

FittedTime FitTimeText(std::string_view utf8, int maxGbkBytes) {
    const auto width = [](std::string_view text) { return static_cast<int>(Utf8ToGbk(text).text.size()); };
    if (width(utf8) <= maxGbkBytes) return {TimeFit::Fits, std::string(utf8)};
    const TimeReading read = ReadTimeText(utf8);
    if (read.status == TimeStatus::Empty) return {TimeFit::Shortened, {}};
    if (read.status != TimeStatus::Read) return {TimeFit::Refused, {}};
    const int hour = read.seconds / 3600, minute = read.seconds / 60 % 60, second = read.seconds % 60;
    // The word the short form keeps: 次日 always, the night after midnight,
    // the morning, and the half of the day of an hour from 1 to 12. Without
    // it the short form could end a span elsewhere ("上午十一点半" as "11:30"
    // could be 23:30, "次日下午3点" as "15:00" the same day).
    const char* word = read.word == TimeWord::NextDay                            ? "次日"
                       : read.word == TimeWord::Night                            ? "凌晨"
                       : read.word == TimeWord::Morning                          ? "上午"
                       : read.word == TimeWord::Other && hour >= 1 && hour <= 12 ? "中午"
                                                                                 : "";
    char text[32];
    if (*word == '\0') {
        if (second != 0)
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
        else
            std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    } else if (second != 0) {
        std::snprintf(text, sizeof text, "%s%d:%02d:%02d", word, hour, minute, second);
    } else {
        std::snprintf(text, sizeof text, "%s%d:%02d", word, hour, minute);
        if (width(text) > maxGbkBytes) std::snprintf(text, sizeof text, "%s%02d%02d", word, hour, minute);
    }
    if (width(text) > maxGbkBytes) return {TimeFit::Refused, {}};
    return {TimeFit::Shortened, text};
}

} // namespace qs::reports
