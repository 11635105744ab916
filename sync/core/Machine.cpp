/*
 * Reads and writes the machine file in the program folder, whose "id=" and "name=" lines hold the
 * machine's id and name. ReadMachine treats a missing file as no machine and leaves the outcome
 * cleared, but reports an unreadable or malformed file as MachineFileFailed. NameMachine calls it
 * first and writes a new id from NewRandomId only when no machine was read and no problem was
 * reported.
 */
#include "sync/core/Machine.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "files/SafeFile.h"

namespace qs::sync {
namespace {

constexpr char kIdLine[] = "id=";
constexpr char kNameLine[] = "name=";

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "办公室" is 9 bytes but 3
// characters.
std::size_t CharactersOf(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text)
        if ((byte & 0xc0) != 0x80) ++count;
    return count;
}

} // namespace

bool IsMachineName(const std::string& name) {
    if (name.empty() || CharactersOf(name) > 32) return false;
    for (unsigned char byte : name)
        if (byte < 0x20 || byte == 0x7f) return false;
    return true;
}

std::optional<Machine> ReadMachine(const std::filesystem::path& programFolder, Outcome& outcome) {
    outcome = {};
    const std::filesystem::path path = programFolder / kMachineFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Only a missing file is not a problem; any other open failure is reported with its errno
        // text.
        if (errno != ENOENT) outcome = {Problem::MachineFileFailed, std::strerror(errno)};
        return std::nullopt;
    }
    Machine machine;
    std::string line;
    // When a key repeats, its last line wins; lines with other keys are ignored.
    while (std::getline(in, line)) {
        if (line.rfind(kIdLine, 0) == 0) machine.id = line.substr(std::strlen(kIdLine));
        if (line.rfind(kNameLine, 0) == 0) machine.name = line.substr(std::strlen(kNameLine));
    }
    if (!IsId(machine.id) || !IsMachineName(machine.name)) {
        outcome = {Problem::MachineFileFailed, path.string()};
        return std::nullopt;
    }
    return machine;
}

std::optional<Machine> NameMachine(const std::filesystem::path& programFolder, const std::string& name,
                                   Outcome& outcome) {
    if (auto named = ReadMachine(programFolder, outcome)) return named;
    // A file that exists but failed is never overwritten with a new machine.
    if (!outcome.ok()) return std::nullopt;
    if (!IsMachineName(name)) {
        outcome = {Problem::NoMachineName, {}};
        return std::nullopt;
    }
    Machine machine{NewRandomId(), name};
    files::SafeFile file((programFolder / kMachineFileName).string());
    file.write(std::string(kIdLine) + machine.id + "\n" + kNameLine + machine.name + "\n");
    if (!file.commit()) {
        outcome = {Problem::MachineFileFailed, std::strerror(file.error())};
        return std::nullopt;
    }
    return machine;
}

} // namespace qs::sync
