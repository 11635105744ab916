#pragma once
// The one way the program writes a file: whole or not at all, and its
// owner's alone from the moment it exists.
//
// The content goes into a new file beside the target (same folder, so the
// rename cannot cross file systems), created with mode 0600 whatever the
// umask. commit() syncs it, renames it over the target and syncs the folder,
// so that once commit() has returned the new file survives a power cut, and
// before that the target is as it was. A failure at any step (or an object
// destroyed without commit()) removes the new file.
//
//     files::SafeFile file(path);
//     file.write(text);            // or stream(), descriptor(), temporaryPath()
//     if (!file.commit()) ...      // failedStep() and error() say why
#include <cstdio>
#include <string>
#include <string_view>

namespace qs::files {

// The step of writing that failed.
enum class Step {
    None,
    Create, // the new file could not be made beside the target
    Write,  // writing or syncing its content failed (or the writer said so)
    Rename, // it could not take the target's name
};

// Where the new file is made.
enum class Placement {
    Beside, // beside the target, renamed over it by commit()
    // Under the target's own name, in a new folder that is written whole
    // and then renamed into place by its writer, who syncs the folder once
    // for all its files (a backup being staged): the name must be free,
    // commit() syncs the file and leaves the folder to that writer.
    InStagedFolder,
};

class SafeFile {
public:
    // Makes the new file beside `target`; check ok() before writing.
    explicit SafeFile(std::string target, Placement placement = Placement::Beside);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool ok() const { return step_ == Step::None; }
    Step failedStep() const { return step_; }
    int error() const { return error_; }                    // errno of the failed step; 0 for fail(message)
    const std::string& message() const { return message_; } // the writer's words given to fail()
    const std::string& target() const { return target_; }

    // Three ways to write, one per kind of writer:
    // the new file's path, for libraries that open the file themselves;
    const std::string& temporaryPath() const { return temporary_; }
    // its open descriptor, for writers that take one (a QFile, write(2));
    int descriptor() const { return fd_; }
    // a stream on it, for writers that take a FILE*; closed by commit().
    std::FILE* stream();
    // Or the bytes at once: appends them; false (and the failure kept) when
    // they could not be written.
    bool write(std::string_view bytes);

    // Starts writing to disk what was written so far, without waiting, so
    // that commit() has less to wait for. Only a hint.
    void startWriteback();

    // Records a failure of the writer; commit() then only cleans up. The
    // first failure is the one kept.
    void fail(std::string message);

    // Syncs the new file, renames it over the target and syncs the folder.
    // False when any step failed (the target is then as it was).
    bool commit();

private:
    void failWith(Step step, int error);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr; // owns fd_ once made
    Step step_ = Step::None;
    int error_ = 0;
    std::string message_;
    bool committed_ = false;
    Placement placement_ = Placement::Beside;
};

// Appends `bytes` to `path`, an existing regular file (never followed
// through a link), and syncs it: a log that grows in place. When a step
// fails the file is cut back to its size before, so a failed append leaves
// no half record at its end (unless cutting back failed as well). False
// with errno set.
bool AppendDurably(const std::string& path, std::string_view bytes);

// Removes what a SafeFile for `target` left behind when the process was
// killed before commit() (the new files beside it). For a folder's start-up
// tidying, while nothing writes that target.
void RemoveUnfinished(const std::string& target);

} // namespace qs::files
