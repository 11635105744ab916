// Preloaded into a child process of the crash tests. It records every call
// that changes a file or folder under one folder (QS_TRACE_DIR) to a log
// (QS_TRACE_LOG): creations of files and folders, writes, truncations,
// syncs of files and of folders, unlinks and renames, with the bytes
// written. Names are logged relative to that folder. With QS_KILL_AT=N the
// process kills itself with SIGKILL just before the Nth such call, so the
// call and everything after it never happen.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "store/tests/crash/TraceEvent.h"

// fdPaths is indexed by descriptor number, so a descriptor at or above this bound is never
// remembered and its writes and syncs are never logged.
enum { kMaxFds = 4096 };

// traceDir holds the realpath form of QS_TRACE_DIR. Every path is matched against it by prefix,
// and logged names are whatever follows it and its slash.
static char traceDir[PATH_MAX];
static size_t traceDirLength;
// logFd stays -1 when either variable is unset or the folder cannot be resolved; tracedPath then
// returns NULL, so no call is logged or counted.
static int logFd = -1;
// With QS_KILL_AT unset, or text atol reads as 0, killAt is 0. eventCount reaches 1 on its first
// increment and is never equal to 0, so no kill happens.
static long killAt;
// eventCount counts creations, truncations, writes, syncs, unlinks, mkdirs and renames in the
// order they happen. A kill at N stops the process just before the Nth of them.
static long eventCount;
// Each entry is a malloc'ed string owned here. It is set by remember and freed on close, on
// fclose, or when the number is remembered again.
static char* fdPaths[kMaxFds];  // traced descriptors: their path

// realWrite is resolved first so that writeAll reaches the log through the next write in the
// chain, not through the traced write below.
static ssize_t (*realWrite)(int, const void*, size_t);

static void setUp(void) __attribute__((constructor));
static void setUp(void) {
    realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* dir = getenv("QS_TRACE_DIR");
    const char* log = getenv("QS_TRACE_LOG");
    if (!dir || !log || !realpath(dir, traceDir)) return;
    traceDirLength = strlen(traceDir);
    // The log is opened through the next open in the chain, bypassing openTraced. O_APPEND adds
    // each event at the end, and O_CLOEXEC keeps the descriptor from surviving an exec.
    int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    logFd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char* kill = getenv("QS_KILL_AT");
    killAt = kill ? atol(kill) : 0;
}

// The absolute form of `path` when it lies directly in the traced folder
// (or is the folder itself); NULL otherwise. The result is malloc'ed.
static char* tracedPath(int dirFd, const char* path) {
    if (logFd < 0 || !path) return NULL;
    char absolute[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(absolute, sizeof absolute, "%s", path);
    } else {
        char base[PATH_MAX];
        // A relative path is joined to the remembered path of dirFd when that descriptor is known
        // here, else to the current directory. For example, "MRK.edb" under a descriptor
        // remembered as "/s/work" becomes "/s/work/MRK.edb".
        if (dirFd != AT_FDCWD && dirFd >= 0 && dirFd < kMaxFds && fdPaths[dirFd]) snprintf(base, sizeof base, "%s", fdPaths[dirFd]);
        else if (!getcwd(base, sizeof base)) return NULL;
        snprintf(absolute, sizeof absolute, "%s/%s", base, path);
    }
    // The prefix test alone would also accept "/s/workshop" for "/s/work". The check on rest[0]
    // being a slash then rejects it.
    if (strncmp(absolute, traceDir, traceDirLength) != 0) return NULL;
    const char* rest = absolute + traceDirLength;
    // The folder itself is returned as traceDir exactly, with or without a trailing slash, so
    // logEvent can spot it with strcmp and log an empty name.
    if (*rest == '\0' || (rest[0] == '/' && rest[1] == '\0')) return strdup(traceDir);
    if (rest[0] != '/') return NULL;
    char* traced = strdup(absolute);
    const size_t length = strlen(traced);
    // One trailing slash is dropped, so "work/sub/" and "work/sub" log the same name.
    if (length > 0 && traced[length - 1] == '/') traced[length - 1] = '\0';
    return traced;
}

// A failed or empty write to the log ends the process with code 97 instead of carrying on with a
// partial event in the log.
static void writeAll(const void* data, size_t size) {
    const char* at = data;
    while (size > 0) {
        ssize_t n = realWrite(logFd, at, size);
        if (n <= 0) _exit(97);
        at += n;
        size -= (size_t)n;
    }
}

static void logEvent(uint32_t kind, const char* path, const char* other, int64_t offset, const void* data, uint64_t size);

// Counts the call, kills the process when its turn has come, else logs it.
static void record(uint32_t kind, const char* path, const char* other, int64_t offset, const void* data, uint64_t size) {
    // The kill comes before both the logging and the real call. The log then holds exactly the
    // calls before the Nth, and the Nth has no effect on any file.
    if (++eventCount == killAt) raise(SIGKILL);
    logEvent(kind, path, other, offset, data, size);
}

static void logEvent(uint32_t kind, const char* path, const char* other, int64_t offset, const void* data, uint64_t size) {
    // Adding traceDirLength + 1 skips the folder and its slash, so "/s/work/MRK.edb" is logged as
    // "MRK.edb". For a rename, other is the target, shortened the same way.
    const char* name = strcmp(path, traceDir) == 0 ? "" : path + traceDirLength + 1;
    const char* otherBase = other ? other + traceDirLength + 1 : "";
    // Each event is this fixed header, then the name bytes, then the other name's bytes, then the
    // data when there is any. A truncation carries its new length in the offset field, with size
    // 0.
    struct TraceEvent event = {kind, (uint32_t)strlen(name), (uint32_t)strlen(otherBase), 0, offset, size};
    writeAll(&event, sizeof event);
    writeAll(name, event.nameLength);
    writeAll(otherBase, event.otherLength);
    if (data) writeAll(data, size);
}

// remember takes ownership of path, which may be NULL. Storing NULL still frees and forgets any
// path left from an earlier file with the same number.
static void remember(int fd, char* path) {
    if (fd >= 0 && fd < kMaxFds) {
        free(fdPaths[fd]);
        fdPaths[fd] = path;
    } else {
        free(path);
    }
}

static const char* pathOf(int fd) { return fd >= 0 && fd < kMaxFds ? fdPaths[fd] : NULL; }

static int openTraced(const char* symbol, int dirFd, const char* path, int flags, mode_t mode) {
    char* traced = tracedPath(dirFd, path);
    int fd;
    if (traced) {
        struct stat info;
        // The stat before the real open tells whether the open creates the file or empties a
        // non-empty one. O_TRUNC on an empty file changes nothing, so it is not logged.
        const int existed = fstatat(dirFd, path, &info, 0) == 0;
        if ((flags & O_CREAT) && !existed) record(kTraceCreate, traced, NULL, 0, NULL, 0);
        if ((flags & O_TRUNC) && existed && info.st_size > 0) record(kTraceTruncate, traced, NULL, 0, NULL, 0);
    }
    if (strcmp(symbol, "openat") == 0 || strcmp(symbol, "openat64") == 0) {
        int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, symbol);
        fd = real(dirFd, path, flags, mode);
    } else {
        int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
        fd = real(path, flags, mode);
    }
    // An untraced file may take the number of a traced one closed behind
    // our back (by stdio): it is forgotten then.
    if (fd >= 0) remember(fd, traced);
    else free(traced);
    return fd;
}

// The mode is read only for O_CREAT or O_TMPFILE, the flags with which open is passed a third
// argument.
#define MODE_ARG(flags)                                                        \
    mode_t mode = 0;                                                           \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                     \
        va_list args;                                                          \
        va_start(args, flags);                                                 \
        mode = (mode_t)va_arg(args, int);                                      \
        va_end(args);                                                          \
    }

int open(const char* path, int flags, ...) { MODE_ARG(flags) return openTraced("open", AT_FDCWD, path, flags, mode); }
int open64(const char* path, int flags, ...) { MODE_ARG(flags) return openTraced("open64", AT_FDCWD, path, flags, mode); }
int openat(int dirFd, const char* path, int flags, ...) { MODE_ARG(flags) return openTraced("openat", dirFd, path, flags, mode); }
int openat64(int dirFd, const char* path, int flags, ...) { MODE_ARG(flags) return openTraced("openat64", dirFd, path, flags, mode); }

int close(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    // The path is forgotten before the real close, so a later untraced file given the same number
    // is not logged under it.
    if (fd >= 0 && fd < kMaxFds && fdPaths[fd]) {
        free(fdPaths[fd]);
        fdPaths[fd] = NULL;
    }
    return real(fd);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    if (pathOf(fd)) record(kTraceWrite, pathOf(fd), NULL, offset, data, size);
    return real(fd, data, size, offset);
}

// pwrite forwards to the pwrite64 above, so it is logged once through that path.
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) { return pwrite64(fd, data, size, offset); }

ssize_t write(int fd, const void* data, size_t size) {
    // lseek gives the descriptor's current position, taken before the real write moves it.
    if (pathOf(fd)) record(kTraceWrite, pathOf(fd), NULL, lseek(fd, 0, SEEK_CUR), data, size);
    return realWrite(fd, data, size);
}

int ftruncate64(int fd, off_t size) {
    static int (*real)(int, off_t);
    if (!real) real = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate64");
    // The new length travels in the offset field, as logEvent expects for truncations.
    if (pathOf(fd)) record(kTraceTruncate, pathOf(fd), NULL, size, NULL, 0);
    return real(fd, size);
}

int ftruncate(int fd, off_t size) { return ftruncate64(fd, size); }

// Writes that bypass the traced calls (stdio's, a library's own) are known
// once the file is synced: its whole content is logged then, as written
// just before the sync, without a kill point of its own.
static void logContent(int fd, const char* path) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // At least one byte is allocated, so an empty file still gets a non-NULL buffer.
    char* bytes = malloc(info.st_size > 0 ? (size_t)info.st_size : 1);
    if (!bytes) return;
    const ssize_t got = pread(fd, bytes, (size_t)info.st_size, 0);
    // Only a complete read is logged. The truncation to the current size followed by a write of
    // every byte from offset 0 describes the file as exactly these bytes.
    if (got == info.st_size) {
        // logEvent is used here, not record, so these two events are neither counted nor kill
        // points.
        logEvent(kTraceTruncate, path, NULL, info.st_size, NULL, 0);
        logEvent(kTraceWrite, path, NULL, 0, bytes, (uint64_t)got);
    }
    free(bytes);
}

static int syncTraced(const char* symbol, int fd) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, symbol);
    const char* path = pathOf(fd);
    if (path) {
        struct stat info;
        // fstat tells a folder descriptor from a file; only a file's content is logged before its
        // sync event.
        const int folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        // A sync is counted once and may be the kill point. A killed sync leaves neither its
        // content nor its sync event in the log.
        if (++eventCount == killAt) raise(SIGKILL);
        if (!folder) logContent(fd, path);
        logEvent(folder ? kTraceSyncFolder : kTraceSync, path, NULL, 0, NULL, 0);
    }
    return real(fd);
}

// Files made by mkstemp and its kin (opened inside the C library, out of
// the reach of the open() above).
static int madeTemporary(const char* symbol, char* pattern, int flags) {
    int (*real)(char*, int) = (int (*)(char*, int))dlsym(RTLD_NEXT, symbol);
    // The name exists only after the real call fills in the pattern, so the creation is recorded
    // after the file is made.
    const int fd = real(pattern, flags);
    if (fd < 0) return fd;
    char* traced = tracedPath(AT_FDCWD, pattern);
    if (traced) record(kTraceCreate, traced, NULL, 0, NULL, 0);
    remember(fd, traced);
    return fd;
}

int mkostemp(char* pattern, int flags) { return madeTemporary("mkostemp", pattern, flags); }
int mkostemp64(char* pattern, int flags) { return madeTemporary("mkostemp64", pattern, flags); }

// stdio closes its descriptor inside the C library.
int fclose(FILE* stream) {
    static int (*real)(FILE*);
    if (!real) real = (int (*)(FILE*))dlsym(RTLD_NEXT, "fclose");
    // fileno is read before the real fclose, while the stream is still valid.
    const int fd = stream ? fileno(stream) : -1;
    if (fd >= 0 && fd < kMaxFds && fdPaths[fd]) {
        free(fdPaths[fd]);
        fdPaths[fd] = NULL;
    }
    return real(stream);
}

int fsync(int fd) { return syncTraced("fsync", fd); }
int fdatasync(int fd) { return syncTraced("fdatasync", fd); }

// Whether a folder holds nothing (only then can it be removed).
static int emptyFolder(int dirFd, const char* path) {
    // The C library's own openat: this descriptor is closed inside it.
    int (*realOpenat)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    // The C library's openat is called directly, so this probing descriptor is never remembered.
    const int fd = realOpenat(dirFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    int entries = 0;
    for (struct dirent* entry; (entry = readdir(dir));)
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) ++entries;
    closedir(dir);
    return entries == 0;
}

static int unlinkTraced(const char* symbol, int dirFd, const char* path, int flags) {
    char* traced = tracedPath(dirFd, path);
    struct stat info;
    // A target is logged only if it exists. A folder is logged only when the call is not unlink
    // and the folder is empty, since unlink cannot remove a folder and a non-empty folder cannot
    // be removed.
    if (traced && fstatat(dirFd, path, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISDIR(info.st_mode) || (strcmp(symbol, "unlink") != 0 && emptyFolder(dirFd, path))))
        record(kTraceUnlink, traced, NULL, 0, NULL, 0);
    free(traced);
    // rmdir and remove take a path alone; unlinkat also takes dirFd and flags.
    if (strcmp(symbol, "rmdir") == 0) {
        int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, symbol);
        return real(path);
    }
    if (strcmp(symbol, "unlinkat") == 0) {
        int (*real)(int, const char*, int) = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, symbol);
        return real(dirFd, path, flags);
    }
    int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, symbol);
    return real(path);
}

int unlink(const char* path) { return unlinkTraced("unlink", AT_FDCWD, path, 0); }
int unlinkat(int dirFd, const char* path, int flags) { return unlinkTraced("unlinkat", dirFd, path, flags); }
int remove(const char* path) { return unlinkTraced("remove", AT_FDCWD, path, 0); }
int rmdir(const char* path) { return unlinkTraced("rmdir", AT_FDCWD, path, 0); }

static int mkdirTraced(const char* symbol, int dirFd, const char* path, mode_t mode) {
    char* traced = tracedPath(dirFd, path);
    struct stat info;
    // A mkdir is logged only when nothing exists at the path yet, because otherwise the real mkdir
    // fails and changes nothing.
    if (traced && fstatat(dirFd, path, &info, AT_SYMLINK_NOFOLLOW) != 0) record(kTraceMkdir, traced, NULL, 0, NULL, 0);
    free(traced);
    if (strcmp(symbol, "mkdirat") == 0) {
        int (*real)(int, const char*, mode_t) = (int (*)(int, const char*, mode_t))dlsym(RTLD_NEXT, symbol);
        return real(dirFd, path, mode);
    }
    int (*real)(const char*, mode_t) = (int (*)(const char*, mode_t))dlsym(RTLD_NEXT, symbol);
    return real(path, mode);
}

int mkdir(const char* path, mode_t mode) { return mkdirTraced("mkdir", AT_FDCWD, path, mode); }
int mkdirat(int dirFd, const char* path, mode_t mode) { return mkdirTraced("mkdirat", dirFd, path, mode); }

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    // Both names are resolved against the current directory. A rename is logged only when both
    // ends lie in the folder and the source exists, so moves into or out of the folder leave no
    // event.
    char* tracedFrom = tracedPath(AT_FDCWD, from);
    char* tracedTo = tracedPath(AT_FDCWD, to);
    if (tracedFrom && tracedTo && access(from, F_OK) == 0) record(kTraceRename, tracedFrom, tracedTo, 0, NULL, 0);
    free(tracedFrom);
    free(tracedTo);
    return real(from, to);
}
