/*
 * Encodes and decodes history entries. Each entry is a head line of space-separated words (magic,
 * number, change, action letter, identity, source letter, target, previous hash and two digests)
 * followed by a compact JSON body. EncodeEntry writes the body by hand with its keys in byte
 * order, in the form the JSON library's compact dump gives. DecodeEntry reads the head with
 * ReadHeadLine and the body with parseBody, which can keep a large compact "sync" object as raw
 * text. HashOf hashes an entry's stored bytes. Further helpers convert GBK field values to UTF-8
 * texts and back, digest values, list changed fields and format local moments with their UTC
 * offset.
 */
#include "history/core/Entry.h"

#include <time.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "history/core/EntryJson.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "store/Utf8.h"
#include "crypto/Sha256.h"

namespace qs::history {
namespace {

using nlohmann::json;

// The first word of every head line; ReadHeadLine refuses any line that starts with something
// else.
constexpr std::string_view kMagic = "qsh1";

// Links each source kind to its name in the JSON body and to its one-letter code in the head line;
// lookups either way scan kSources.
struct Named {
    SourceKind kind;
    const char* name;
    char letter; // in the head line
};
constexpr Named kSources[] = {
    {SourceKind::Typed, "录入", 'T'},    {SourceKind::Punched, "打卡", 'P'},  {SourceKind::Backdated, "补录", 'B'},
    {SourceKind::Imported, "导入", 'I'}, {SourceKind::Restored, "恢复", 'R'}, {SourceKind::Undone, "撤销", 'U'},
    {SourceKind::Redone, "重做", 'D'},   {SourceKind::Opening, "起始", 'O'},  {SourceKind::Synced, "同步", 'Y'},
};

std::optional<SourceKind> kindNamed(const std::string& name) {
    for (const Named& named : kSources)
        if (name == named.name) return named.kind;
    return std::nullopt;
}

// A kind missing from the table is written as 'T'.
char sourceLetter(SourceKind kind) {
    for (const Named& named : kSources)
        if (named.kind == kind) return named.letter;
    return 'T';
}

// Only a one-character word can match; anything longer or empty gives none.
std::optional<SourceKind> sourceOfLetter(std::string_view letter) {
    for (const Named& named : kSources)
        if (letter.size() == 1 && letter[0] == named.letter) return named.kind;
    return std::nullopt;
}

struct NamedSurface {
    Surface surface;
    const char* name;
};
// Surface::None has the empty name; sourceFrom skips an empty "via", so an empty name never maps
// back to None by lookup.
constexpr NamedSurface kSurfaces[] = {
    {Surface::None, ""},         {Surface::Window, "窗口"},        {Surface::Tray, "托盘"},
    {Surface::Reminder, "提醒"}, {Surface::CommandLine, "命令行"}, {Surface::HandOver, "转交"},
};

// Note and any unlisted value give 'N'; actionOf is the inverse over the same five letters.
char actionLetter(Action action) {
    switch (action) {
        case Action::Start:
            return 'S';
        case Action::Add:
            return 'A';
        case Action::Modify:
            return 'M';
        case Action::Remove:
            return 'D';
        case Action::Note:
            break;
    }
    return 'N';
}

std::optional<Action> actionOf(std::string_view letter) {
    if (letter.size() != 1) return std::nullopt;
    switch (letter[0]) {
        case 'S':
            return Action::Start;
        case 'A':
            return Action::Add;
        case 'M':
            return Action::Modify;
        case 'D':
            return Action::Remove;
        case 'N':
            return Action::Note;
    }
    return std::nullopt;
}

// Splits off the text before the first space and consumes that space: "ab cd" gives "ab" and
// leaves "cd". With no space the whole rest is the word and `text` ends empty. Two spaces in a row
// give an empty word.
std::string_view takeWord(std::string_view& text) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return word;
}

// The whole word must parse; an empty word, trailing characters or an overflow of int64 all fail.
bool readInteger(std::string_view word, std::int64_t& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && !word.empty();
}

// Every entry read checks three of these, so the digits are checked all
// at once rather than one branch each.
bool isDigest(std::string_view word) {
    // Accepts 64 lowercase hex digits, or "-" alone for a missing digest. For each byte, `c - '0'`
    // as unsigned char exceeds 9 for a non-digit and `c - 'a'` exceeds 5 for anything outside a–f;
    // a byte is bad only when both hold. The results are OR-ed into `bad`, so the loop never
    // branches on content.
    if (word.size() != 64) return word == "-";
    const auto* digits = reinterpret_cast<const unsigned char*>(word.data());
    unsigned bad = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        const unsigned char c = digits[i];
        bad |= static_cast<unsigned>(static_cast<unsigned char>(c - '0') > 9) &
               static_cast<unsigned>(static_cast<unsigned char>(c - 'a') > 5);
    }
    return bad == 0;
}

// A non-array gives no texts; any element that is not a pair of two strings is dropped silently.
RecordTexts textsFrom(const json& array) {
    RecordTexts texts;
    if (!array.is_array()) return texts;
    for (const json& pair : array)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            texts.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    return texts;
}

// A missing key or a non-string value gives the empty string.
std::string stringAt(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only "kind" is required, and it must name a known kind, or the whole entry is refused. Every
// other key is optional and keeps its default when absent or of the wrong type.
std::optional<Source> sourceFrom(const json& object) {
    if (!object.is_object()) return std::nullopt;
    Source source;
    const std::optional<SourceKind> kind = kindNamed(stringAt(object, "kind"));
    if (!kind) return std::nullopt;
    source.kind = *kind;
    const std::string via = stringAt(object, "via");
    for (const NamedSurface& named : kSurfaces)
        if (!via.empty() && via == named.name) source.surface = named.surface;
    source.forgottenClockOut = object.value("forgotten_clock_out", false);
    // Restored sources keep their file under "backup" and all others under "file", matching
    // appendSource.
    source.fileName = stringAt(object, source.kind == SourceKind::Restored ? "backup" : "file");
    source.fileSha256 = stringAt(object, "sha256");
    source.stamp = stringAt(object, "stamp");
    source.replacedHead = stringAt(object, "replaced_head");
    const auto change = object.find("change");
    if (change != object.end() && change->is_number_integer()) source.target = change->get<std::int64_t>();
    const auto restores = object.find("restores");
    if (restores != object.end() && restores->is_number_integer()) source.restores = restores->get<std::int64_t>();
    source.machine = stringAt(object, "machine");
    if (const std::optional<SourceKind> origin = kindNamed(stringAt(object, "origin"))) source.origin = *origin;
    source.originMoment = stringAt(object, "origin_at");
    if (const auto sync = object.find("sync"); sync != object.end() && sync->is_object())
        source.sync = sync->dump(-1, ' ', false, json::error_handler_t::replace);
    return source;
}

// `n % 100` keeps the result at two digits plus its terminator: 7 gives "07".
std::string twoDigits(int n) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

// A moment at midnight is written as its date alone; 09:05:00 on that day adds " 09:05:00".
std::string dateTimeText(DateTime value) {
    const DateTimeParts parts = PartsOf(LimitDateTime(value));
    std::string text = IsoText(value);
    if (parts.hour || parts.minute || parts.second)
        text += " " + twoDigits(parts.hour) + ":" + twoDigits(parts.minute) + ":" + twoDigits(parts.second);
    return text;
}

// The first kIsoDateSize characters are the date. Text of exactly that length is the date alone;
// otherwise it must go on as " hh:mm:ss". Anything after the seconds fills `end`, so sscanf
// returns 4 and the text is refused.
std::optional<DateTime> dateTimeFrom(std::string_view text) {
    const std::optional<DateTime> day = DateTimeFromIsoText(text.substr(0, kIsoDateSize));
    if (!day) return std::nullopt;
    if (text.size() == kIsoDateSize) return day;
    int hour = 0, minute = 0, second = 0;
    const std::string rest(text.substr(kIsoDateSize));
    char end = 0;
    if (std::sscanf(rest.c_str(), " %2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) return std::nullopt;
    const DateTimeParts parts = PartsOf(*day);
    return MakeDateTime(parts.year, parts.month, parts.day, hour, minute, second);
}

// Writing an entry's JSON as the JSON library writes it compactly (keys in
// order, no spaces, UTF-8 kept and ill-formed bytes replaced), without
// building the document first.

std::string& operator<<(std::string& out, char c) {
    // Returns the string so appends can chain, as in `appendString(out, field) << ','`.
    out += c;
    return out;
}

// 24 characters hold any 64-bit integer with its sign, which needs at most 20.
template <typename Integer>
std::string& appendInteger(std::string& out, Integer value) {
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
    return out;
}

// The bytes a JSON string holds as they are: printable ASCII but the quote
// and the backslash. Most texts are nothing else, and are copied whole.
constexpr std::array<bool, 256> kPlain = [] {
    // Bytes 0x20 through 0x7F other than the quote and the backslash.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

bool allPlain(std::string_view text) {
    for (const char c : text)
        if (!kPlain[static_cast<unsigned char>(c)]) return false;
    return true;
}

// Three paths. Text of only plain bytes is quoted as it stands. Text that is not valid UTF-8 goes
// to the JSON library, which replaces ill-formed bytes. Otherwise bytes are escaped by hand and
// multibyte UTF-8 is kept as it is.
std::string& appendString(std::string& out, std::string_view text) {
    if (allPlain(text)) {
        out += '"';
        out += text;
        out += '"';
        return out;
    }
    if (!IsUtf8(text)) {
        out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
        return out;
    }
    out += '"';
    std::size_t plain = 0; // where the run of bytes kept as they are began
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Flushes the run of kept bytes before the byte being escaped.
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            }
        }
    }
    out.append(text.substr(plain));
    out += '"';
    return out;
}

// An object written key by key; the keys must come in order.
class ObjectWriter {
public:
    // Writes '{' at once; `key` puts a comma before every key but the first. The caller must call
    // close, and nothing here checks key order.
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

// An array of [field, value] pairs, the shape textsFrom reads back.
void appendTexts(std::string& out, const RecordTexts& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        out += '[';
        appendString(out, texts[i].field) << ',';
        appendString(out, texts[i].value) << ']';
    }
    out += ']';
}

// Whether `text` is a JSON object exactly as the library writes it compactly:
// keys in strictly rising order, no spaces, strings without escapes,
// integers of up to 18 digits. Text that is not (or that this check cannot
// tell) is read and written again.
class CompactObject {
public:
    // Stricter than JSON: no whitespace, escapes, fractions or exponents. Text outside that form
    // is refused here, and the caller then parses it and writes it again.
    static bool is(std::string_view text) {
        CompactObject check(text);
        return !text.empty() && text[0] == '{' && check.value(0) && check.at_ == text.size();
    }

private:
    explicit CompactObject(std::string_view text) : text_(text) {}

    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // Nesting deeper than 64 is refused, which bounds the recursion.
    bool value(int depth) {
        if (at_ >= text_.size() || depth > 64) return false;
        switch (text_[at_]) {
            case '{':
                return object(depth);
            case '[':
                return array(depth);
            case '"': {
                std::string_view ignored;
                return string(ignored);
            }
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number();
        }
    }

    bool word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Control bytes and backslashes refuse the string. A byte of 0x80 or more marks it non-ASCII,
    // and only then is the content checked once as UTF-8.
    bool string(std::string_view& content) {
        if (!take('"')) return false;
        const std::size_t start = at_;
        bool ascii = true;
        for (; at_ < text_.size(); ++at_) {
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (kPlain[c]) continue;
            if (c == '"') break;
            if (c < 0x20 || c == '\\') return false;
            ascii = false;
        }
        content = text_.substr(start, at_ - start);
        return take('"') && (ascii || IsUtf8(content));
    }

    // At most 18 digits keeps the value within a 64-bit integer. A leading zero is refused unless
    // it is a lone "0": "007" and "-0" fail, while "0" and "-12" pass.
    bool number() {
        const bool negative = take('-');
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        const std::size_t digits = at_ - start;
        if (digits == 0 || digits > 18) return false;
        if (text_[start] == '0' && (digits > 1 || negative)) return false;
        return true;
    }

    // Each key must sort strictly after the one before by bytes, which also refuses duplicates: in
    // {"a":1,"a":2}, "a" < "a" is false.
    bool object(int depth) {
        take('{');
        if (take('}')) return true;
        std::string_view previous;
        for (bool first = true;; first = false) {
            std::string_view name;
            if (!string(name) || (!first && !(previous < name)) || !take(':') || !value(depth + 1)) return false;
            previous = name;
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    bool array(int depth) {
        take('[');
        if (take(']')) return true;
        for (;;) {
            if (!value(depth + 1)) return false;
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Walks a JSON text's structure without reading its values: where a value
// lies, for reading a large one apart. It checks only the nesting; what it
// finds is parsed or checked afterwards.
class JsonWalk {
public:
    // Unlike CompactObject, it allows whitespace. Any non-string scalar is accepted as any run of
    // characters up to a delimiter.
    explicit JsonWalk(std::string_view text) : text_(text) {}

    std::size_t at() {
        space();
        return at_;
    }
    bool ended() { return at() == text_.size(); }

    bool take(char c) {
        space();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // A key as written; one with an escape is refused, so that keys
    // compare by their bytes.
    bool key(std::string_view& name) {
        // On success the colon after the key is consumed as well.
        space();
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        const std::size_t start = ++at_;
        for (; at_ < text_.size(); ++at_) {
            if (text_[at_] == '\\') return false;
            if (text_[at_] == '"') {
                name = text_.substr(start, at_ - start);
                ++at_;
                return take(':');
            }
        }
        return false;
    }

    // Nesting deeper than 512 is refused. An empty object or array is taken whole at once.
    bool skip(int depth = 0) {
        space();
        if (at_ >= text_.size() || depth > 512) return false;
        const char c = text_[at_];
        if (c == '"') return skipString();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at_;
            if (take(close)) return true;
            for (;;) {
                std::string_view name;
                if (c == '{' && !key(name)) return false;
                if (!skip(depth + 1)) return false;
                if (take(close)) return true;
                if (!take(',')) return false;
            }
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !ends(text_[at_])) ++at_;
        // Any run of characters up to a delimiter counts as a scalar, as long as it is not empty.
        return at_ > start;
    }

private:
    static bool ends(char c) {
        return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    void space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool skipString() {
        for (++at_; at_ < text_.size(); ++at_) {
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            if (text_[at_] == '\\') {
                ++at_;
            } else if (text_[at_] == '"') {
                ++at_;
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Where the value of "sync" in the object "source" lies in an entry's body
// (its offset and size): nothing unless the body is one object with one
// "source", an object with one "sync".
std::optional<std::pair<std::size_t, std::size_t>> syncSpan(std::string_view body) {
    // Gives the offset and size of the "sync" value, counted from the body's start. A second
    // "source" or a second "sync", a "source" that is not an object, or text after the closing
    // brace all give none.
    JsonWalk walk(body);
    std::optional<std::pair<std::size_t, std::size_t>> found;
    int sources = 0;
    if (!walk.take('{')) return std::nullopt;
    if (!walk.take('}')) {
        for (;;) {
            std::string_view name;
            if (!walk.key(name)) return std::nullopt;
            if (name == "source") {
                if (++sources > 1 || !walk.take('{')) return std::nullopt;
                if (!walk.take('}')) {
                    for (;;) {
                        std::string_view inner;
                        if (!walk.key(inner)) return std::nullopt;
                        const std::size_t start = walk.at();
                        if (!walk.skip()) return std::nullopt;
                        if (inner == "sync") {
                            if (found) return std::nullopt;
                            found.emplace(start, walk.at() - start);
                        }
                        if (walk.take('}')) break;
                        if (!walk.take(',')) return std::nullopt;
                    }
                }
            } else if (!walk.skip()) {
                return std::nullopt;
            }
            if (walk.take('}')) break;
            if (!walk.take(',')) return std::nullopt;
        }
    }
    if (!walk.ended()) return std::nullopt;
    return found;
}

// An entry's body parsed; a large "sync" of its source, already as the JSON
// library writes it, is kept as text rather than parsed and written again
// (`sync` then holds it, and the body holds {} in its place).
json parseBody(std::string_view text, std::string_view& sync) {
    // Only a span longer than 2 bytes that is already compact is kept as text. The body is then
    // parsed with "{}" in its place, and that placeholder must be found as an empty object.
    // Otherwise the whole text is parsed. Parsing does not throw: an error yields a non-object,
    // which DecodeEntry refuses. `sync` views bytes inside `text`.
    sync = {};
    if (const auto span = syncSpan(text); span && span->second > 2) {
        const std::string_view kept = text.substr(span->first, span->second);
        if (CompactObject::is(kept)) {
            std::string rest;
            rest.reserve(text.size() - kept.size() + 2);
            rest.append(text.substr(0, span->first)).append("{}").append(text.substr(span->first + span->second));
            json body = json::parse(rest, nullptr, false);
            const auto source = body.is_object() ? body.find("source") : body.end();
            if (body.is_object() && source != body.end() && source->is_object()) {
                const auto placed = source->find("sync");
                if (placed != source->end() && placed->is_object() && placed->empty()) {
                    sync = kept;
                    return body;
                }
            }
        }
    }
    return json::parse(text, nullptr, false);
}

// Keys in byte order: backup, change, file, forgotten_clock_out, kind, machine, origin, origin_at,
// replaced_head, restores, sha256, stamp, sync, via. Which keys appear depends on the kind, as in
// SourceJson.
void appendSource(std::string& out, const Source& source) {
    ObjectWriter object(out);
    const bool undo = source.kind == SourceKind::Undone || source.kind == SourceKind::Redone;
    if (source.kind == SourceKind::Restored) appendString(object.key("backup"), source.fileName);
    if (undo) appendInteger(object.key("change"), source.target);
    if (source.kind == SourceKind::Imported) appendString(object.key("file"), source.fileName);
    if (source.kind == SourceKind::Backdated)
        object.key("forgotten_clock_out") += source.forgottenClockOut ? "true" : "false";
    appendString(object.key("kind"), SourceName(source.kind));
    if (source.kind == SourceKind::Synced) {
        appendString(object.key("machine"), source.machine);
        appendString(object.key("origin"), SourceName(source.origin));
        appendString(object.key("origin_at"), source.originMoment);
    }
    if (source.kind == SourceKind::Restored) appendString(object.key("replaced_head"), source.replacedHead);
    if (undo && source.restores != 0) appendInteger(object.key("restores"), source.restores);
    if (source.kind == SourceKind::Imported) {
        appendString(object.key("sha256"), source.fileSha256);
        appendString(object.key("stamp"), source.stamp);
    }
    if (!source.sync.empty()) {
        // Compact text is appended unchanged. Other text is parsed and written again, and dropped
        // if it is not an object.
        if (CompactObject::is(source.sync)) {
            object.key("sync") += source.sync;
        } else {
            const json sync = json::parse(source.sync, nullptr, false);
            if (sync.is_object()) object.key("sync") += sync.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
    if (source.surface != Surface::None) appendString(object.key("via"), SurfaceName(source.surface));
    object.close();
}

} // namespace

// Holds the same keys as appendSource, built as a library object; here the sync text is always
// parsed.
json SourceJson(const Source& source) {
    json object{{"kind", SourceName(source.kind)}};
    if (source.surface != Surface::None) object["via"] = SurfaceName(source.surface);
    switch (source.kind) {
        case SourceKind::Backdated:
            object["forgotten_clock_out"] = source.forgottenClockOut;
            break;
        case SourceKind::Imported:
            object["file"] = source.fileName;
            object["sha256"] = source.fileSha256;
            object["stamp"] = source.stamp;
            break;
        case SourceKind::Restored:
            object["backup"] = source.fileName;
            object["replaced_head"] = source.replacedHead;
            break;
        case SourceKind::Undone:
        case SourceKind::Redone:
            object["change"] = source.target;
            if (source.restores != 0) object["restores"] = source.restores;
            break;
        case SourceKind::Synced:
            object["machine"] = source.machine;
            object["origin"] = SourceName(source.origin);
            object["origin_at"] = source.originMoment;
            break;
        default:
            break;
    }
    if (!source.sync.empty()) {
        json sync = json::parse(source.sync, nullptr, false);
        if (sync.is_object()) object["sync"] = std::move(sync);
    }
    return object;
}

std::string SourceName(SourceKind kind) {
    for (const Named& named : kSources)
        if (named.kind == kind) return named.name;
    return {};
}

std::string SurfaceName(Surface surface) {
    for (const NamedSurface& named : kSurfaces)
        if (named.surface == surface) return named.name;
    return {};
}

// Adds the details in full-width parentheses, separated by full-width commas. An undone change 5
// gives 撤销（第5号修改）, while a typed entry with no surface gives 录入 alone.
std::string SourceText(const Source& source) {
    std::string text = SourceName(source.kind);
    std::vector<std::string> details;
    if (source.surface != Surface::None) details.push_back(SurfaceName(source.surface));
    switch (source.kind) {
        case SourceKind::Backdated:
            if (source.forgottenClockOut) details.push_back("回答忘记下班打卡的提问");
            break;
        case SourceKind::Imported:
            details.push_back(source.fileName);
            details.push_back("SHA-256 " + source.fileSha256);
            if (!source.stamp.empty()) details.push_back("原时间 " + source.stamp);
            break;
        case SourceKind::Restored:
            details.push_back(source.fileName);
            break;
        case SourceKind::Synced:
            details.push_back(source.machine);
            break;
        case SourceKind::Undone:
        case SourceKind::Redone:
            details.push_back("第" + std::to_string(source.target) + "号修改");
            break;
        default:
            break;
    }
    if (details.empty()) return text;
    text += "（";
    for (std::size_t i = 0; i < details.size(); ++i) text += (i ? "，" : "") + details[i];
    return text + "）";
}

// The head line must end with a newline and hold exactly ten words, since leftover text fails
// `line.empty()`. The previous hash must be a full 64-digit digest, while either value digest may
// be "-". Reading stops at the first bad word.
std::optional<HeadLine> ReadHeadLine(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(0, end);
    if (takeWord(line) != kMagic) return std::nullopt;
    HeadLine head;
    const std::optional<Action> action =
        (readInteger(takeWord(line), head.number) && readInteger(takeWord(line), head.change))
            ? actionOf(takeWord(line))
            : std::nullopt;
    if (!action || !readInteger(takeWord(line), head.identity)) return std::nullopt;
    head.action = *action;
    const std::optional<SourceKind> source = sourceOfLetter(takeWord(line));
    if (!source || !readInteger(takeWord(line), head.target)) return std::nullopt;
    head.source = *source;
    head.previousHash = takeWord(line);
    head.digestBefore = takeWord(line);
    head.digestAfter = takeWord(line);
    if (!line.empty() || head.previousHash.size() != 64 || !isDigest(head.previousHash) ||
        !isDigest(head.digestBefore) || !isDigest(head.digestAfter))
        return std::nullopt;
    return head;
}

std::string EncodeEntry(const Entry& entry) {
    // Room for the head line (three digests), the body's keys and moments,
    // the source's texts and the values, each with its quotes and brackets.
    std::size_t size = 512 + entry.source.sync.size() + entry.source.machine.size() + entry.source.fileName.size();
    // The reserve is an estimate: 512 bytes for the head and fixed keys, plus each variable text
    // and 8 bytes per field for its quotes and brackets.
    for (const RecordTexts* texts : {&entry.before, &entry.after})
        for (const FieldText& text : *texts) size += text.field.size() + text.value.size() + 8;
    std::string bytes;
    bytes.reserve(size);
    bytes += kMagic;
    appendInteger(bytes << ' ', entry.number) << ' ';
    appendInteger(bytes, entry.change) << ' ' << actionLetter(entry.action) << ' ';
    appendInteger(bytes, entry.identity) << ' ' << sourceLetter(entry.source.kind) << ' ';
    appendInteger(bytes, entry.source.target) << ' ';
    bytes += entry.previousHash;
    bytes += ' ';
    // An empty digest is written as "-", which isDigest accepts on reading.
    bytes += entry.digestBefore.empty() ? std::string_view("-") : std::string_view(entry.digestBefore);
    bytes += ' ';
    bytes += entry.digestAfter.empty() ? std::string_view("-") : std::string_view(entry.digestAfter);
    bytes += '\n';
    // The keys in the order the JSON library keeps them (by their bytes).
    ObjectWriter body(bytes);
    // Body keys in byte order: after, at, before, date, record, records, source, uid. "after" and
    // "before" are left out when empty, "records" appears only for Start, and "uid" only when set.
    if (!entry.after.empty()) appendTexts(body.key("after"), entry.after);
    appendString(body.key("at"), entry.moment);
    if (!entry.before.empty()) appendTexts(body.key("before"), entry.before);
    appendString(body.key("date"), entry.workDate);
    appendInteger(body.key("record"), entry.recordNumber);
    if (entry.action == Action::Start) appendInteger(body.key("records"), entry.startRecords);
    appendSource(body.key("source"), entry.source);
    if (!entry.uid.empty()) appendString(body.key("uid"), entry.uid);
    body.close();
    return bytes;
}

// The body starts after the first newline, which ReadHeadLine has already required. A missing
// "source" is passed as null, which sourceFrom refuses. The hash covers the bytes exactly as
// stored, not a re-encoding. Missing body keys default to empty or 0.
std::optional<Entry> DecodeEntry(std::string_view bytes) {
    const std::optional<HeadLine> head = ReadHeadLine(bytes);
    if (!head) return std::nullopt;
    std::string_view sync;
    const json body = parseBody(bytes.substr(bytes.find('\n') + 1), sync);
    if (!body.is_object()) return std::nullopt;
    static const json kNone;
    const auto sourceObject = body.find("source");
    std::optional<Source> source = sourceFrom(sourceObject != body.end() ? *sourceObject : kNone);
    if (!source) return std::nullopt;
    if (!sync.empty()) source->sync = sync;
    Entry entry;
    entry.number = head->number;
    entry.change = head->change;
    entry.action = head->action;
    entry.identity = head->identity;
    entry.previousHash = head->previousHash;
    entry.digestBefore = head->digestBefore;
    entry.digestAfter = head->digestAfter;
    entry.hash = HashOf(bytes);
    entry.moment = stringAt(body, "at");
    entry.source = std::move(*source);
    entry.recordNumber = body.value("record", 0);
    entry.workDate = stringAt(body, "date");
    entry.before = textsFrom(body.value("before", json()));
    entry.after = textsFrom(body.value("after", json()));
    entry.startRecords = body.value("records", std::int64_t{0});
    entry.uid = stringAt(body, "uid");
    return entry;
}

std::string HashOf(std::string_view bytes) {
    Sha256 hash;
    hash.add(bytes);
    return hash.hexDigest();
}

// Field names are stored in GBK and converted to UTF-8 here.
std::vector<std::string> FieldNamesOf(const std::vector<FieldDefinition>& fields) {
    std::vector<std::string> names;
    names.reserve(fields.size());
    for (const FieldDefinition& field : fields) names.push_back(GbkToUtf8(field.name).text);
    return names;
}

// Text values go from GBK to UTF-8; date-times use dateTimeText; integers are written in decimal.
std::string ValueText(const FieldValue& value) {
    switch (value.kind) {
        case ValueKind::Text:
            return GbkToUtf8(value.text).text;
        case ValueKind::DateTime:
            return dateTimeText(value.dateTime);
        case ValueKind::Integer:
            return std::to_string(value.integer);
    }
    return {};
}

// Names and values are paired by index, stopping at the shorter list.
RecordTexts TextsOf(const std::vector<std::string>& names, const std::vector<FieldValue>& values) {
    RecordTexts texts;
    texts.reserve(names.size());
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        texts.push_back({names[i], ValueText(values[i])});
    return texts;
}

RecordTexts TextsOf(const std::vector<FieldDefinition>& fields, const std::vector<FieldValue>& values) {
    return TextsOf(FieldNamesOf(fields), values);
}

// The inverse of TextsOf. Each text's field name is converted back to GBK and matched against
// every field, so all fields of that name take the value. Fields with no text, and values that
// fail to parse, keep a default FieldValue. Integers are cast to 32 bits.
FieldValues ValuesOf(const std::vector<FieldDefinition>& fields, const RecordTexts& texts) {
    FieldValues values(fields.size());
    for (const FieldText& text : texts) {
        const std::string name = Utf8ToGbk(text.field).text;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != name) continue;
            switch (fields[i].type) {
                case FieldType::Text:
                    values[i] = FieldValue::OfText(Utf8ToGbk(text.value).text);
                    break;
                case FieldType::DateTime:
                    if (const std::optional<DateTime> value = dateTimeFrom(text.value))
                        values[i] = FieldValue::OfDateTime(*value);
                    break;
                case FieldType::Integer: {
                    std::int64_t number = 0;
                    if (readInteger(text.value, number))
                        values[i] = FieldValue::OfInteger(static_cast<std::int32_t>(number));
                    break;
                }
            }
        }
    }
    return values;
}

// The digest of each field's name and value, each ended by a zero byte,
// hashed as one run of bytes.
std::string ValuesDigest(const RecordTexts& texts) {
    // The zero bytes keep the boundaries: ("ab","c") hashes "ab\0c\0" while ("a","bc") hashes
    // "a\0bc\0".
    std::size_t size = 0;
    for (const FieldText& text : texts) size += text.field.size() + text.value.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const FieldText& text : texts) {
        bytes += text.field;
        bytes += '\0';
        bytes += text.value;
        bytes += '\0';
    }
    Sha256 hash;
    hash.add(bytes);
    return hash.hexDigest();
}

// The map iterates in identity order, so the digest does not depend on insertion order. Each line
// is the identity, a space, the digest and a newline.
std::string StartDigest(const std::map<std::int64_t, std::string>& digestsByIdentity) {
    Sha256 hash;
    for (const auto& [identity, digest] : digestsByIdentity) {
        const std::string line = std::to_string(identity) + " " + digest + "\n";
        hash.add(line);
    }
    return hash.hexDigest();
}

// Field names come from `after`, or from `before` when `after` is empty, as for a removal. Values
// are paired by index, and a missing side is empty. Only Modify drops fields whose value is the
// same before and after.
std::vector<FieldChange> ChangedFields(const Entry& entry) {
    std::vector<FieldChange> changes;
    const RecordTexts& names = entry.after.empty() ? entry.before : entry.after;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string before = i < entry.before.size() ? entry.before[i].value : std::string();
        const std::string after = i < entry.after.size() ? entry.after[i].value : std::string();
        if (entry.action == Action::Modify && before == after) continue;
        changes.push_back({names[i].field, before, after});
    }
    return changes;
}

// mktime reads the parts as local time, with tm_isdst -1 so the C library works out daylight
// saving; tm_gmtoff then gives seconds east of UTC. If mktime fails the offset stays 0, giving
// "+00:00". An offset of 28800 gives 480 minutes and "+08:00"; -12600 gives 210 and "-03:30".
std::string MomentText(DateTime local) {
    const DateTimeParts parts = PartsOf(LimitDateTime(local));
    tm moment{};
    moment.tm_year = parts.year - 1900;
    moment.tm_mon = parts.month - 1;
    moment.tm_mday = parts.day;
    moment.tm_hour = parts.hour;
    moment.tm_min = parts.minute;
    moment.tm_sec = parts.second;
    moment.tm_isdst = -1;
    long offset = 0;
    if (::mktime(&moment) != static_cast<time_t>(-1)) offset = moment.tm_gmtoff;
    const long minutes = std::labs(offset) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", parts.year, parts.month, parts.day,
                  parts.hour, parts.minute, parts.second, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

} // namespace qs::history
