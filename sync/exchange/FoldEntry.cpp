/*
 * Reads entries of the change history for the merge without first decoding each body into a whole
 * document. ReadFoldEntry takes an entry's head line and walks its JSON body with a SAX reader
 * that keeps only what the fold needs, and ReadJoin walks a joining entry's body for the records
 * it lists. Both first hand the body to PlainJson, which emits the same events as nlohmann's
 * sax_parse for plainly written JSON. When PlainJson is unsure, the reader's partial results are
 * thrown away and sax_parse reads the body again from the start with a fresh reader. ReadJson does
 * the same for whole documents, using the library's DOM builder, and JoinedRecords gives the
 * joined records of a list that is already decoded.
 */
#include "sync/exchange/FoldEntry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/Utf8.h"

namespace qs::sync {

// Tries each of the nine kinds in turn against its SourceName. A name that none of them gives
// yields nothing, and ReadFoldEntry then drops the entry.
std::optional<history::SourceKind> KindNamed(const std::string& name) {
    using history::SourceKind;
    for (SourceKind kind :
         {SourceKind::Typed, SourceKind::Punched, SourceKind::Backdated, SourceKind::Imported, SourceKind::Restored,
          SourceKind::Undone, SourceKind::Redone, SourceKind::Opening, SourceKind::Synced})
        if (history::SourceName(kind) == name) return kind;
    return std::nullopt;
}

namespace {

using nlohmann::json;

// Walks the entry's body as the parser reads it and keeps the values the
// fold needs; every other value is read past. Of a key given twice the
// last counts, as in the body decoded whole.
class Reader final : public json::json_sax_t {
public:
    // Body is the top object, Source its "source" object, Sync the source's "sync" object, Texts a
    // "before" or "after" array, Pair one array inside it, and Other anything the fold reads past.
    enum class Role { Body, Source, Sync, Texts, Pair, Other };

    explicit Reader(FoldEntry& out) : out_(out) {}

    bool null() override { return scalar(nullptr); }
    bool boolean(bool) override { return scalar(nullptr); }
    bool number_integer(number_integer_t value) override { return integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return integer(static_cast<std::int64_t>(value)); }
    bool number_float(number_float_t, const string_t&) override { return scalar(nullptr); }
    bool string(string_t& value) override { return scalar(&value); }
    bool binary(binary_t&) override { return scalar(nullptr); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    // The key stays on the frame until the next key, so scalar and open know which member a value
    // belongs to. Any member of the sync object besides "message" marks the entry whole, whatever
    // its value.
    bool key(string_t& key) override {
        Frame& frame = frames_.back();
        frame.key = std::move(key);
        if (frame.role == Role::Sync && frame.key != "message") out_.whole = true;
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    // A syntax error stops the walk, so sax_parse returns false and ReadFoldEntry yields nothing.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // True only once a top-level object was opened and every container was closed again, so a body
    // that stops mid-walk is not taken as read.
    bool bodyRead() const { return bodySeen_ && frames_.empty(); }
    // The last "source" member must have been an object, and its last "kind" must have been a
    // known name.
    bool sourceRead() const { return sourceObject_ && kind_.has_value(); }
    history::SourceKind kind() const { return *kind_; }

private:
    // One open container. For a Pair, `pair` keeps the first two texts and `elements` counts every
    // value, containers included, so a pair of three values, or one holding a non-text, is dropped
    // at close.
    struct Frame {
        Role role;
        std::string key;
        int elements = 0;  // a pair's
        bool texts = true; // a pair's elements all texts so far
        std::string pair[2];
    };

    // Only an integer under the source's "restores" is kept. Any other integer is handled like a
    // non-text scalar, so an integer under "sync" marks the entry whole.
    bool integer(std::int64_t value) {
        if (!frames_.empty() && frames_.back().role == Role::Source && frames_.back().key == "restores") {
            out_.entry.source.restores = value;
            return true;
        }
        return scalar(nullptr);
    }

    // A value that is no object nor array: a text when `text` is given.
    bool scalar(std::string* text) {
        // A scalar at top level means the body is not an object, and the walk is refused.
        if (frames_.empty()) return false; // the body is no object
        Frame& frame = frames_.back();
        history::Entry& entry = out_.entry;
        switch (frame.role) {
            case Role::Body:
                // Each member overwrites what an earlier one with the same key set. A non-text
                // "at" or "uid" empties it, a scalar "source" marks the source unread, and a
                // scalar "before" or "after" empties its list.
                if (frame.key == "at")
                    entry.moment = text ? std::move(*text) : std::string();
                else if (frame.key == "uid")
                    entry.uid = text ? std::move(*text) : std::string();
                else if (frame.key == "source")
                    sourceObject_ = false;
                else if (frame.key == "before")
                    entry.before.clear();
                else if (frame.key == "after")
                    entry.after.clear();
                break;
            case Role::Source:
                // A kind that is not a text, or not a known name, leaves kind_ empty, so
                // sourceRead fails. A non-integer "restores" resets it to 0, and a scalar "sync"
                // drops any message kept from an earlier sync object.
                if (frame.key == "kind")
                    kind_ = text ? KindNamed(*text) : std::nullopt;
                else if (frame.key == "machine")
                    entry.source.machine = text ? std::move(*text) : std::string();
                else if (frame.key == "restores")
                    entry.source.restores = 0;
                else if (frame.key == "sync")
                    noSync();
                break;
            // Any text member of the sync object becomes the message, the last one winning. A
            // non-text value marks the entry whole.
            case Role::Sync:
                if (text)
                    out_.message = std::move(*text);
                else
                    out_.whole = true;
                break;
            // Elements past the second are only counted, so close can reject the pair:
            // ["a","b","c"] counts 3 and is dropped.
            case Role::Pair:
                if (!text)
                    frame.texts = false;
                else if (frame.elements < 2)
                    frame.pair[frame.elements] = std::move(*text);
                ++frame.elements;
                break;
            case Role::Texts:
            case Role::Other:
                break;
        }
        return true;
    }

    // Pushes a frame for each container, choosing its role from the parent's role and key. A
    // container given where the fold expects a scalar clears that value, since the last key given
    // wins.
    bool open(bool object) {
        Role role = Role::Other;
        if (frames_.empty()) {
            // Only one top-level value is accepted, and it must be an object.
            if (!object || bodySeen_) return false;
            bodySeen_ = true;
            role = Role::Body;
        } else {
            Frame& frame = frames_.back();
            history::Entry& entry = out_.entry;
            switch (frame.role) {
                case Role::Body:
                    // A new source object resets kind, machine, restores and the sync part, so a
                    // second "source" fully replaces the first. A source array leaves
                    // sourceObject_ false.
                    if (frame.key == "source") {
                        sourceObject_ = object;
                        if (object) {
                            role = Role::Source;
                            kind_.reset();
                            entry.source.machine.clear();
                            entry.source.restores = 0;
                            noSync();
                        }
                    } else if (frame.key == "before" || frame.key == "after") {
                        textsAt(frame.key).clear();
                        if (!object) role = Role::Texts;
                    } else if (frame.key == "at" || frame.key == "uid") {
                        (frame.key == "at" ? entry.moment : entry.uid).clear();
                    }
                    break;
                case Role::Source:
                    if (frame.key == "kind") kind_.reset();
                    if (frame.key == "machine") entry.source.machine.clear();
                    if (frame.key == "restores") entry.source.restores = 0;
                    // Only an object under "sync" is walked. An array there leaves the message
                    // unset and whole false.
                    if (frame.key == "sync") {
                        noSync();
                        if (object) role = Role::Sync;
                    }
                    break;
                // A nested container inside the sync object means the sync part cannot be taken as
                // a single message.
                case Role::Sync:
                    out_.whole = true;
                    break;
                // Objects inside a texts array are read past; only inner arrays are pairs.
                case Role::Texts:
                    if (!object) role = Role::Pair;
                    break;
                // A container inside a pair counts as one of its elements and makes it no pair of
                // texts.
                case Role::Pair:
                    ++frame.elements;
                    frame.texts = false;
                    break;
                case Role::Other:
                    break;
            }
        }
        frames_.push_back({role, {}, 0, true, {}});
        return true;
    }

    bool close() {
        Frame& frame = frames_.back();
        // A pair counts only with exactly two elements, all of them texts. Its list is named by
        // the key of the frame two levels up, the Body frame: the stack Body, Texts, Pair has size
        // 3, so that frame is frames_[0].
        if (frame.role == Role::Pair && frame.elements == 2 && frame.texts) {
            const std::string& which = frames_.size() >= 3 ? frames_[frames_.size() - 3].key : std::string();
            textsAt(which).push_back({std::move(frame.pair[0]), std::move(frame.pair[1])});
        }
        frames_.pop_back();
        return true;
    }

    // Any key other than "before" maps to after; the callers pass only "before" or "after".
    history::RecordTexts& textsAt(const std::string& key) {
        return key == "before" ? out_.entry.before : out_.entry.after;
    }

    // Forgets the sync part: no message, and not whole.
    void noSync() {
        out_.message.reset();
        out_.whole = false;
    }

    FoldEntry& out_;
    std::vector<Frame> frames_;
    // Set at the first top-level object, so a second one is refused.
    bool bodySeen_ = false;
    // Whether the last "source" member was an object.
    bool sourceObject_ = false;
    // Empty until a known kind is read.
    std::optional<history::SourceKind> kind_;
};

// Walks JSON written plainly, calling a SAX reader as json::sax_parse
// calls it: objects, arrays, texts without escapes, integers of up to 18
// digits, true, false and null, between the whitespace the parser skips. It
// is unsure of anything else (an escape, a fraction or exponent, bytes that
// are no UTF-8, a control character, a syntax error, a nesting deeper than
// kDeepest), and the parser then reads the text from the start: what it
// reads itself, it reads as the parser would, only faster (the history's
// entries are written plainly, and a merge reads thousands of them).
class PlainJson {
public:
    // Read means the walk reached the end with every event accepted. Refused means the SAX reader
    // returned false, and the caller treats this as the parser would. Unsure means the text holds
    // something this walker does not handle, so the parser must read it.
    enum class Result { Read, Refused, Unsure };

    PlainJson(std::string_view text, json::json_sax_t& sax)
        : at_(text.data()), end_(text.data() + text.size()), sax_(sax) {}

    Result run() {
        skipSpace();
        const Result result = value(0);
        if (result != Result::Read) return result;
        skipSpace();
        // Anything left after the value other than whitespace is passed to the parser, which
        // rejects it.
        return at_ == end_ ? Result::Read : Result::Unsure;
    }

private:
    // Nesting past this depth goes to the parser; the limit also bounds this walker's recursion.
    static constexpr int kDeepest = 64;

    static Result Called(bool accepted) { return accepted ? Result::Read : Result::Refused; }

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    Result value(int depth) {
        // Running out of text where a value is due is also passed to the parser.
        if (at_ == end_ || depth > kDeepest) return Result::Unsure;
        switch (*at_) {
            case '{':
                return container(depth, true);
            case '[':
                return container(depth, false);
            case '"': {
                std::string text;
                if (!string(text)) return Result::Unsure;
                return Called(sax_.string(text));
            }
            case 't':
                return literal("true") ? Called(sax_.boolean(true)) : Result::Unsure;
            case 'f':
                return literal("false") ? Called(sax_.boolean(false)) : Result::Unsure;
            case 'n':
                return literal("null") ? Called(sax_.null()) : Result::Unsure;
            default:
                // Any other character goes to number(), which is unsure of it unless it starts an
                // integer.
                return number();
        }
    }

    // An object or an array, from its opening bracket.
    Result container(int depth, bool object) {
        ++at_;
        const char close = object ? '}' : ']';
        // The size is passed as unknown, as the parser passes it for text input.
        if (!(object ? sax_.start_object(static_cast<std::size_t>(-1))
                     : sax_.start_array(static_cast<std::size_t>(-1))))
            return Result::Refused;
        skipSpace();
        for (bool first = true;; first = false) {
            // The container may close only directly after its opening bracket. After a comma a
            // value must follow, so a trailing comma ends in Unsure: "[1,]" reaches number() at
            // ']' and reads no digits.
            if (first && at_ != end_ && *at_ == close) break;
            if (object) {
                std::string key;
                // Keys go through the same text check, so an escaped key sends the whole body to
                // the parser.
                if (at_ == end_ || *at_ != '"' || !string(key)) return Result::Unsure;
                if (!sax_.key(key)) return Result::Refused;
                skipSpace();
                if (at_ == end_ || *at_ != ':') return Result::Unsure;
                ++at_;
                skipSpace();
            }
            // On Read the walk goes on. Refused or Unsure passes straight up, which stops the walk
            // with the reader's state half built.
            if (const Result result = value(depth + 1); result != Result::Read) return result;
            skipSpace();
            if (at_ != end_ && *at_ == close) break;
            if (at_ == end_ || *at_ != ',') return Result::Unsure;
            ++at_;
            skipSpace();
        }
        ++at_;
        return Called(object ? sax_.end_object() : sax_.end_array());
    }

    // A text from its opening quote: false at an escape, a control
    // character or bytes that are no UTF-8 (RFC 3629), as at its end.
    bool string(std::string& text) {
        // With no escapes, the bytes between the quotes are the text itself, so they are copied as
        // they stand.
        const char* start = ++at_;
        while (at_ != end_) {
            const auto byte = static_cast<unsigned char>(*at_);
            if (byte == '"') {
                text.assign(start, at_);
                ++at_;
                return true;
            }
            if (byte == '\\' || byte < 0x20) return false;
            if (byte < 0x80) {
                ++at_;
                continue;
            }
            // A length of 0 stops the text as bytes that are not UTF-8. Otherwise the whole
            // multi-byte character is stepped over at once.
            const std::size_t length = Utf8CharacterLength(std::string_view(at_, static_cast<std::size_t>(end_ - at_)));
            if (length == 0) return false;
            at_ += length;
        }
        // The text ran to the end of the input without its closing quote.
        return false;
    }

    // Matches the whole word at the cursor, and the caller checks what follows. So "truex" is read
    // as true and then fails at the 'x'.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    Result number() {
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        const char* digits = at_;
        std::uint64_t value = 0;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') value = value * 10 + static_cast<unsigned>(*at_++ - '0');
        const std::ptrdiff_t count = at_ - digits;
        // At most 18 digits keep the value below 10^18, so neither the build-up nor the negation
        // can overflow, since 999999999999999999 is well under 2^63. Longer numbers, a leading
        // zero followed by digits ("01"), and a lone sign or any other character with no digits
        // all go to the parser.
        if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return Result::Unsure;
        // A fraction or exponent would make a float, which this walker never emits.
        if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return Result::Unsure;
        // A negative number is reported signed and any other number unsigned, matching the
        // parser's events: "-5" calls number_integer(-5) and "5" calls number_unsigned(5).
        if (negative) return Called(sax_.number_integer(-static_cast<std::int64_t>(value)));
        return Called(sax_.number_unsigned(value));
    }

    const char* at_;
    const char* end_;
    json::json_sax_t& sax_;
};

// A document built from the events PlainJson gives, by the parser's own
// builder.
class Document final : public json::json_sax_t {
public:
    // The builder is made with exceptions off (false), so a failed event yields false instead of
    // throwing.
    explicit Document(json& result) : dom_(result, false) {}

    bool null() override { return dom_.null(); }
    bool boolean(bool value) override { return dom_.boolean(value); }
    bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return dom_.number_float(value, text); }
    bool string(string_t& value) override { return dom_.string(value); }
    bool binary(binary_t& value) override { return dom_.binary(value); }
    bool start_object(std::size_t size) override { return dom_.start_object(size); }
    bool key(string_t& key) override { return dom_.key(key); }
    bool end_object() override { return dom_.end_object(); }
    bool start_array(std::size_t size) override { return dom_.start_array(size); }
    bool end_array() override { return dom_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    nlohmann::detail::json_sax_dom_parser<json> dom_;
};

// Walks an entry's body for the records of a joining, refusing (false)
// anything the joining does not write itself: the fold then reads the body
// decoded whole, as before. Every value outside the source's sync part, and
// every other key of those objects, is read past.
class JoinReader final : public json::json_sax_t {
public:
    // Records are appended to `out` as their objects open, so a walk that stops early can leave
    // partial records behind; ReadJoin clears them before it reads again.
    explicit JoinReader(std::vector<JoinedRecord>& out) : out_(out) {}

    bool null() override { return scalar(nullptr, nullptr); }
    bool boolean(bool) override { return scalar(nullptr, nullptr); }
    bool number_integer(number_integer_t value) override { return scalar(nullptr, &value); }
    bool number_unsigned(number_unsigned_t value) override {
        const auto integer = static_cast<std::int64_t>(value);
        return scalar(nullptr, &integer);
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(nullptr, nullptr); }
    bool string(string_t& value) override { return scalar(&value, nullptr); }
    bool binary(binary_t&) override { return scalar(nullptr, nullptr); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool key(string_t& key) override {
        Frame& frame = frames_.back();
        frame.key = std::move(key);
        // Only keys with an index are tracked; the bit at that index records their first
        // appearance in this object.
        const int which = KeyIndex(frame.role, frame.key);
        if (which < 0) return true;
        if (frame.seen & (1u << which)) return false; // given twice: the decoding keeps the last
        frame.seen |= 1u << which;
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // True only when the join list was closed and then the whole body too, so a body without
    // source.sync.join gives no records.
    bool found() const { return found_ && frames_.empty(); }

private:
    // Body, Source and Sync lead down to List, the join array. Record is one object in it, Values
    // that record's values array, and Pair one array inside that. Past is any value read past.
    enum class Role { Body, Source, Sync, List, Record, Values, Pair, Past };

    // The keys that matter in each object, by their place in `seen`; -1
    // for the others.
    static int KeyIndex(Role role, const std::string& key) {
        switch (role) {
            case Role::Body:
                return key == "source" ? 0 : -1;
            case Role::Source:
                return key == "sync" ? 0 : -1;
            case Role::Sync:
                return key == "join" ? 0 : -1;
            case Role::Record:
                return key == "identity" ? 0 : key == "uid" ? 1 : key == "values" ? 2 : -1;
            default:
                return -1;
        }
    }

    struct Frame {
        Role role;
        std::string key;
        // One bit per index from KeyIndex, set when that key first appears.
        unsigned seen = 0;
    };

    // The role of a container opened under the top frame's key: Past when
    // it matters not; nothing when the reading is refused.
    std::optional<Role> roleOf(bool object) const {
        // The body itself must be an object.
        if (frames_.empty()) return object ? std::optional(Role::Body) : std::nullopt;
        const Frame& frame = frames_.back();
        // The one key that matters here, the role of its value and whether
        // that is an object.
        const auto under = [&](const char* key, Role role, bool isObject) -> std::optional<Role> {
            // Under any other key the value is read past, whatever it is. Under the key that
            // matters, a container of the wrong kind refuses the walk.
            if (frame.key != key) return Role::Past;
            return object == isObject ? std::optional(role) : std::nullopt;
        };
        switch (frame.role) {
            case Role::Body:
                return under("source", Role::Source, true);
            case Role::Source:
                return under("sync", Role::Sync, true);
            case Role::Sync:
                return under("join", Role::List, false);
            case Role::List:
                return object ? std::optional(Role::Record) : std::nullopt;
            case Role::Record:
                // Identity and uid must be scalars, so a container under them refuses the walk.
                if (frame.key == "identity" || frame.key == "uid") return std::nullopt;
                return under("values", Role::Values, false);
            case Role::Values:
                // Each element of values must be an array.
                return object ? std::nullopt : std::optional(Role::Pair);
            // A pair may hold no containers.
            case Role::Pair:
                return std::nullopt;
            case Role::Past:
                return Role::Past;
        }
        return std::nullopt;
    }

    bool open(bool object) {
        const std::optional<Role> role = roleOf(object);
        if (!role) return false;
        // A new record starts with each object in the join list, and a new pair buffer with each
        // pair; scalars then fill the latest of each.
        if (*role == Role::Record) out_.emplace_back();
        if (*role == Role::Pair) pair_.clear();
        frames_.push_back({*role, {}, 0});
        return true;
    }

    // A value that is no object nor array: a text or an integer when given.
    bool scalar(std::string* text, const std::int64_t* integer) {
        // A top-level scalar is refused, because the body must be an object.
        if (frames_.empty()) return false;
        const Frame& frame = frames_.back();
        switch (frame.role) {
            case Role::Body:
                // On the path down, a scalar under the key that must lead to a container is
                // refused; scalars under other keys are read past.
                return frame.key != "source";
            case Role::Source:
                return frame.key != "sync";
            case Role::Sync:
                return frame.key != "join";
            case Role::Record:
                // identity must be an integer and uid a text; "identity": "7", for example,
                // refuses the walk.
                if (frame.key == "identity") {
                    if (integer) out_.back().identity = *integer;
                    return integer != nullptr;
                }
                if (frame.key == "uid") {
                    if (text) out_.back().uid = std::move(*text);
                    return text != nullptr;
                }
                return frame.key != "values";
            case Role::Pair:
                // A pair takes only texts, and no more than two of them.
                if (!text || pair_.size() == 2) return false;
                pair_.push_back(std::move(*text));
                return true;
            case Role::Past:
                return true;
            case Role::List:
            case Role::Values:
                // The join list and a values list take no bare scalars.
                return false;
        }
        return false;
    }

    bool close() {
        const Role role = frames_.back().role;
        frames_.pop_back();
        // Closing the join list marks the records as found, even when the list is empty.
        if (role == Role::List) found_ = true;
        if (role != Role::Pair) return true;
        // A pair with fewer than two texts refuses the walk; a third text was already refused in
        // scalar.
        if (pair_.size() != 2) return false;
        out_.back().values.push_back({std::move(pair_[0]), std::move(pair_[1])});
        return true;
    }

    std::vector<JoinedRecord>& out_;
    std::vector<Frame> frames_;
    std::vector<std::string> pair_;
    bool found_ = false;
};

} // namespace

json ReadJson(std::string_view text) {
    json result;
    Document document(result);
    // Only a full Read result is kept. On Refused or Unsure the half-built document is dropped and
    // the library parses the text afresh with exceptions off, which gives a discarded value on an
    // error.
    if (PlainJson(text, document).run() == PlainJson::Result::Read) return result;
    return json::parse(text, nullptr, false);
}

std::optional<FoldEntry> ReadFoldEntry(std::string_view bytes) {
    const std::optional<history::HeadLine> head = history::ReadHeadLine(bytes);
    // An entry whose head line cannot be read is not read at all.
    if (!head) return std::nullopt;
    // The body is the JSON after the head line's newline.
    const std::string_view body = bytes.substr(bytes.find('\n') + 1);
    FoldEntry out;
    std::optional<history::SourceKind> kind;
    {
        Reader reader(out);
        switch (PlainJson(body, reader).run()) {
            case PlainJson::Result::Read:
                // A walk that finished but left the body open, or the source incomplete, gives
                // nothing, just as the parser's walk below would.
                if (!reader.bodyRead() || !reader.sourceRead()) return std::nullopt;
                kind = reader.kind();
                break;
            // A refusal here means the parser's walk would be refused too, so the body is not read
            // a second time.
            case PlainJson::Result::Refused:
                return std::nullopt;
            // Unsure leaves kind empty, which sends the body to the parser below.
            case PlainJson::Result::Unsure:
                break;
        }
    }
    if (!kind) {
        // Values the fast walk set before giving up are wiped, and a fresh Reader starts from the
        // beginning, since the parser replays every event.
        out = FoldEntry();
        Reader reader(out);
        if (!json::sax_parse(body.begin(), body.end(), &reader) || !reader.bodyRead() || !reader.sourceRead())
            return std::nullopt;
        kind = reader.kind();
    }
    history::Entry& entry = out.entry;
    // The number, change, action and identity come from the head line, and the kind found in the
    // body is set last.
    entry.number = head->number;
    entry.change = head->change;
    entry.action = head->action;
    entry.identity = head->identity;
    entry.source.kind = *kind;
    return out;
}

// For a join list that is already decoded. It gives the same records as ReadJoin but is lenient
// where JoinReader refuses.
std::vector<JoinedRecord> JoinedRecords(const json& list) {
    std::vector<JoinedRecord> records;
    for (const json& record : list) {
        // Non-object items are skipped; a missing identity reads as 0 and a missing uid as empty.
        if (!record.is_object()) continue;
        JoinedRecord& joined = records.emplace_back();
        joined.identity = record.value("identity", std::int64_t{0});
        joined.uid = record.value("uid", std::string());
        const auto listed = record.find("values");
        if (listed == record.end()) continue;
        // Values that are not exactly two texts are dropped instead of failing the list, for
        // example ["day"] or ["day", 1].
        for (const json& pair : *listed)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                joined.values.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    }
    return records;
}

std::optional<std::vector<JoinedRecord>> ReadJoin(std::string_view bytes) {
    const std::size_t lineEnd = bytes.find('\n');
    // A body needs a head line before it, and without a newline there is none; the head line
    // itself is not checked here.
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view body = bytes.substr(lineEnd + 1);
    std::vector<JoinedRecord> records;
    {
        JoinReader reader(records);
        const PlainJson::Result result = PlainJson(body, reader).run();
        // A full walk gives the records only when the join list was found. A refusal gives
        // nothing, without a second reading.
        if (result == PlainJson::Result::Read) return reader.found() ? std::optional(std::move(records)) : std::nullopt;
        if (result == PlainJson::Result::Refused) return std::nullopt;
    }
    // Partial records from an unsure walk are cleared, and the parser then walks the body again
    // with a fresh reader.
    records.clear();
    JoinReader reader(records);
    if (!json::sax_parse(body.begin(), body.end(), &reader) || !reader.found()) return std::nullopt;
    return records;
}

} // namespace qs::sync
