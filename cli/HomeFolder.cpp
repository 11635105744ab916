/*
 * Looks at a given path in steps (its absolute form, existence, being a folder, ownership by the
 * effective user, read and search access) and stops at the first step that fails, with the reason
 * as the refusal. Only a usable folder gets its links resolved and is checked for the record
 * files.
 */
#include "cli/HomeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "store/RecordFiles.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

// Why a path could not be looked at.
std::string reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "没有权限";
        case ELOOP:
            return "链接绕成了圈";
        case ENAMETOOLONG:
            return "路径太长";
        default:
            return std::string("系统错误 ") + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

bool present(const fs::path& path) {
    struct stat info;
    // lstat, so a link of that name counts as present even when it points nowhere.
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

HomeFolder LookAtHomeFolder(const std::string& given) {
    HomeFolder folder;
    folder.path = given;
    std::error_code error;
    const fs::path absolute = fs::absolute(given, error);
    // An empty path is refused as a folder that does not exist.
    if (error || given.empty()) {
        folder.refusal = "文件夹不存在：" + given;
        return folder;
    }
    folder.path = absolute.string();
    struct stat info;
    // stat follows links, so a link to a folder is judged by the folder it points to.
    if (::stat(absolute.c_str(), &info) != 0) {
        const int failed = errno;
        folder.refusal = failed == ENOENT || failed == ENOTDIR
                             ? "文件夹不存在：" + given
                             : "无法查看文件夹：" + folder.path + "（" + reason(failed) + "）";
        return folder;
    }
    if (!S_ISDIR(info.st_mode)) {
        folder.refusal = "不是文件夹：" + folder.path;
        return folder;
    }
    if (info.st_uid != ::geteuid()) {
        folder.refusal = "文件夹属于另一个用户（uid " + std::to_string(info.st_uid) + "）：" + folder.path +
                         "；程序只使用当前用户自己的文件夹，请以文件夹的主人运行";
        return folder;
    }
    // AT_EACCESS checks with the effective ids, as the ownership check above does with geteuid.
    if (::faccessat(AT_FDCWD, absolute.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
        folder.refusal = "无法进入文件夹：" + folder.path + "（" + reason(errno) + "）";
        return folder;
    }
    const fs::path resolved = fs::canonical(absolute, error);
    // If canonical fails, the absolute path is kept.
    if (!error) folder.path = resolved.string();
    const fs::path path(folder.path);
    folder.holdsRecords =
        present(path / fs::path(WorkLogFilePath()).filename()) || present(path / fs::path(UserFilePath()).filename());
    return folder;
}

} // namespace qs::cli
