#pragma once
// What the crash tests share: running a write in a child process under the
// file trace (FileTraceShim), reading the trace back, and the disk a power
// cut may leave after any prefix of it.
#include <cstdint>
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

// The disk as a power cut may leave it: files by number, with what reached
// the disk and what the system cache holds; folder entries likewise. Only
// the files directly in the folder take part (the trace holds nothing else).
class Disk {
public:
    explicit Disk(const std::string& folder);

    void apply(const Event& event);

    // The files whose unsynced bytes a power cut may keep or drop, each on
    // its own.
    std::vector<std::size_t> unsyncedFiles() const;

    // Writes the disk into `folder`: the unsynced bytes of the files in
    // `keptBytes` kept, the others' dropped, and the unsynced folder entries
    // kept or dropped. The result names the state.
    std::string materialize(const std::string& folder, const std::set<std::size_t>& keptBytes, bool keepEntries) const;

private:
    struct File {
        std::string durable, cached;
    };
    std::vector<File> files_;
    std::map<std::string, std::size_t> durableNames_, cachedNames_;
};

} // namespace qs::crash
