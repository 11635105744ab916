#include "backup/core/BackupFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "backup/core/Removal.h"
#include "backup/core/Retention.h"
#include "backup/core/Snapshot.h"
#include "crypto/Sha256.h"
#include "files/Folders.h"
#include "files/SafeFile.h"
#include "files/SyncPath.h"
#include "history/core/RestoredFile.h"
#include "store/RecordFiles.h"
#include "store/StoreErrors.h"

namespace qs::backup {
namespace fs = std::filesystem;
namespace {

constexpr char kPartialPrefix[] = ".partial-";
// Beside the record files while a restore puts its copies in place.
constexpr char kStagedSuffix[] = ".restoring";
constexpr char kRestoreReady[] = ".restore-ready";

Outcome fileFailure(const fs::path& path, int error) { return {ProblemOfErrno(error), path.string()}; }

Outcome notOwn(const fs::path& path) { return {Problem::NotOwn, path.string()}; }

Outcome safeFileFailure(const files::SafeFile& file) {
    return fileFailure(file.target(), file.error() ? file.error() : EIO);
}

// The backup folder as a real folder of this user's alone, made when it is
// missing; a link or anything else in its place is refused, never followed.
Outcome ownFolder(const fs::path& folder) {
    if (files::MakePrivateFolder(folder)) return {};
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR || error == EPERM) return notOwn(folder);
    return fileFailure(folder, error);
}

std::uintmax_t folderSize(const fs::path& folder) {
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const std::string& name : BackedUpFileNames()) {
        if (files::KindOf(folder / name) != files::Kind::OwnFile) continue;
        const std::uintmax_t file = fs::file_size(folder / name, ec);
        if (!ec) size += file;
    }
    return size;
}

// The folder a backup is staged in: new, and this user's alone from the
// moment it exists. Not synced here: the backup's own syncs (of this folder
// with the summary, then of the backups after the rename) make it durable
// under its final name, and a power cut before them leaves no backup.
Outcome makeStagingFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 || ::chmod(folder.c_str(), 0700) != 0) return fileFailure(folder, errno);
    return {};
}

// Copies the bytes of a file (closed, or damaged past SQLite's reading)
// into a new file `to`, whole and synced. A link at `from` is not followed.
Outcome copyBytes(const fs::path& from, const fs::path& to, files::Placement placement = files::Placement::Beside) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return errno == ELOOP ? notOwn(from) : fileFailure(from, errno);
    files::SafeFile out(to.string(), placement);
    std::vector<char> buffer(1 << 20);
    ssize_t got;
    while (out.ok() && (got = ::read(in, buffer.data(), buffer.size())) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(in);
            return fileFailure(from, error);
        }
        out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(in);
    if (!out.commit()) return safeFileFailure(out);
    return {};
}

// A file unchanged since the newest backup (the same `identity`) is linked
// to that backup's copy instead of copied. Never to the file itself, which
// SQLite changes in place: a backup's files are never written, so a link
// between two backups shares no later change. The copy linked must still
// have the digest its summary gives, which the new backup then gives too.
std::optional<std::string> linkUnchanged(const BackupEntry* newest, const std::string& name,
                                         const std::string& identity, const fs::path& copy) {
    if (!newest || !newest->summary || identity.empty()) return std::nullopt;
    const auto source = newest->summary->sources.find(name);
    const auto digest = newest->summary->fileDigests.find(name);
    if (source == newest->summary->sources.end() || source->second != identity ||
        digest == newest->summary->fileDigests.end() || digest->second.empty())
        return std::nullopt;
    const fs::path from = newest->folder / name;
    if (files::KindOf(from) != files::Kind::OwnFile || ::link(from.c_str(), copy.c_str()) != 0) return std::nullopt;
    if (FileDigest(copy) == digest->second) return digest->second;
    std::error_code ec;
    fs::remove(copy, ec);
    return std::nullopt;
}

// Backups cut short (partial folders) join those waiting to be removed,
// never through a link (a link of that name is removed itself, its target
// left alone). Whether any folder waits to be removed.
bool setLeftoversAside(const fs::path& location) {
    bool waiting = false;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(location, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsRemovedName(name)) {
            waiting = true;
        } else if (name.starts_with(kPartialPrefix)) {
            if (files::KindOf(entry.path()) != files::Kind::OwnFolder)
                fs::remove(entry.path(), ec);
            else if (files::RenameDurably(entry.path(), RemovedName(location, name)))
                waiting = true;
            else
                fs::remove_all(entry.path(), ec);
        }
    }
    return waiting;
}

// Starts the removal of the folders set aside when the writer ends, if
// there are any, whichever way it ends.
struct RemovalAtEnd {
    const fs::path& location;
    bool due = false;
    ~RemovalAtEnd() {
        if (due) RemoveInBackground(location);
    }
};

} // namespace

BackupFolder::BackupFolder(fs::path programDirectory)
    : programDirectory_(std::move(programDirectory)), location_(programDirectory_ / "backups") {}

Outcome BackupFolder::check() const {
    switch (files::KindOf(location_)) {
        case files::Kind::Missing:
        case files::Kind::OwnFolder:
            return {};
        default:
            return notOwn(location_);
    }
}

std::vector<BackupEntry> BackupFolder::list() const { return entries(true); }

std::vector<BackupEntry> BackupFolder::entries(bool described) const {
    std::vector<BackupEntry> entries;
    if (files::KindOf(location_) != files::Kind::OwnFolder) return entries;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(location_, ec)) {
        const std::string name = entry.path().filename().string();
        const std::optional<Moment> takenAt = MomentOfFolderName(name);
        // A link, or another user's folder, is no backup of ours.
        if (!takenAt || files::KindOf(entry.path()) != files::Kind::OwnFolder) continue;
        entries.push_back({name, entry.path(), *takenAt, 0, std::nullopt});
        if (described) {
            entries.back().size = folderSize(entry.path());
            entries.back().summary = ReadSummary(entry.path());
        }
    }
    std::sort(entries.begin(), entries.end(), [](const BackupEntry& a, const BackupEntry& b) {
        return a.takenAt != b.takenAt ? a.takenAt > b.takenAt : a.name > b.name;
    });
    return entries;
}

std::optional<Moment> BackupFolder::newestTakenAt() const {
    std::optional<Moment> newest;
    if (files::KindOf(location_) != files::Kind::OwnFolder) return newest;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(location_, ec)) {
        const std::optional<Moment> takenAt = MomentOfFolderName(entry.path().filename().string());
        if (takenAt && (!newest || *takenAt > *newest) && files::KindOf(entry.path()) == files::Kind::OwnFolder)
            newest = takenAt;
    }
    return newest;
}

fs::path BackupFolder::uniqueFolder(Moment now) const {
    const std::string base = FolderNameOf(now);
    std::error_code ec;
    fs::path folder = location_ / base;
    for (int n = 2; fs::exists(folder, ec); ++n) folder = location_ / (base + "-" + std::to_string(n));
    return folder;
}

TakeResult BackupFolder::take(Moment now) { return write(now, false); }

// Writes a backup of the current files. With `keepDamaged`, files SQLite
// cannot read are still kept, byte for byte (they then show as damaged).
// The work-log file must be there; a missing user file is left out. The
// pruning afterwards keeps the backup `spared`.
TakeResult BackupFolder::write(Moment now, bool keepDamaged, const std::string& spared) {
    TakeResult result;
    std::error_code ec;
    if (result.outcome = ownFolder(location_); !result.outcome.ok()) return result;
    RemovalAtEnd removal{location_, setLeftoversAside(location_)};

    std::vector<std::string> names;
    for (const std::string& name : BackedUpFileNames())
        if (names.empty() || fs::exists(programDirectory_ / name, ec)) names.push_back(name);
    std::vector<std::unique_ptr<Snapshot>> snapshots;
    Outcome read;
    Summary summary;
    for (const std::string& name : names) {
        snapshots.push_back(std::make_unique<Snapshot>());
        read = snapshots.back()->open(programDirectory_ / name);
        if (!read.ok()) break;
        summary.sources[name] = snapshots.back()->identity();
    }
    const bool keepAsTheyAre =
        keepDamaged && (read.problem == Problem::SourceUnreadable || read.problem == Problem::SourceMissing);
    if (!read.ok() && !keepAsTheyAre) {
        result.outcome = read;
        return result;
    }
    // Nothing written since the newest backup: the files are as they were.
    std::vector<BackupEntry> existing = entries(false);
    if (!existing.empty()) existing.front().summary = ReadSummary(existing.front().folder);
    const Summary* newest = existing.empty() || !existing.front().summary ? nullptr : &*existing.front().summary;
    if (read.ok() && newest && newest->sources == summary.sources) {
        result.unchanged = true;
        return result;
    }

    // The copies are made under their own names in the hidden folder, which
    // is synced once for all of them and takes its name when complete.
    const fs::path folder = uniqueFolder(now);
    const fs::path partial = location_ / (kPartialPrefix + folder.filename().string());
    const BackupEntry* newestEntry = newest ? &existing.front() : nullptr;
    constexpr files::Placement kStaged = files::Placement::InStagedFolder;
    Outcome outcome = makeStagingFolder(partial);
    for (std::size_t i = 0; outcome.ok() && i < names.size(); ++i) {
        const std::string& name = names[i];
        const fs::path copy = partial / name;
        if (!read.ok()) {
            if (!fs::exists(programDirectory_ / name, ec)) continue;
            outcome = copyBytes(programDirectory_ / name, copy, kStaged);
            if (outcome.ok()) summary.fileDigests[name] = FileDigest(copy);
            continue;
        }
        if (const auto linked = linkUnchanged(newestEntry, name, summary.sources[name], copy)) {
            summary.fileDigests[name] = *linked;
            continue;
        }
        // Read back from the disk, the copy holds the file's pages.
        outcome = snapshots[i]->backUpTo(copy, kStaged, summary.fileDigests[name]);
    }
    snapshots.clear();
    // The record count and the work dates need every record unsealed; the
    // restore window reads them when it checks the backup, so closing the
    // program does not wait for them.
    Sha256 content;
    for (const std::string& name : names)
        if (const auto digest = summary.fileDigests.find(name); digest != summary.fileDigests.end())
            content.add(name + PagesPart(digest->second));
    summary.fingerprint = read.ok() ? content.hexDigest() : std::string("unreadable");
    // The same content under another name (a file put back by a restore).
    if (outcome.ok() && read.ok() && newest && newest->fingerprint == summary.fingerprint) {
        fs::remove_all(partial, ec);
        result.unchanged = true;
        return result;
    }
    if (outcome.ok() && !WriteSummary(partial, summary)) outcome = fileFailure(partial, errno);
    if (outcome.ok() && !files::RenameDurably(partial, folder)) outcome = fileFailure(folder, errno);
    if (!outcome.ok()) {
        fs::remove_all(partial, ec);
        result.outcome = outcome;
        return result;
    }
    result.name = folder.filename().string();
    removal.due = prune(now, spared) || removal.due;
    return result;
}

bool BackupFolder::prune(Moment now, const std::string& spared) {
    const std::vector<BackupEntry> entries = this->entries(false);
    std::vector<Moment> takenAt;
    for (const BackupEntry& entry : entries) takenAt.push_back(entry.takenAt);
    const std::vector<bool> kept = KeptBackups(takenAt, now);
    bool pruned = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept[i] || entries[i].name == spared) continue;
        // Out of the list in one step; removed afterwards, off the caller's
        // path: a removal cut short leaves a hidden folder, which the next
        // removal takes, and never half a backup among the others.
        pruned = files::RenameDurably(entries[i].folder, RemovedName(location_, entries[i].name)) || pruned;
    }
    return pruned;
}

Outcome BackupFolder::restore(const std::string& name, Moment now) {
    Summary verified;
    std::error_code ec;
    const fs::path chosen = location_ / name;
    if (Outcome own = check(); !own.ok()) return own;
    const files::Kind kind = files::KindOf(chosen);
    // Pruned (or removed) since it was listed: gone, not damaged.
    if (kind == files::Kind::Missing) return {Problem::BackupGone, name};
    if (kind != files::Kind::OwnFolder) return notOwn(chosen);
    if (Outcome outcome = VerifyBackup(chosen, verified); !outcome.ok()) return outcome;

    // What is replaced is kept first, even when it is damaged; a failure to
    // keep it stops the restore with the current files untouched.
    bool anyCurrent = false;
    for (const std::string& file : BackedUpFileNames())
        anyCurrent = anyCurrent || fs::exists(programDirectory_ / file, ec);
    if (anyCurrent) {
        // The backup being restored may be the oldest the rules keep: the
        // one written here must not push it out before it is copied.
        const TakeResult kept = write(now, true, name);
        if (!kept.outcome.ok()) return kept.outcome;
    }

    // The files the check found, and no fewer: one gone since is a failure,
    // never a restore that replaces nothing.
    for (const std::string& file : BackedUpFileNames()) {
        if (!verified.fileDigests.contains(file)) continue;
        const fs::path staged = programDirectory_ / (file + kStagedSuffix);
        if (Outcome copied = copyBytes(chosen / file, staged); !copied.ok()) {
            FinishInterruptedRestore(programDirectory_);
            return fs::is_directory(chosen, ec) ? copied : Outcome{Problem::BackupGone, name};
        }
    }
    // Each restored record file notes the restore in its own history before
    // it takes the place of the file it replaces: the entry comes with the
    // file, or neither does.
    const std::pair<const std::string&, const char*> histories[] = {{BackedUpFileNames()[0], kWorkLogAlias},
                                                                    {BackedUpFileNames()[2], kCalendarBookAlias}};
    for (const auto& [file, alias] : histories) {
        if (!verified.fileDigests.contains(file)) continue;
        const fs::path staged = programDirectory_ / (file + kStagedSuffix);
        if (const int code =
                history::NoteRestoredFile(staged.string(), (programDirectory_ / file).string(), alias, name)) {
            FinishInterruptedRestore(programDirectory_);
            return {code == err::kDiskFull ? Problem::DiskFull : Problem::WriteFailed,
                    staged.string() + "：" + std::to_string(code)};
        }
    }
    // From here on the restore is decided: the mark makes a start after an
    // interruption finish it.
    files::SafeFile mark((programDirectory_ / kRestoreReady).string());
    if (!mark.commit()) {
        const Outcome failed = safeFileFailure(mark);
        FinishInterruptedRestore(programDirectory_);
        return failed;
    }
    FinishInterruptedRestore(programDirectory_);
    return {};
}

void FinishInterruptedRestore(const fs::path& programDirectory) {
    std::error_code ec;
    const fs::path ready = programDirectory / kRestoreReady;
    files::RemoveUnfinished(ready.string());
    const bool decided = fs::exists(ready, ec);
    // The folder is synced only when a staged file was taken away or put in
    // place here (RemoveUnfinished syncs what it removes): a folder with
    // nothing to finish costs a command no sync.
    bool changed = false;
    for (const std::string& file : BackedUpFileNames()) {
        const fs::path staged = programDirectory / (file + kStagedSuffix);
        files::RemoveUnfinished(staged.string());
        if (!fs::exists(staged, ec)) continue;
        changed = true;
        if (!decided) {
            fs::remove(staged, ec);
            fs::remove(staged.string() + "-journal", ec);
            continue;
        }
        // A journal of the replaced file must never be played onto its
        // replacement.
        fs::remove(programDirectory / (file + "-journal"), ec);
        files::RenameDurably(staged, programDirectory / file);
    }
    if (changed) files::SyncPath(programDirectory);
    if (decided) {
        fs::remove(ready, ec);
        files::SyncPath(programDirectory);
    }
}

} // namespace qs::backup
