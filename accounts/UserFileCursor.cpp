/*
 * Paths are matched by file identity, not by spelling; an empty path, or one that cannot be
 * checked, counts as not the user file.
 */
#include "accounts/UserFileCursor.h"

#include "store/RecordFiles.h"
#include "store/RecordStore.h"

#include <filesystem>
#include <system_error>

namespace qs {

bool IsUserFilePath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    return std::filesystem::equivalent(path, UserFilePath(), error);
}

bool IsUserFileCurrent(const RecordStore& store) { return IsUserFilePath(store.CurrentFilePath()); }

} // namespace qs
