/*
 * Stores a holiday arrangement as a map from day number to an entry holding its kind, an in-lieu
 * flag and an index into a shared list of break names. It also keeps a per-year count of days off,
 * which decides the years the arrangement covers. Put is the only writer and keeps the count and
 * the name list in step, while Find reads entries and fills in unlisted weekend days that lie
 * inside a break. Two parsers, one for the compact line text and one for the chinese-days JSON,
 * build an Arrangement through the Add methods and both end in ArrangementProblem. ArrangementText
 * writes the compact text back.
 */
#include "calendar/core/Arrangement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace qs::calendar {

// Each distinct name is stored once. The first new name gets index 0, the next 1, and a repeated
// name returns its existing index.
std::uint32_t Arrangement::NameIndex(std::string_view name) {
    const auto [found, added] = nameIndex_.try_emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
    if (added) names_.push_back(found->first);
    return found->second;
}

void Arrangement::Put(Date date, ArrangedAs as, bool inLieu, std::string_view name) {
    const int year = YearOf(date);
    const auto [entry, added] = days_.try_emplace(DayNumber(date), Entry{as, inLieu, 0});
    // When a day off is replaced, its year's count drops first. A year whose count reaches zero is
    // erased, so Covers and Years see only years that still hold days off.
    if (!added && entry->second.as == ArrangedAs::DayOff && --daysOff_[year] == 0) daysOff_.erase(year);
    // try_emplace stored a placeholder name index of 0; the real index is interned here.
    entry->second = Entry{as, inLieu, NameIndex(name)};
    if (as == ArrangedAs::DayOff) ++daysOff_[year];
}

void Arrangement::AddDayOff(Date date, std::string_view breakName) {
    const Entry* entry = Listed(DayNumber(date));
    // Adding a day off again keeps an existing in-lieu mark, so an in-lieu day stays marked
    // whichever source lists it again as a plain day off. A former workday becomes a plain day
    // off.
    Put(date, ArrangedAs::DayOff, entry != nullptr && entry->as == ArrangedAs::DayOff && entry->inLieu, breakName);
}

void Arrangement::AddWorkday(Date date, std::string_view breakName) {
    Put(date, ArrangedAs::Workday, false, breakName);
}

void Arrangement::AddInLieu(Date date, std::string_view breakName) { Put(date, ArrangedAs::DayOff, true, breakName); }

const Arrangement::Entry* Arrangement::Listed(int dayNumber) const {
    const auto found = days_.find(dayNumber);
    return found == days_.end() ? nullptr : &found->second;
}

ArrangedDay Arrangement::Find(Date date) const {
    const int dayNumber = DayNumber(date);
    // Listed dates come back with listed set to true and a name viewing the string stored in
    // names_.
    if (const Entry* entry = Listed(dayNumber)) return {entry->as, entry->inLieu, true, names_[entry->name]};
    if (!IsWeekend(date)) return {};
    // A weekend day left out between two days off of a break: look across the
    // weekend (at most one other day) for a day off on either side.
    auto dayOffBeside = [&](int step) -> const Entry* {
        // Walks across consecutive weekend days and stops at the first listed day, returning it
        // only when it is a day off, or at the first unlisted weekday. Example: an unlisted
        // Saturday with Friday off, Sunday unlisted and Monday off finds Friday behind it and
        // Monday ahead of it.
        for (int day = dayNumber + step;; day += step) {
            const Entry* entry = Listed(day);
            if (entry != nullptr) return entry->as == ArrangedAs::DayOff ? entry : nullptr;
            if (!IsWeekend(DateOfDayNumber(day))) return nullptr;
        }
    };
    const Entry* before = dayOffBeside(-1);
    // The forward search runs only when a day off was found behind the date.
    const Entry* after = before != nullptr ? dayOffBeside(+1) : nullptr;
    if (before == nullptr || after == nullptr) return {};
    // A filled-in day is a plain day off, not listed, and it takes the break name of the day off
    // before it.
    return {ArrangedAs::DayOff, false, false, names_[before->name]};
}

std::vector<int> Arrangement::Years() const {
    std::vector<int> years;
    // daysOff_ is an ordered map, so the years come out ascending.
    for (const auto& year : daysOff_) years.push_back(year.first);
    return years;
}

std::vector<Date> Arrangement::ListedDates() const {
    std::vector<int> numbers;
    numbers.reserve(days_.size());
    for (const auto& day : days_) numbers.push_back(day.first);
    // days_ is unordered, so the day numbers are sorted before they are turned into dates.
    std::sort(numbers.begin(), numbers.end());
    std::vector<Date> dates;
    dates.reserve(numbers.size());
    for (int number : numbers) dates.push_back(DateOfDayNumber(number));
    return dates;
}

void Arrangement::Replace(const Arrangement& newer) {
    // Every day of each year that newer covers is dropped, workdays included, while other years
    // stay. A year in which newer has only workdays is not covered, so the old entries of that
    // year remain and newer's workdays are laid over them.
    std::erase_if(days_, [&](const auto& day) { return newer.Covers(YearOf(DateOfDayNumber(day.first))); });
    // The counts of the covered years are cleared so that the Put calls below rebuild them from
    // newer's days alone.
    for (int year : newer.Years()) daysOff_.erase(year);
    for (const Date& date : newer.ListedDates()) {
        const Entry& entry = *newer.Listed(DayNumber(date));
        Put(date, entry.as, entry.inLieu, newer.names_[entry.name]);
    }
    // Sources are joined with "; " when both are present.
    if (!newer.source.empty()) source = source.empty() ? newer.source : source + "; " + newer.source;
}

namespace {

ArrangementParse Refused(int line, std::string problem) {
    return ArrangementParse{std::nullopt, line, std::move(problem)};
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits on spaces, tabs and carriage returns, skipping runs of them, so " 2024  春节\toff" gives
// three words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSpace(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsSpace(line[at])) ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        std::uint32_t code = lead;
        // Bytes C0 and C1 and F5 to FF are refused by the final branch, as are continuation bytes
        // 80 to BF appearing as a lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else if (lead >= 0x80) {
            return false;
        }
        // Refuses a sequence cut short by the end of the text.
        if (length > text.size() - at) return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0u) != 0x80u) return false;
            // Appends the six payload bits of each continuation byte.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Refuses overlong three-byte forms and surrogates: ED A0 80 decodes to 0xD800 and is
        // refused. Overlong two-byte forms were already excluded by the C2 lower bound.
        if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
        if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return false;
        at += length;
    }
    return true;
}

bool IsArrangementYear(int year) { return year >= kFirstArrangementYear && year <= kLastArrangementYear; }

// The source as its one line holds it, and back. Spaces at either end are
// escaped too, so that the line's own blanks can be trimmed.
std::string EscapedSource(std::string_view source) {
    std::string line;
    for (std::size_t at = 0; at < source.size(); ++at) {
        const char c = source[at];
        const auto byte = static_cast<unsigned char>(c);
        // The first and the last byte count as ends, so a one-character source is both.
        const bool end = at == 0 || at + 1 == source.size();
        if (c == '\\') {
            line += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f || (c == ' ' && end)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += c;
        }
    }
    return line;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UnescapedSource(std::string_view line) {
    std::string source;
    for (std::size_t at = 0; at < line.size(); ++at) {
        // A doubled backslash is checked before \x, so the text \\x41 reads as a backslash
        // followed by x41.
        if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '\\') {
            source += '\\';
            ++at;
        } else if (line[at] == '\\' && at + 3 < line.size() && line[at + 1] == 'x' && HexDigit(line[at + 2]) >= 0 &&
                   HexDigit(line[at + 3]) >= 0) {
            source += static_cast<char>(HexDigit(line[at + 2]) * 16 + HexDigit(line[at + 3]));
            at += 3;
        } else {
            source += line[at];
        }
    }
    return source;
}

// What the JSON parser would build, bounded before it builds it: arrays and
// objects nested deeper than kMaxJsonNesting, or more values than
// kMaxJsonValues (counted by the commas and brackets that part them), are
// refused. Brackets and commas inside strings do not count.
std::optional<std::string> JsonShapeProblem(std::string_view json) {
    // Each opening bracket and each comma outside a string counts as one value, so [1,2,3] counts
    // 3.
    int depth = 0;
    std::size_t values = 0;
    bool inString = false;
    for (std::size_t at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) return "JSON 文件的层次过深，无法读取";
            ++values;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',') {
            ++values;
        }
        // Checked after every character, so the text is refused as soon as the count passes the
        // limit.
        if (values > kMaxJsonValues) return "JSON 文件的条目过多，不是节假日安排文件";
    }
    return std::nullopt;
}

std::optional<int> Digits(std::string_view text) {
    // At most four digits, so the value stays within 9999 and cannot overflow. Signs are refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Date> MonthDay(int year, std::string_view text) {
    // Exactly MMDD. A month over 12 or a day past the month's end, such as 0230, fails date.ok().
    if (text.size() != 4) return std::nullopt;
    const auto month = Digits(text.substr(0, 2)), day = Digits(text.substr(2, 2));
    // A month or day of zero is refused before MakeDate is called.
    if (!month || !day || *month < 1 || *day < 1) return std::nullopt;
    const Date date = MakeDate(year, *month, *day);
    return date.ok() ? std::optional<Date>(date) : std::nullopt;
}

std::string MonthDayText(Date date) {
    char text[8];
    // Zero-padded, so MonthDay reads the text back to the same date.
    std::snprintf(text, sizeof text, "%02u%02u", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

bool IsSoundBreakName(std::string_view name) {
    // The size is in bytes. A leading '#' would read as a comment in the compact text, and a space
    // would split the name into two words.
    if (name.empty() || name.size() > kMaxBreakNameBytes || name.front() == '#') return false;
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    return plain && IsUtf8(name);
}

std::optional<std::string> ArrangementProblem(const Arrangement& arrangement) {
    // Only listed dates are checked, because filled-in weekend days take their names from listed
    // ones.
    for (const Date& date : arrangement.ListedDates()) {
        if (!IsArrangementYear(YearOf(date)))
            return "日期 " + IsoText(date) + " 不在 " + std::to_string(kFirstArrangementYear) + " 至 " +
                   std::to_string(kLastArrangementYear) + " 年之间";
        if (!IsSoundBreakName(arrangement.Find(date).breakName)) return "假期名称不对：" + IsoText(date);
    }
    return std::nullopt;
}

namespace {

// The parse of a whole text, once the one check has passed it.
ArrangementParse Checked(Arrangement arrangement) {
    if (std::optional<std::string> problem = ArrangementProblem(arrangement)) return Refused(0, std::move(*problem));
    return ArrangementParse{std::move(arrangement), 0, {}};
}

} // namespace

ArrangementParse ParseArrangementText(std::string_view text) {
    // The size is checked before any line is split.
    if (text.size() > kMaxArrangementBytes) return Refused(0, std::string(kTooLargeProblem));
    Arrangement arrangement;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A final line without a newline ends at the text's end. Setting at to end + 1 then passes
        // the size and stops the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = Words(line);
        // Blank lines and lines whose first word starts with '#' are skipped but still counted, so
        // reported line numbers match the file.
        if (words.empty() || words[0].front() == '#') continue;
        if (words[0] == "source") {
            // The rest is cut from the raw line, not the words, so spaces inside the source
            // survive. Only the blanks at either end are trimmed, which is why the escaping
            // protects edge spaces.
            const std::size_t start = line.find("source") + 6;
            std::string_view rest = line.substr(start);
            while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
            while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
            // A later source line replaces an earlier one.
            arrangement.source = UnescapedSource(rest);
            continue;
        }
        const std::optional<int> year = Digits(words[0]);
        // Exactly four digits are required, so "024" is refused even though Digits would accept
        // it.
        if (!year || words[0].size() != 4 || !IsArrangementYear(*year)) return Refused(lineNumber, "年份不对");
        if (words.size() < 4) return Refused(lineNumber, "缺少假期名称或日期");
        if (!IsSoundBreakName(words[1])) return Refused(lineNumber, "假期名称不对");
        // A keyword applies to every date after it until the next keyword, as in "2024 春节 off
        // 0210-0217 work 0204 0218".
        enum { None, Off, Work, Lieu } kind = None;
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string_view word = words[i];
            if (word == "off" || word == "work" || word == "lieu") {
                kind = word == "off" ? Off : word == "work" ? Work : Lieu;
                continue;
            }
            if (kind == None) return Refused(lineNumber, "日期前缺少 off、work 或 lieu");
            const std::size_t dash = word.find('-');
            // Without a dash, the first and last dates are the same. "0210-0217" covers eight
            // days.
            const std::optional<Date> first = MonthDay(*year, word.substr(0, dash));
            const std::optional<Date> last =
                dash == std::string_view::npos ? first : MonthDay(*year, word.substr(dash + 1));
            // A reversed range such as 0217-0210 is refused.
            if (!first || !last || DayNumber(*last) < DayNumber(*first)) return Refused(lineNumber, "日期不对");
            for (int day = DayNumber(*first); day <= DayNumber(*last); ++day) {
                const Date date = DateOfDayNumber(day);
                const ArrangedDay before = arrangement.Find(date);
                const bool listed = before.listed;
                if (kind == Work) {
                    // Only dates already listed can conflict. A weekend day merely filled in
                    // between days off can still be made a workday.
                    if (listed && before.as == ArrangedAs::DayOff) return Refused(lineNumber, "同一天既放假又上班");
                    arrangement.AddWorkday(date, words[1]);
                } else {
                    if (listed && before.as == ArrangedAs::Workday) return Refused(lineNumber, "同一天既放假又上班");
                    // lieu on a date already listed as a day off only sets the in-lieu mark,
                    // taking this line's name.
                    if (kind == Off)
                        arrangement.AddDayOff(date, words[1]);
                    else
                        arrangement.AddInLieu(date, words[1]);
                }
            }
        }
    }
    // Even a text that parsed line by line still goes through the shared check.
    return Checked(std::move(arrangement));
}

std::string ArrangementText(const Arrangement& arrangement) {
    struct Line {
        int year;
        std::string name;
        std::vector<Date> off, work, lieu;
    };
    // One line per year and break, in the order of their first dates.
    std::vector<Line> lines;
    // The key's name views the string in the arrangement's names_, which outlives this function.
    std::map<std::pair<int, std::string_view>, std::size_t> lineOf;
    for (const Date& date : arrangement.ListedDates()) {
        const ArrangedDay day = arrangement.Find(date);
        // Lines are keyed by year and break name, so a break crossing New Year gives one line for
        // each year.
        const auto [at, added] = lineOf.try_emplace({YearOf(date), day.breakName}, lines.size());
        if (added) lines.push_back({YearOf(date), std::string(day.breakName), {}, {}, {}});
        Line* line = &lines[at->second];
        if (day.as == ArrangedAs::Workday) {
            line->work.push_back(date);
        } else {
            line->off.push_back(date);
            // In-lieu days are written under both off and lieu. Read back, lieu follows off on the
            // line, so AddInLieu sets the mark on a day that is already off.
            if (day.inLieu) line->lieu.push_back(date);
        }
    }
    auto runs = [](const std::vector<Date>& dates) {
        std::string out;
        for (std::size_t i = 0; i < dates.size();) {
            std::size_t j = i;
            while (j + 1 < dates.size() && DayNumber(dates[j + 1]) == DayNumber(dates[j]) + 1) ++j;
            out += ' ' + MonthDayText(dates[i]);
            if (j > i) out += '-' + MonthDayText(dates[j]);
            i = j + 1;
        }
        return out;
    };
    std::string text;
    // Escaping keeps the source on one line whatever bytes it holds.
    if (!arrangement.source.empty()) text += "source " + EscapedSource(arrangement.source) + "\n";
    for (const Line& line : lines) {
        text += std::to_string(line.year) + ' ' + line.name;
        if (!line.off.empty()) text += " off" + runs(line.off);
        if (!line.work.empty()) text += " work" + runs(line.work);
        if (!line.lieu.empty()) text += " lieu" + runs(line.lieu);
        text += '\n';
    }
    return text;
}

ArrangementParse ParseChineseDaysJson(std::string_view json, std::string_view source) {
    if (json.size() > kMaxArrangementBytes) return Refused(0, std::string(kTooLargeProblem));
    // The parser builds all it reads before it could be refused.
    if (std::optional<std::string> problem = JsonShapeProblem(json)) return Refused(0, std::move(*problem));
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return Refused(0, "不是节假日安排的 JSON 文件");
    Arrangement arrangement;
    arrangement.source = std::string(source);
    // Days off first, so that days in lieu keep their mark and a workday that
    // is also a day off is found.
    for (const char* table : {"holidays", "inLieuDays", "workdays"}) {
        const auto found = document.find(table);
        // All three tables must be present as objects, even when empty.
        if (found == document.end() || !found->is_object()) return Refused(0, std::string("缺少 ") + table);
        for (const auto& [key, value] : found->items()) {
            const std::optional<Date> date = DateFromIsoText(key);
            // Only the first 40 bytes of a bad key are quoted in the message.
            if (!date) return Refused(0, "日期不对：" + key.substr(0, 40));
            if (!value.is_string()) return Refused(0, "缺少假期名称：" + key);
            const std::string& text = value.get_ref<const std::string&>();
            const std::size_t comma = text.find(',');
            // The name is the second comma-separated field: "New Year's Day,元旦,1" gives "元旦". A
            // value without a comma is used whole.
            std::string_view name =
                comma == std::string::npos ? std::string_view(text) : std::string_view(text).substr(comma + 1);
            name = name.substr(0, name.find(','));
            if (!IsSoundBreakName(name)) return Refused(0, "假期名称不对：" + key);
            const ArrangedDay before = arrangement.Find(*date);
            if (std::string_view(table) == "workdays") {
                // Workdays are read last, so every day off and in-lieu day is already present, and
                // any listed date conflicts.
                if (before.listed) return Refused(0, "同一天既放假又上班：" + key);
                arrangement.AddWorkday(*date, name);
            } else if (std::string_view(table) == "inLieuDays") {
                // An in-lieu day already listed as a holiday keeps that holiday's break name.
                // Otherwise it takes its own.
                arrangement.AddInLieu(*date, before.listed ? before.breakName : name);
            } else {
                arrangement.AddDayOff(*date, name);
            }
        }
    }
    // The JSON result ends in the same ArrangementProblem check as the compact text.
    return Checked(std::move(arrangement));
}

} // namespace qs::calendar
