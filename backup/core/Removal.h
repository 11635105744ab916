#pragma once
// Removing whole backups off the path of the one being taken. A backup the
// retention rules let go (or one cut short) is first renamed to a hidden
// name, which takes it out of the list at once; a process of its own then
// removes the hidden folders and what they hold, after the new backup is
// durable, while the program goes on or ends. A removal cut short leaves
// hidden folders, never one that is listed, and the next one finishes it.
#include <filesystem>

namespace qs::backup {

// The hidden name of a folder in `backups/` waiting to be removed.
std::filesystem::path RemovedName(const std::filesystem::path& location, const std::string& name);

// Whether a name in `backups/` is one waiting to be removed.
bool IsRemovedName(const std::string& name);

// Starts a process that removes every folder waiting in `location` (and
// any renamed there while it runs), never through a link, and outlives the
// caller without holding anything the caller holds open (its folder lock
// above all). Without a process, the folders are removed here.
void RemoveInBackground(const std::filesystem::path& location);

// Waits until every process removing folders in `location` has finished.
void WaitForRemovals(const std::filesystem::path& location);

} // namespace qs::backup
