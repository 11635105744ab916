#pragma once
// This machine as the sync folder knows it: a name the user chose once
// (办公室, 家里) and a random id, kept in a small file in the program folder.
#include <filesystem>
#include <optional>
#include <string>

#include "sync/core/Message.h"
#include "sync/core/Outcome.h"

namespace qs::sync {

inline constexpr char kMachineFileName[] = "sync-machine";

struct Machine {
    MachineId id;
    std::string name;
};

// Whether `name` can name a machine: 1 to 32 characters (UTF-8), no line
// break nor other control character.
bool IsMachineName(const std::string& name);

// The machine of the program folder, if it was named.
std::optional<Machine> ReadMachine(const std::filesystem::path& programFolder, Outcome& outcome);

// The machine of the program folder: the one named before (the name given
// now is then ignored: a machine is named once), else a new one with a new
// random id, written before it is returned.
std::optional<Machine> NameMachine(const std::filesystem::path& programFolder, const std::string& name,
                                   Outcome& outcome);

} // namespace qs::sync
