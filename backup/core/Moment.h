#pragma once
// Backup times: wall-clock local time in whole seconds, and the folder name
// each backup is kept under ("20261212-141003").
#include <chrono>
#include <optional>
#include <string>

#include "store/DateTime.h"

namespace qs::backup {

using Moment = std::chrono::local_seconds;

// The wall-clock time of a date-time value (whole seconds).
Moment MomentOf(DateTime value);
DateTime DateTimeOf(Moment moment);

// "YYYYMMDD-HHMMSS".
std::string FolderNameOf(Moment moment);

// The moment a folder name stands for; nothing for any other name. A name
// may carry a suffix after the seconds ("20261212-141003-2") to tell apart
// two backups of the same second.
std::optional<Moment> MomentOfFolderName(const std::string& name);

} // namespace qs::backup
