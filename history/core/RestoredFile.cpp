/*
 * Writes a 恢复 entry into the staged restored copy, with the backup's name and, when the file it
 * replaces exists, opens and has at least one entry, that file's head hash. The replaced file is
 * only read, and its store goes out of scope before the staged copy is opened.
 */
#include "history/core/RestoredFile.h"

#include <filesystem>
#include <optional>

#include "history/core/History.h"
#include "store/RecordFiles.h"
#include "store/StoreErrors.h"

namespace qs::history {

int NoteRestoredFile(const std::string& staged, const std::string& current, const std::string& alias,
                     const std::string& backupName) {
    Source source(SourceKind::Restored);
    source.fileName = backupName;
    {
        std::error_code ec;
        RecordStore replaced;
        if (std::filesystem::exists(current, ec) && replaced.Open(current, alias, AccessPassword()))
            if (const std::optional<Head> head = ReadHead(replaced); head && head->entries > 0)
                source.replacedHead = head->hash;
    }
    RecordStore store;
    if (store.Open(staged, alias, AccessPassword()) && Note(store, source)) return err::kNone;
    const int code = LastErrorCode();
    // A failure that left no store code still returns kRecordWriteFailed, so a failed note never
    // reads as success.
    return code == err::kNone ? err::kRecordWriteFailed : code;
}

} // namespace qs::history
