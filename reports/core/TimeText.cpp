#include "reports/core/TimeText.h"

#include <array>
#include <string>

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

enum class DayPart { None, Am, EarlyMorning, Noon, Pm, Evening, AmSuffix, PmSuffix };

struct PartWord {
    std::string_view word;
    DayPart part;
};

constexpr std::array<PartWord, 8> kPrefixes{{
    {"上午", DayPart::Am},
    {"早上", DayPart::Am},
    {"早晨", DayPart::Am},
    {"凌晨", DayPart::EarlyMorning},
    {"中午", DayPart::Noon},
    {"下午", DayPart::Pm},
    {"傍晚", DayPart::Pm},
    {"晚上", DayPart::Evening},
}};

constexpr std::array<PartWord, 4> kSuffixes{{
    {"a.m.", DayPart::AmSuffix},
    {"p.m.", DayPart::PmSuffix},
    {"am", DayPart::AmSuffix},
    {"pm", DayPart::PmSuffix},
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
        case DayPart::AmSuffix:
            return hour == 12 ? 0 : hour >= 1 && hour <= 11 ? hour : -1;
        case DayPart::PmSuffix:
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

    std::string_view body = text;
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
    if (clock.hour == 24 && part == DayPart::None) {
        if (clock.minute != 0 || clock.second != 0) return unreadable;
        hour = 0;
    } else {
        hour = hourOfDay(clock.hour, part);
        if (hour < 0) return unreadable;
    }
    return {TimeStatus::Read, hour * 3600 + clock.minute * 60 + clock.second};
}

} // namespace qs::reports
