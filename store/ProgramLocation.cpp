/*
 * Works out where records live when no folder is given, and makes that folder.
 * DefaultProgramDirectory reads the running executable from /proc/self/exe. It then asks
 * InSystemLayout whether the partner executable lies at its configured relative place rather than
 * beside it. If so, the records go to UserRecordFolder, built from environment variables;
 * otherwise they go beside the executable.
 */
#include "store/ProgramLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "files/Folders.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"

namespace qs {
namespace fs = std::filesystem;

const char* const kCommandExecutable = QS_COMMAND_EXECUTABLE_NAME;
const char* const kWindowsExecutable = QS_WINDOWS_EXECUTABLE_NAME;

namespace {

// Where each executable finds the other in the system layout.
constexpr char kBinToWindows[] = QS_BIN_TO_WINDOWS;
constexpr char kWindowsToBin[] = QS_WINDOWS_TO_BIN;

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

fs::path homeFolder() {
    // HOME counts only when it is absolute. Otherwise the user database's entry for the effective
    // user is used, and "/" when even that is missing.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? fs::path(entry->pw_dir) : fs::path("/");
}

fs::path runningExecutable() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe;
}

} // namespace

fs::path WindowsExecutableFor(const fs::path& command) {
    const fs::path beside = command.parent_path() / kWindowsExecutable;
    if (isFile(beside)) return beside;
    const fs::path installed = (command.parent_path() / kBinToWindows / kWindowsExecutable).lexically_normal();
    // The path beside wins when both exist. When neither exists, the path beside is returned
    // anyway.
    return isFile(installed) ? installed : beside;
}

bool InSystemLayout(const fs::path& executable) {
    const fs::path name = executable.filename();
    const fs::path folder = executable.parent_path();
    const char* otherName = name == kCommandExecutable   ? kWindowsExecutable
                            : name == kWindowsExecutable ? kCommandExecutable
                                                         : nullptr;
    // Any other file name, or the partner found beside it, means not the system layout.
    if (!otherName || isFile(folder / otherName)) return false; // a program folder
    const fs::path other =
        (folder / (otherName == kWindowsExecutable ? kBinToWindows : kWindowsToBin) / otherName).lexically_normal();
    // The partner must resolve to a different folder, since a layout path that normalizes back
    // onto `folder` describes a program folder.
    return other.parent_path() != folder.lexically_normal() && isFile(other);
}

fs::path UserRecordFolder() {
    if (const char* chosen = std::getenv("QINGSONG_HOME"); chosen && *chosen) {
        std::error_code error;
        const fs::path folder = fs::absolute(chosen, error);
        // A relative QINGSONG_HOME is resolved against the current directory; if that fails, it is
        // used as given.
        return error ? fs::path(chosen) : folder;
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path dataHome = data && *data == '/' ? fs::path(data) : homeFolder() / ".local" / "share";
    return dataHome / kInstallFolderName;
}

std::string DefaultProgramDirectory() {
    // Worked out on the first call and kept in a static, so later changes to the environment or
    // working directory have no effect.
    static const std::string folder = [] {
        const fs::path exe = runningExecutable();
        if (exe.empty()) return std::string(".");
        return InSystemLayout(exe) ? UserRecordFolder().string() : exe.parent_path().string();
    }();
    return folder;
}

bool MakeProgramDirectory() {
    const fs::path folder = fs::path(ProgramDirectory()).lexically_normal();
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    // The folders above it, as the XDG rules ask: made for this user alone.
    fs::path above;
    // Each ancestor is made in turn from the root down. EEXIST is passed over, so existing folders
    // keep their modes, and any other mkdir failure returns false with errno set.
    for (const fs::path& part : folder.parent_path()) {
        above /= part;
        if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return files::MakePrivateFolder(folder);
}

} // namespace qs
