#include "backup/core/BackupFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "backup/core/Retention.h"
#include "backup/core/Snapshot.h"
#include "crypto/Sha256.h"

namespace qs::backup {
namespace fs = std::filesystem;
namespace {

constexpr char kPartialPrefix[] = ".partial-";
// Beside the record files while a restore puts its copies in place.
constexpr char kStagedSuffix[] = ".restoring";
constexpr char kRestoreReady[] = ".restore-ready";

Outcome fileFailure(const fs::path& path, int error) { return {ProblemOfErrno(error), path.string()}; }

std::uintmax_t folderSize(const fs::path& folder) {
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const std::string& name : BackedUpFileNames()) {
        const std::uintmax_t file = fs::file_size(folder / name, ec);
        if (!ec) size += file;
    }
    return size;
}

// Copies the bytes of a file (closed, or damaged past SQLite's reading) and
// syncs the copy.
Outcome copyBytes(const fs::path& from, const fs::path& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return fileFailure(from, errno);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        const int error = errno;
        std::fclose(in);
        return fileFailure(to, error);
    }
    std::vector<char> buffer(1 << 20);
    std::size_t got;
    bool written = true;
    while (written && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        written = std::fwrite(buffer.data(), 1, got, out) == got;
    written = written && !std::ferror(in) && std::fflush(out) == 0;
    const int error = errno;
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) return fileFailure(to, error ? error : EIO);
    if (!SyncPath(to)) return fileFailure(to, errno);
    return {};
}

void removeLeftovers(const fs::path& location) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(location, ec))
        if (entry.path().filename().string().starts_with(kPartialPrefix)) fs::remove_all(entry.path(), ec);
}

} // namespace

BackupFolder::BackupFolder(fs::path programDirectory)
    : programDirectory_(std::move(programDirectory)), location_(programDirectory_ / "backups") {}

std::vector<BackupEntry> BackupFolder::list() const {
    std::vector<BackupEntry> entries;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(location_, ec)) {
        const std::string name = entry.path().filename().string();
        const std::optional<Moment> takenAt = MomentOfFolderName(name);
        if (!takenAt || !entry.is_directory(ec)) continue;
        entries.push_back({name, entry.path(), *takenAt, folderSize(entry.path()), ReadSummary(entry.path())});
    }
    std::sort(entries.begin(), entries.end(), [](const BackupEntry& a, const BackupEntry& b) {
        return a.takenAt != b.takenAt ? a.takenAt > b.takenAt : a.name > b.name;
    });
    return entries;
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
    fs::create_directories(location_, ec);
    if (ec) {
        result.outcome = fileFailure(location_, ec.value());
        return result;
    }
    removeLeftovers(location_);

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
    const std::vector<BackupEntry> existing = list();
    const Summary* newest = existing.empty() || !existing.front().summary ? nullptr : &*existing.front().summary;
    if (read.ok() && newest && newest->sources == summary.sources) {
        result.unchanged = true;
        return result;
    }

    const fs::path folder = uniqueFolder(now);
    const fs::path partial = location_ / (kPartialPrefix + folder.filename().string());
    fs::create_directory(partial, ec);
    Outcome outcome = ec ? fileFailure(partial, ec.value()) : Outcome{};
    for (std::size_t i = 0; outcome.ok() && i < names.size(); ++i) {
        if (!read.ok()) {
            if (fs::exists(programDirectory_ / names[i], ec))
                outcome = copyBytes(programDirectory_ / names[i], partial / names[i]);
            continue;
        }
        outcome = snapshots[i]->copyTo(partial / names[i]);
        // Read back from the disk, the copy holds the file's pages.
        if (outcome.ok() && !snapshots[i]->sameAs(partial / names[i]))
            outcome = {Problem::WriteFailed, names[i] + ": the copy differs"};
    }
    snapshots.clear();
    // The record count and the work dates need every record unsealed; the
    // restore window reads them when it checks the backup, so closing the
    // program does not wait for them.
    Sha256 content;
    for (const std::string& name : names) {
        if (!outcome.ok() || !fs::exists(partial / name, ec)) continue;
        const std::string digest = FileDigest(partial / name);
        summary.fileDigests[name] = digest;
        const std::string pages = name + PagesPart(digest);
        content.add(pages);
    }
    summary.fingerprint = read.ok() ? content.hexDigest() : std::string("unreadable");
    // The same content under another name (a file put back by a restore).
    if (outcome.ok() && read.ok() && newest && newest->fingerprint == summary.fingerprint) {
        fs::remove_all(partial, ec);
        result.unchanged = true;
        return result;
    }
    if (outcome.ok() && !WriteSummary(partial, summary)) outcome = fileFailure(partial, errno);
    if (outcome.ok() && !SyncPath(partial)) outcome = fileFailure(partial, errno);
    if (outcome.ok() && std::rename(partial.c_str(), folder.c_str()) != 0) outcome = fileFailure(folder, errno);
    if (!outcome.ok()) {
        fs::remove_all(partial, ec);
        result.outcome = outcome;
        return result;
    }
    SyncPath(location_);
    result.name = folder.filename().string();
    prune(now, spared);
    return result;
}

void BackupFolder::prune(Moment now, const std::string& spared) {
    const std::vector<BackupEntry> entries = list();
    std::vector<Moment> takenAt;
    for (const BackupEntry& entry : entries) takenAt.push_back(entry.takenAt);
    const std::vector<bool> kept = KeptBackups(takenAt, now);
    std::error_code ec;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept[i] || entries[i].name == spared) continue;
        // Out of the list in one step, then removed: a removal cut short
        // leaves a partial folder, which the next opening clears, and never
        // half a backup among the others.
        const fs::path leaving = location_ / (kPartialPrefix + entries[i].name);
        if (std::rename(entries[i].folder.c_str(), leaving.c_str()) == 0) fs::remove_all(leaving, ec);
    }
    SyncPath(location_);
}

Outcome BackupFolder::restore(const std::string& name, Moment now) {
    Summary verified;
    const fs::path chosen = location_ / name;
    std::error_code ec;
    // Pruned (or removed) since it was listed: gone, not damaged.
    if (!fs::is_directory(chosen, ec)) return {Problem::BackupGone, name};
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
    // From here on the restore is decided: the mark makes a start after an
    // interruption finish it.
    const fs::path ready = programDirectory_ / kRestoreReady;
    std::FILE* mark = std::fopen(ready.c_str(), "wb");
    if (!mark || std::fclose(mark) != 0 || !SyncPath(ready) || !SyncPath(programDirectory_)) {
        const Outcome failed = fileFailure(ready, errno);
        fs::remove(ready, ec);
        FinishInterruptedRestore(programDirectory_);
        return failed;
    }
    FinishInterruptedRestore(programDirectory_);
    return {};
}

void FinishInterruptedRestore(const fs::path& programDirectory) {
    std::error_code ec;
    const fs::path ready = programDirectory / kRestoreReady;
    const bool decided = fs::exists(ready, ec);
    for (const std::string& file : BackedUpFileNames()) {
        const fs::path staged = programDirectory / (file + kStagedSuffix);
        if (!fs::exists(staged, ec)) continue;
        if (!decided) {
            fs::remove(staged, ec);
            continue;
        }
        // A journal of the replaced file must never be played onto its
        // replacement.
        fs::remove(programDirectory / (file + "-journal"), ec);
        std::rename(staged.c_str(), (programDirectory / file).c_str());
    }
    SyncPath(programDirectory);
    if (decided) {
        fs::remove(ready, ec);
        SyncPath(programDirectory);
    }
}

} // namespace qs::backup
