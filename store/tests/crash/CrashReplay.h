#pragma once
// What the crash tests share: running a write in a child process under the
// file trace (FileTraceShim), reading the trace back, and the disk a power
// cut may leave after any prefix of it.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qs::crash {

struct Child {
    bool killed = false;
    int exitCode = -1;
};

// Runs `program` with `arguments` and the shim preloaded, tracing the calls
// that change files directly in `folder` to `log`; with killAt > 0 the
// child is killed just before its killAt-th such call.
Child RunTraced(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                const std::string& log, long killAt);

struct Event {
    std::uint32_t kind;
    std::string name, other;
    std::int64_t offset;
    std::string data;
};

std::vector<Event> ReadTrace(const std::string& log);

// The disk as a power cut may leave it: files and folders by number, each
// file with what reached the disk and what the system cache holds, each
// folder with its entries likewise (names to numbers). Names in events are
// paths under the traced folder, whose own number is 0.
class Disk {
public:
    explicit Disk(const std::string& folder);

    void apply(const Event& event);

    // The files whose unsynced bytes a power cut may keep or drop, each on
    // its own.
    std::vector<std::size_t> unsyncedFiles() const;

    // Writes the disk into `folder`: the unsynced bytes of the files in
    // `keptBytes` kept, the others' dropped, and the unsynced entries of
    // every folder kept or dropped. The result names the state.
    std::string materialize(const std::string& folder, const std::set<std::size_t>& keptBytes, bool keepEntries) const;

private:
    struct Node {
        bool folder = false;
        std::string durable, cached;                                  // a file's bytes
        std::map<std::string, std::size_t> durableNames, cachedNames; // a folder's entries
    };
    std::size_t load(const std::string& path, bool folder);
    // The folder holding `path` (as the cache sees it) and the last name.
    Node* parentOf(const std::string& path, std::string& name);
    Node* find(const std::string& path);
    void write(std::size_t number, const std::string& path, const std::set<std::size_t>& keptBytes, bool keepEntries,
               std::string& state) const;

    std::vector<Node> nodes_;
};

// Every state a power cut may leave after each traced call in turn: each
// file's unsynced bytes kept or dropped on its own (a write touches few
// files), with the folders' unsynced entries kept or dropped. Each distinct
// state is laid out in `cut` once and `visit` runs on it, told whether the
// whole write had returned and where the cut fell. False when a call leaves
// more than six files unsynced: too many states to try.
bool ForEachPowerCutState(Disk& disk, const std::vector<Event>& events, const std::string& cut,
                          const std::function<void(bool acknowledged, const std::string& where)>& visit);

} // namespace qs::crash
