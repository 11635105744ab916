#include "sync/exchange/FoldEntry.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace qs::sync {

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
    bool key(string_t& key) override {
        Frame& frame = frames_.back();
        frame.key = std::move(key);
        if (frame.role == Role::Sync && frame.key != "message") out_.whole = true;
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool bodyRead() const { return bodySeen_ && frames_.empty(); }
    bool sourceRead() const { return sourceObject_ && kind_.has_value(); }
    history::SourceKind kind() const { return *kind_; }

private:
    struct Frame {
        Role role;
        std::string key;
        int elements = 0;  // a pair's
        bool texts = true; // a pair's elements all texts so far
        std::vector<std::string> values;
    };

    bool integer(std::int64_t value) {
        if (!frames_.empty() && frames_.back().role == Role::Source && frames_.back().key == "restores") {
            out_.entry.source.restores = value;
            return true;
        }
        return scalar(nullptr);
    }

    // A value that is no object nor array: a text when `text` is given.
    bool scalar(std::string* text) {
        if (frames_.empty()) return false; // the body is no object
        Frame& frame = frames_.back();
        history::Entry& entry = out_.entry;
        switch (frame.role) {
            case Role::Body:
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
                if (frame.key == "kind")
                    kind_ = text ? KindNamed(*text) : std::nullopt;
                else if (frame.key == "machine")
                    entry.source.machine = text ? std::move(*text) : std::string();
                else if (frame.key == "restores")
                    entry.source.restores = 0;
                else if (frame.key == "sync")
                    noSync();
                break;
            case Role::Sync:
                if (text)
                    out_.message = std::move(*text);
                else
                    out_.whole = true;
                break;
            case Role::Pair:
                ++frame.elements;
                if (text)
                    frame.values.push_back(std::move(*text));
                else
                    frame.texts = false;
                break;
            case Role::Texts:
            case Role::Other:
                break;
        }
        return true;
    }

    bool open(bool object) {
        Role role = Role::Other;
        if (frames_.empty()) {
            if (!object || bodySeen_) return false;
            bodySeen_ = true;
            role = Role::Body;
        } else {
            Frame& frame = frames_.back();
            history::Entry& entry = out_.entry;
            switch (frame.role) {
                case Role::Body:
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
                    if (frame.key == "sync") {
                        noSync();
                        if (object) role = Role::Sync;
                    }
                    break;
                case Role::Sync:
                    out_.whole = true;
                    break;
                case Role::Texts:
                    if (!object) role = Role::Pair;
                    break;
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
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frame.role == Role::Pair && frame.elements == 2 && frame.texts) {
            const std::string& which = frames_.size() >= 2 ? frames_[frames_.size() - 2].key : std::string();
            textsAt(which).push_back({std::move(frame.values[0]), std::move(frame.values[1])});
        }
        return true;
    }

    history::RecordTexts& textsAt(const std::string& key) {
        return key == "before" ? out_.entry.before : out_.entry.after;
    }

    void noSync() {
        out_.message.reset();
        out_.whole = false;
    }

    FoldEntry& out_;
    std::vector<Frame> frames_;
    bool bodySeen_ = false;
    bool sourceObject_ = false;
    std::optional<history::SourceKind> kind_;
};

} // namespace

std::optional<FoldEntry> ReadFoldEntry(std::string_view bytes) {
    const std::optional<history::HeadLine> head = history::ReadHeadLine(bytes);
    if (!head) return std::nullopt;
    FoldEntry out;
    Reader reader(out);
    const std::string_view body = bytes.substr(bytes.find('\n') + 1);
    if (!json::sax_parse(body.begin(), body.end(), &reader) || !reader.bodyRead() || !reader.sourceRead())
        return std::nullopt;
    history::Entry& entry = out.entry;
    entry.number = head->number;
    entry.change = head->change;
    entry.action = head->action;
    entry.identity = head->identity;
    entry.hash = history::HashOf(bytes);
    entry.source.kind = reader.kind();
    return out;
}

} // namespace qs::sync
