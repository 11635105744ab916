#pragma once
// The restore of a record file, noted in its history: the restored copy
// gets an entry 恢复 before it takes the place of the file it replaces, so
// the entry comes with the file or neither does.
#include <string>

namespace qs::history {

// Notes the restore of the backup `backupName` in the history of the
// restored copy at `staged` (a record file of alias `alias`), which is to
// take the place of `current`: 恢复 with the backup's name and the head of
// the history it replaces ("" when `current` has none or cannot be read).
// The store's code on failure, else 0.
int NoteRestoredFile(const std::string& staged, const std::string& current, const std::string& alias,
                     const std::string& backupName);

} // namespace qs::history
