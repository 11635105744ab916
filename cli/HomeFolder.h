#pragma once
// The program folder a command works on (the executable's, or the one given
// with --home), looked at before anything in it is used or changed. A path
// that is no folder, a folder this user cannot enter and another user's
// folder are refused with the reason: a command never writes into someone
// else's folder (as root, it would leave files there that their owner
// cannot use). Only a folder that holds the program's record files is a
// program folder, to be locked and closed to other users; any other folder
// is left as it was.
#include <string>

namespace qs::cli {

struct HomeFolder {
    std::string path;          // absolute, links resolved (as given when it cannot be used)
    std::string refusal;       // why it cannot be used (UTF-8); empty when it can
    bool holdsRecords = false; // MRK.edb or DLK.edb is there, or a restore's files

    bool usable() const { return refusal.empty(); }
};

// Looks at `given` (relative to the current folder) without changing anything.
HomeFolder LookAtHomeFolder(const std::string& given);

} // namespace qs::cli
