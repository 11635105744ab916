#pragma once
// Reading a history entry for the exchange's fold: only what the fold looks
// at, without building the entry's whole JSON. The bytes are checked as
// history::DecodeEntry checks them (the head line, the body one JSON object,
// a source of a known kind), so an entry the fold would leave out is left
// out here too. A joining's list of records is read the same way where it
// is written as the joining writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "history/core/Entry.h"

namespace qs::sync {

struct FoldEntry {
    // Filled as history::DecodeEntry fills them: number, action, identity,
    // moment, the source's kind, machine and restores, before, after and
    // uid. The source's sync text and the hash are left empty (the hash is
    // history::HashOf of the bytes, needed for few entries).
    history::Entry entry;
    // The message a 同步 entry applies, in hexadecimal, when its sync part
    // holds that alone.
    std::optional<std::string> message;
    // The entry's sync part holds more than a message (a joining, a choice,
    // or what this reading does not know): decode the entry whole.
    bool whole = false;
};

// The source kind of a name ("录入", "同步" …); nothing for another name.
std::optional<history::SourceKind> KindNamed(const std::string& name);

// Nothing when history::DecodeEntry refuses the bytes.
std::optional<FoldEntry> ReadFoldEntry(std::string_view bytes);

// A record a joining lists (the "join" of a 同步 entry's sync part): the
// fields of a record of the log when it joined a folder, and its id.
struct JoinedRecord {
    std::int64_t identity = 0;
    std::string uid;
    history::RecordTexts values;

    bool operator==(const JoinedRecord&) const = default;
};

// The records of a joining's list as the fold takes them: each object of
// it, with its "identity" and "uid" (0 and "" when it has none) and the
// pairs of texts its "values" holds.
std::vector<JoinedRecord> JoinedRecords(const nlohmann::json& list);

// The same, read from the bytes of an entry whose sync part holds a joining
// written plainly: the list and each record of it as the joining writes
// them (an identity, an id, its values as pairs of texts), no key of those
// given twice. Nothing otherwise: JoinedRecords() of the decoded JSON then.
std::optional<std::vector<JoinedRecord>> ReadJoin(std::string_view bytes);

// The JSON of `text` as json::parse(text, nullptr, false) gives it (a
// discarded value when it is none), read faster where it is written
// plainly, as the history writes its entries.
nlohmann::json ReadJson(std::string_view text);

} // namespace qs::sync
