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
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Child child;
    child.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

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

Disk::Disk(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files_.push_back({bytes, bytes});
        durableNames_[entry.path().filename()] = cachedNames_[entry.path().filename()] = files_.size() - 1;
    }
}

void Disk::apply(const Event& event) {
    auto file = cachedNames_.find(event.name);
    switch (event.kind) {
        case kTraceCreate:
            files_.push_back({});
            cachedNames_[event.name] = files_.size() - 1;
            break;
        case kTraceWrite:
            if (file == cachedNames_.end()) break;
            if (std::string& bytes = files_[file->second].cached; true) {
                const auto end = static_cast<std::size_t>(event.offset) + event.data.size();
                if (bytes.size() < end) bytes.resize(end, '\0');
                bytes.replace(static_cast<std::size_t>(event.offset), event.data.size(), event.data);
            }
            break;
        case kTraceTruncate:
            if (file != cachedNames_.end())
                files_[file->second].cached.resize(static_cast<std::size_t>(event.offset), '\0');
            break;
        case kTraceSync:
            if (file != cachedNames_.end()) files_[file->second].durable = files_[file->second].cached;
            break;
        case kTraceSyncFolder:
            durableNames_ = cachedNames_;
            break;
        case kTraceUnlink:
            cachedNames_.erase(event.name);
            break;
        case kTraceRename:
            if (file == cachedNames_.end()) break;
            cachedNames_[event.other] = file->second;
            cachedNames_.erase(event.name);
            break;
    }
}

std::vector<std::size_t> Disk::unsyncedFiles() const {
    std::vector<std::size_t> numbers;
    for (std::size_t number = 0; number < files_.size(); ++number)
        if (files_[number].cached != files_[number].durable) numbers.push_back(number);
    return numbers;
}

std::string Disk::materialize(const std::string& folder, const std::set<std::size_t>& keptBytes,
                              bool keepEntries) const {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string state;
    for (const auto& [name, number] : keepEntries ? cachedNames_ : durableNames_) {
        const std::string& bytes = keptBytes.contains(number) ? files_[number].cached : files_[number].durable;
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        state += name + '\0' + std::to_string(std::hash<std::string>{}(bytes)) + '\0';
    }
    return state;
}

} // namespace qs::crash
