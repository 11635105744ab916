#pragma once
// The JSON of an entry's source, the same in the entry's bytes and in
// `qingsong history --format json`: {"kind": "录入" …, "via": "托盘" …, and
// what the kind names (the file, the backup, the change undone)}.
#include <nlohmann/json.hpp>

#include "history/core/Entry.h"

namespace qs::history {

nlohmann::json SourceJson(const Source& source);

} // namespace qs::history
