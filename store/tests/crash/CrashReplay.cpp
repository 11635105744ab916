/*
 * Records the file-changing calls that a child process makes, then rebuilds the disk states a
 * power cut could leave after each one. RunTraced runs the program with the trace shim preloaded
 * and set up through environment variables. ReadTrace parses the binary log into Events. Disk
 * loads the folder as it stands before the run and applies events in logged order, keeping each
 * file's cached and durable bytes apart, and each folder's cached and durable entries apart.
 * ForEachPowerCutState walks through the events, writes every combination of kept and dropped
 * unsynced data into a folder, and visits each distinct state once.
 */
#include "store/tests/crash/CrashReplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/tests/crash/TraceEvent.h"

namespace qs::crash {
namespace fs = std::filesystem;

// The child learns the shim path, trace folder, log and kill point from its environment. The ASan
// options let a sanitized program start with another library preloaded ahead of its runtime.
Child RunTraced(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                const std::string& log, long killAt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", QS_TRACE_SHIM, 1);
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        ::setenv("QS_TRACE_DIR", folder.c_str(), 1);
        ::setenv("QS_TRACE_LOG", log.c_str(), 1);
        ::setenv("QS_KILL_AT", std::to_string(killAt).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child with 127 and does not run exit
        // handlers or flush streams copied from the parent.
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Child child;
    // killed is true only for SIGKILL. Any other signal gives killed false and exitCode -1.
    child.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

// Each record is a fixed-size TraceEvent header followed by the name, the other name and, for
// writes only, the written bytes. The loop ends at the first header that cannot be read whole.
std::vector<Event> ReadTrace(const std::string& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<Event> events;
    TraceEvent header;
    while (in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        Event event{header.kind,
                    std::string(header.nameLength, '\0'),
                    std::string(header.otherLength, '\0'),
                    header.offset,
                    {}};
        in.read(event.name.data(), header.nameLength);
        in.read(event.other.data(), header.otherLength);
        if (header.kind == kTraceWrite) {
            event.data.resize(header.size);
            in.read(event.data.data(), static_cast<std::streamsize>(header.size));
        }
        events.push_back(std::move(event));
    }
    return events;
}

Disk::Disk(const std::string& folder) { load(folder, true); }

// Numbers nodes depth first, starting with the folder itself as 0. nodes_ may reallocate during
// the recursive calls, so the code indexes nodes_[number] again each time rather than holding a
// reference. Everything present before the run counts as durable, so cached and durable start
// equal.
std::size_t Disk::load(const std::string& path, bool folder) {
    const std::size_t number = nodes_.size();
    nodes_.push_back({});
    nodes_[number].folder = folder;
    if (!folder) {
        std::ifstream in(path, std::ios::binary);
        nodes_[number].cached = nodes_[number].durable =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return number;
    }
    for (const auto& entry : fs::directory_iterator(path)) {
        // Entries that are neither regular files nor folders are left out of the model.
        if (!entry.is_regular_file() && !entry.is_directory()) continue;
        const std::size_t child = load(entry.path().string(), entry.is_directory());
        nodes_[number].durableNames[entry.path().filename()] = nodes_[number].cachedNames[entry.path().filename()] =
            child;
    }
    return number;
}

// "a/b/c" gives name "c" and the parent found at "a/b". "c" gives name "c" and node 0.
Disk::Node* Disk::parentOf(const std::string& path, std::string& name) {
    const auto slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return slash == std::string::npos ? &nodes_[0] : find(path.substr(0, slash));
}

// Resolves through cached entries only. Returns null when a step is missing or passes through a
// file.
Disk::Node* Disk::find(const std::string& path) {
    if (path.empty()) return &nodes_[0];
    std::string name;
    Node* parent = parentOf(path, name);
    if (!parent || !parent->folder) return nullptr;
    const auto entry = parent->cachedNames.find(name);
    return entry == parent->cachedNames.end() ? nullptr : &nodes_[entry->second];
}

// Changes only the cached side, except the sync events, which copy cached into durable. Create and
// mkdir always add a fresh node, so a name already present is pointed at the new empty node.
void Disk::apply(const Event& event) {
    std::string name;
    switch (event.kind) {
        case kTraceCreate:
        case kTraceMkdir: {
            const std::size_t number = nodes_.size();
            nodes_.push_back({});
            nodes_[number].folder = event.kind == kTraceMkdir;
            if (Node* parent = parentOf(event.name, name)) parent->cachedNames[name] = number;
            break;
        }
        case kTraceWrite:
            if (Node* file = find(event.name); file && !file->folder) {
                // Writing past the end fills the gap with zeros. A 4-byte file given 3 bytes at
                // offset 6 grows to 9 bytes, with bytes 4 and 5 zero.
                const auto end = static_cast<std::size_t>(event.offset) + event.data.size();
                if (file->cached.size() < end) file->cached.resize(end, '\0');
                file->cached.replace(static_cast<std::size_t>(event.offset), event.data.size(), event.data);
            }
            break;
        case kTraceTruncate:
            if (Node* file = find(event.name); file && !file->folder)
                file->cached.resize(static_cast<std::size_t>(event.offset), '\0');
            break;
        case kTraceSync:
            if (Node* file = find(event.name); file && !file->folder) file->durable = file->cached;
            break;
        case kTraceSyncFolder:
            if (Node* folder = find(event.name); folder && folder->folder) folder->durableNames = folder->cachedNames;
            break;
        case kTraceUnlink:
            // Only the cached entry goes. The durable entry still names the node until its folder
            // is synced.
            if (Node* parent = parentOf(event.name, name)) parent->cachedNames.erase(name);
            break;
        // The node number moves, so the file's bytes and sync state travel with it. `name` is
        // reused for the target's last part. If the target's parent cannot be found, the entry is
        // dropped.
        case kTraceRename: {
            Node* from = parentOf(event.name, name);
            if (!from || !from->cachedNames.contains(name)) break;
            const std::size_t number = from->cachedNames[name];
            from->cachedNames.erase(name);
            if (Node* to = parentOf(event.other, name)) to->cachedNames[name] = number;
            break;
        }
    }
}

// Scans every node, including ones no entry reaches any more.
std::vector<std::size_t> Disk::unsyncedFiles() const {
    std::vector<std::size_t> numbers;
    for (std::size_t number = 0; number < nodes_.size(); ++number)
        if (!nodes_[number].folder && nodes_[number].cached != nodes_[number].durable) numbers.push_back(number);
    return numbers;
}

// Appends to `state` each file's path and a hash of the bytes chosen for it, and each folder's
// path. Because std::map iterates names in sorted order, the same tree always yields the same
// string.
void Disk::write(std::size_t number, const std::string& path, const std::set<std::size_t>& keptBytes, bool keepEntries,
                 std::string& state) const {
    const Node& node = nodes_[number];
    if (!node.folder) {
        const std::string& bytes = keptBytes.contains(number) ? node.cached : node.durable;
        std::ofstream(path, std::ios::binary) << bytes;
        state += path + '\0' + std::to_string(std::hash<std::string>{}(bytes)) + '\0';
        return;
    }
    fs::create_directories(path);
    state += path + "/\0";
    for (const auto& [name, child] : keepEntries ? node.cachedNames : node.durableNames)
        write(child, path + "/" + name, keptBytes, keepEntries, state);
}

std::string Disk::materialize(const std::string& folder, const std::set<std::size_t>& keptBytes,
                              bool keepEntries) const {
    // Clears the folder first so nothing from the previous state remains.
    fs::remove_all(folder);
    std::string state;
    write(0, folder, keptBytes, keepEntries, state);
    return state;
}

bool ForEachPowerCutState(Disk& disk, const std::vector<Event>& events, const std::string& cut,
                          const std::function<void(bool acknowledged, const std::string& where)>& visit) {
    std::set<std::string> seen;
    // done counts the events applied so far. 0 is the disk before any call, and events.size() is
    // the state after the whole write returned.
    for (std::size_t done = 0; done <= events.size(); ++done) {
        if (done > 0) disk.apply(events[done - 1]);
        const bool acknowledged = done == events.size();
        const std::vector<std::size_t> unsynced = disk.unsyncedFiles();
        // Six unsynced files already give 64 byte choices times 2 entry choices.
        if (unsynced.size() > 6) return false;
        // Bit i of `keep` decides whether unsynced[i] keeps its cached bytes. With three unsynced
        // files, keep = 5 (binary 101) keeps files 0 and 2.
        for (unsigned keep = 0; keep < (1u << unsynced.size()); ++keep) {
            std::set<std::size_t> kept;
            for (std::size_t i = 0; i < unsynced.size(); ++i)
                if (keep & (1u << i)) kept.insert(unsynced[i]);
            for (const bool keepEntries : {false, true}) {
                const std::string state = disk.materialize(cut, kept, keepEntries);
                // A layout is written before this check. It is visited again only if the same
                // state appears with a different acknowledged flag.
                if (!seen.insert(std::to_string(acknowledged) + state).second) continue;
                visit(acknowledged, "cut after call " + std::to_string(done) + " of " + std::to_string(events.size()) +
                                        ", " + std::to_string(kept.size()) + " of " + std::to_string(unsynced.size()) +
                                        " files keep their unsynced bytes" +
                                        (keepEntries ? ", unsynced entries kept" : ", unsynced entries dropped"));
            }
        }
    }
    return true;
}

} // namespace qs::crash
