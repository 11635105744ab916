#pragma once
// What the sync core's tests share: a fresh folder per test, one key derived
// once for the whole run (Argon2id takes a good part of a second), files
// read and written byte for byte, and messages made in a line.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "sync/core/Machine.h"
#include "sync/core/Message.h"
#include "sync/core/SyncKey.h"

namespace qs::sync {

// Messages and keys in a failure's words: machine, sequence, record, changes.
inline void PrintTo(const FieldChange& change, std::ostream* out) {
    *out << (change.field == kRemovedField ? "(removed)" : change.field) << ": " << change.before << " -> "
         << change.after;
}
inline void PrintTo(const MessageKey& key, std::ostream* out) {
    *out << key.machine.substr(0, 6) << "#" << key.sequence;
}
inline void PrintTo(const Message& message, std::ostream* out) {
    PrintTo(message.key(), out);
    *out << " " << message.record.substr(0, 6);
    for (const FieldChange& change : message.changes) *out << " " << change.field << "=" << change.after;
}

} // namespace qs::sync

namespace qs::sync::testing {

namespace fs = std::filesystem;

inline constexpr char kPassword[] = "账户密码-123";

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "qs-sync-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return folder_; }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

private:
    fs::path folder_;
};

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The key of every test's sync folder, under kPassword.
inline const SyncKey& TestKey() {
    static const SyncKey key = [] {
        KeyOrigin origin;
        origin.salt = std::string(kSaltBytes, 's');
        return *DeriveSyncKey(kPassword, origin);
    }();
    return key;
}

inline Machine TestMachine(const std::string& name) { return {NewRandomId(), name}; }

// A folder nothing can be written into, even by root (immutable, where the
// file system allows it); undone when it ends. ok() is false where neither
// works.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            ok_ = ::chmod(folder.c_str(), 0500) == 0;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        immutable_ = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) ::close(fd);
        ok_ = immutable_;
    }
    ~ReadOnlyFolder() {
        if (!immutable_) {
            ::chmod(folder_.c_str(), 0700);
            return;
        }
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return ok_; }

private:
    fs::path folder_;
    bool ok_ = false;
    bool immutable_ = false;
};

} // namespace qs::sync::testing
