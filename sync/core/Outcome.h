#pragma once
// How syncing fails, in the words the user reads.
#include <string>

namespace qs::sync {

enum class Problem {
    None,
    NoMachineName,     // a machine's name is empty, too long or holds a line break
    MachineFileFailed, // the machine's file in the program folder could not be read or written
    FolderMissing,     // the sync folder is not there (a drive not mounted, a folder removed)
    FolderReadOnly,    // the sync folder cannot be written
    WriteFailed,       // writing to the sync folder failed (a full disk)
    KeyFileDamaged,    // the folder's key file is no key file of ours
    OtherPassword,     // the folder's files were sealed under another account password
    OwnFileAhead,      // this machine's file holds changes its records lost (restored from a backup)
    NotJoined,         // no sync folder is chosen
    ProgramFolder,     // the folder chosen is the program folder itself
    RecordsFailed,     // the work log could not be read or written
};

struct Outcome {
    Problem problem = Problem::None;
    std::string detail; // the system's reason, a path
    bool ok() const { return problem == Problem::None; }
};

// The sentence that tells the user what went wrong (empty for none).
std::string Text(const Outcome& outcome);

} // namespace qs::sync
