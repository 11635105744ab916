#pragma once
// Folders the program keeps for itself (the backups), and what a name in
// them really is, looked at without following links.
#include <filesystem>

namespace qs::files {

// What lies at a path, the path's last part itself (a link is not followed).
enum class Kind {
    Missing,
    OwnFolder,    // a real folder of this user
    OwnFile,      // a real (regular) file of this user
    Link,         // a symbolic link, wherever it points
    OtherUsers,   // a real folder or file that belongs to someone else
    SomethingElse // a device, socket or pipe, or what cannot be looked at
};
Kind KindOf(const std::filesystem::path& path);

// Makes `path` a folder of this user's alone (mode 0700 from the moment it
// exists, whatever the umask) and syncs the folder holding it; a folder of
// this user that is already there is tightened to 0700. False with errno
// set when it cannot be made, and with ELOOP, ENOTDIR or EPERM when what is
// there is a link, not a folder, or another user's: such a path is never
// followed, changed or used.
bool MakePrivateFolder(const std::filesystem::path& path);

} // namespace qs::files
