#pragma once
// Record ids: a record's name on every machine, which does not depend on its
// row in one file. An addition may carry one in its history entry, the key
// "uid" of the entry's JSON: 32 lowercase hexadecimal digits from the
// system's random source. A modification or a removal names the record by
// its identity, whose addition gave the id.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "store/RecordStore.h"

namespace qs::history {

std::string NewRecordId();
bool IsRecordId(std::string_view text);

// The bytes of an entry (history/core/Entry.h) with the key "uid" set to
// `id` in its JSON; the bytes as they are when their JSON does not read.
std::string WithRecordId(const std::string& bytes, const std::string& id);
// The id the entry of `bytes` carries; empty when it carries none.
std::string RecordIdOf(std::string_view bytes);

// The ids the current file's history gave its records, by identity (the
// records added with one, removed since or not). Nothing on a failed read.
std::optional<std::map<std::int64_t, std::string>> ReadRecordIds(RecordStore& store);

} // namespace qs::history
