#pragma once
// Bringing what was written to disk: a file's bytes, or a folder's entries
// after a file was created, renamed or removed in it.
#include <filesystem>

namespace qs {

// Syncs a file or a folder to disk. False with errno set when it cannot be
// opened or synced.
bool SyncPath(const std::filesystem::path& path);

} // namespace qs
