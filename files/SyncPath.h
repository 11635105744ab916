#pragma once
// Bringing what was written to disk: a file's bytes, or a folder's entries
// after a file was created, renamed or removed in it.
#include <filesystem>

namespace qs::files {

// Syncs a file or a folder to disk. False with errno set when it cannot be
// opened or synced.
bool SyncPath(const std::filesystem::path& path);

// The folder that holds `path` ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Renames `from` to `to` (in the same folder, or across folders of one file
// system) and syncs the folders whose entries changed. False with errno set
// when the rename fails; a failed sync after it is not reported, the rename
// having happened.
bool RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace qs::files
