/*
 * Stores a record id under "uid" in the JSON body that follows an entry's head line, and reads it
 * back. ReadRecordIds scans the journal and maps each added record's identity to the id its entry
 * carries.
 */
#include "history/core/RecordIds.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "crypto/Sealing.h"
#include "history/core/Entry.h"
#include "store/StoreErrors.h"

namespace qs::history {
namespace {

using nlohmann::json;

// The JSON of an entry's bytes, after its head line.
json bodyOf(std::string_view bytes) {
    // Without a newline, or with a body that does not parse (exceptions are disabled), the result
    // is not an object. Callers then treat the entry as carrying no id.
    const std::size_t line = bytes.find('\n');
    if (line == std::string_view::npos) return json();
    return json::parse(bytes.substr(line + 1), nullptr, false);
}

} // namespace

std::string NewRecordId() { return RandomHex(16); }

bool IsRecordId(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Keeps the head line byte for byte and rewrites only the body.
std::string WithRecordId(const std::string& bytes, const std::string& id) {
    json body = bodyOf(bytes);
    if (!body.is_object()) return bytes;
    body["uid"] = id;
    return bytes.substr(0, bytes.find('\n') + 1) + body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string RecordIdOf(std::string_view bytes) {
    const json body = bodyOf(bytes);
    if (!body.is_object()) return {};
    const auto found = body.find("uid");
    // A uid that is not 32 lowercase hexadecimal digits counts as absent.
    if (found == body.end() || !found->is_string() || !IsRecordId(found->get<std::string>())) return {};
    return found->get<std::string>();
}

std::optional<std::map<std::int64_t, std::string>> ReadRecordIds(RecordStore& store) {
    std::map<std::int64_t, std::string> ids;
    if (!store.ReadJournal({}, [&](const JournalRead& read) {
            // Skips unreadable entries, entries with no subject, and entries that are not
            // additions. A later addition under the same identity overwrites the id.
            if (read.code != err::kNone || read.entry.subject == 0) return true;
            const std::optional<HeadLine> head = ReadHeadLine(read.entry.bytes);
            if (!head || head->action != Action::Add) return true;
            if (std::string id = RecordIdOf(read.entry.bytes); !id.empty()) ids[head->identity] = std::move(id);
            return true;
        }))
        return std::nullopt;
    return ids;
}

} // namespace qs::history
