/*
 * Checks and describes backup folders. ownFiles first refuses any folder or file that is not this
 * user's own. VerifyBackup reads the summary and compares each listed file's FileDigest, then
 * CheckRecordFiles runs SQLite's integrity check and reads every record through the store, with
 * describe filling the record count and work-date range. Failures are Problem::Damaged with a
 * detail "name: what", which FindingOf parses back, so the strings damaged writes and those
 * FindingOf matches must stay in step. WriteSummary writes the summary file and syncs the folder
 * at the same time.
 */
#include "backup/core/Verification.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "backup/core/Snapshot.h"
#include "files/Folders.h"
#include "files/SafeFile.h"
#include "files/SyncPath.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::backup {
namespace fs = std::filesystem;
namespace {

// The summary is among the names ownFiles checks, so it is never read through a link.
constexpr char kSummaryName[] = "summary";

// The detail of a damaged backup: "summary", or the file's name and what
// its check found ("MRK.edb: digest", "…: integrity", "…: -78",
// "…: record 5"). FindingOf reads it back.
constexpr char kSummaryDetail[] = "summary";
// FindingOf matches these words after "name: ", and the trailing space of kRecord lets atoi read
// the number that follows.
constexpr char kDigest[] = "digest";
constexpr char kIntegrity[] = "integrity";
constexpr char kRecord[] = "record ";

Outcome damaged(std::string detail) { return {Problem::Damaged, std::move(detail)}; }
Outcome damaged(const std::string& file, const std::string& what) { return damaged(file + ": " + what); }

// What a backup folder holds must be this user's real files, or absent: a
// link is never opened, so nothing is read or changed through it.
Outcome ownFiles(const fs::path& folder) {
    // A missing file passes here; VerifyBackup and CheckRecordFiles decide which absences count as
    // damage.
    std::vector<std::string> names = BackedUpFileNames();
    names.push_back(kSummaryName);
    if (files::KindOf(folder) != files::Kind::OwnFolder) return {Problem::NotOwn, folder.string()};
    for (const std::string& name : names) {
        const files::Kind kind = files::KindOf(folder / name);
        if (kind != files::Kind::OwnFile && kind != files::Kind::Missing)
            return {Problem::NotOwn, (folder / name).string()};
    }
    return {};
}

} // namespace

bool PassesIntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOFOLLOW makes a symbolic link fail to open, and read-only fails on a missing
    // file rather than creating one.
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    // integrity_check(1) stops at the first problem. The check passes only when its single row
    // reads "ok", and any failure along the chain leaves ok false.
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_step(check) == SQLITE_ROW &&
         std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    sqlite3_close_v2(db);
    return ok;
}

namespace {

// Opens the copy in a store of its own and reads every record; `visit`
// sees each record read (a damaged one too, with its code) and says
// whether to go on.
Outcome readEveryRecord(const fs::path& file, const char* alias,
                        const std::function<bool(const RecordStore::RecordRead&)>& visit) {
    RecordStore store;
    if (!store.Open(file.string(), alias, AccessPassword()))
        return damaged(file.filename().string(), std::to_string(LastErrorCode()));
    int failed = 0;
    store.ReadAll([&](const RecordStore::RecordRead& read) {
        // Only the first damaged record's number is kept, and `visit` decides whether reading goes
        // on after it.
        if (read.code != 0 && failed == 0) failed = read.recordNumber;
        return visit(read);
    });
    store.Close();
    // Any damaged record seen makes the whole file Damaged, even when `visit` chose to continue.
    if (failed) return damaged(file.filename().string(), kRecord + std::to_string(failed));
    return {};
}

// The position of the work date among the work-log fields.
std::size_t workDateField() {
    const auto fields = WorkLogFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == worklog::kWorkDate) return i;
    // When no field carries the work-date name, the first field is used.
    return 0;
}

} // namespace

const std::vector<std::string>& BackedUpFileNames() {
    // The list is built once, on the first call. Its order matters: other code takes index 0 as
    // the work-log file, then 1 and 2 as the user file and the calendar book.
    static const std::vector<std::string> names{fs::path(WorkLogFilePath()).filename().string(),
                                                fs::path(UserFilePath()).filename().string(),
                                                fs::path(CalendarBookPath()).filename().string()};
    return names;
}

bool WriteSummary(const fs::path& folder, const Summary& summary) {
    std::string text = "fingerprint " + summary.fingerprint + "\n";
    // Absent values write no line, so ReadSummary leaves them empty.
    if (summary.recordCount) text += "records " + std::to_string(*summary.recordCount) + "\n";
    char number[40];
    for (const auto& [key, date] : {std::pair{"first", summary.firstWorkDate}, {"last", summary.lastWorkDate}})
        if (date) {
            // Seventeen significant digits let a double read back unchanged.
            std::snprintf(number, sizeof number, "%.17g", *date);
            text += std::string(key) + " " + number + "\n";
        }
    // The digest comes before the name, so a name with spaces is read whole as the rest of the
    // line.
    for (const auto& [name, digest] : summary.fileDigests) text += "file " + digest + " " + name + "\n";
    for (const auto& [name, identity] : summary.sources) text += "source " + identity + " " + name + "\n";
    files::SafeFile file((folder / kSummaryName).string(), files::Placement::InStagedFolder);
    if (!file.ok()) {
        errno = file.error();
        return false;
    }
    // Its name is in the folder: the folder's sync and the summary's own
    // run at once, and wait for one commit of the file system's journal.
    bool folderSynced = false;
    int folderError = 0;
    // errno is per thread, so the sync's error is copied out on its own thread.
    std::thread folderSync([&] {
        folderSynced = files::SyncPath(folder);
        folderError = errno;
    });
    file.write(text);
    const bool committed = file.commit();
    folderSync.join();
    if (committed && folderSynced) return true;
    // A failed commit is reported before a failed folder sync, with EIO when the file gives no
    // code.
    errno = !committed ? (file.error() ? file.error() : EIO) : folderError;
    return false;
}

std::optional<Summary> ReadSummary(const fs::path& folder) {
    // A link, or a file that is not this user's, counts as no summary at all.
    if (files::KindOf(folder / kSummaryName) != files::Kind::OwnFile) return std::nullopt;
    std::ifstream in(folder / kSummaryName);
    if (!in) return std::nullopt;
    Summary summary;
    std::string line;
    // Unknown keys are skipped, and a repeated key overwrites the earlier value.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "fingerprint") {
            fields >> summary.fingerprint;
        } else if (key == "records") {
            int count = 0;
            if (fields >> count) summary.recordCount = count;
        } else if (key == "first" || key == "last") {
            DateTime value = 0;
            if (fields >> value) (key == "first" ? summary.firstWorkDate : summary.lastWorkDate) = value;
        } else if (key == "file" || key == "source") {
            std::string value, name;
            fields >> value;
            std::getline(fields >> std::ws, name);
            (key == "file" ? summary.fileDigests : summary.sources)[name] = value;
        }
    }
    // A summary without a fingerprint counts as none, which VerifyBackup reports as "summary".
    if (summary.fingerprint.empty()) return std::nullopt;
    return summary;
}

// Reads the work-log file in `folder` into the summary's count and dates;
// `strict` stops at the first record that does not read.
Outcome describe(const fs::path& folder, Summary& summary, bool strict) {
    const std::size_t workDate = workDateField();
    // The count and dates are reset first, so values read from a summary are replaced by what the
    // work-log file holds.
    summary.recordCount = 0;
    summary.firstWorkDate.reset();
    summary.lastWorkDate.reset();
    return readEveryRecord(folder / BackedUpFileNames()[0], kWorkLogAlias, [&](const RecordStore::RecordRead& read) {
        // A damaged record is neither counted nor dated; in strict mode it stops the read.
        if (read.code != 0) return !strict;
        summary.recordCount = summary.recordCount.value_or(0) + 1;
        // A record with too few values is counted, but its date is left out.
        if (workDate >= read.values.size()) return true;
        const DateTime day = read.values[workDate].dateTime;
        // value_or seeds the range with the first date, so work dates 5, 3, 9 give first 3 and
        // last 9.
        summary.firstWorkDate = std::min(summary.firstWorkDate.value_or(day), day);
        summary.lastWorkDate = std::max(summary.lastWorkDate.value_or(day), day);
        return true;
    });
}

Outcome CheckRecordFiles(const fs::path& folder, Summary& summary) {
    const auto& names = BackedUpFileNames();
    std::error_code ec;
    if (Outcome own = ownFiles(folder); !own.ok()) return own;
    // The work-log file is always checked, so its absence fails the integrity check. The other
    // files are checked only when present, and an error from exists counts as absent.
    for (const std::string& name : names)
        if ((name == names[0] || fs::exists(folder / name, ec)) && !PassesIntegrityCheck(folder / name))
            return damaged(name, kIntegrity);
    // The store opens only files SQLite has already passed.
    if (Outcome outcome = describe(folder, summary, true); !outcome.ok()) return outcome;
    const std::pair<const std::string&, const char*> others[] = {{names[1], kUserAlias},
                                                                 {names[2], kCalendarBookAlias}};
    for (const auto& [name, alias] : others) {
        if (!fs::exists(folder / name, ec)) continue;
        Outcome outcome =
            readEveryRecord(folder / name, alias, [](const RecordStore::RecordRead& read) { return read.code == 0; });
        if (!outcome.ok()) return outcome;
    }
    return {};
}

void DescribeRecords(const fs::path& folder, Summary& summary) {
    // The outcome is dropped. A folder holding a link or someone else's file leaves `summary` as
    // it was.
    if (ownFiles(folder).ok()) describe(folder, summary, false);
}

Outcome VerifyBackup(const fs::path& folder, Summary& read) {
    if (Outcome own = ownFiles(folder); !own.ok()) return own;
    const std::optional<Summary> written = ReadSummary(folder);
    // A summary that lists no work-log digest is treated as missing.
    if (!written || !written->fileDigests.contains(BackedUpFileNames()[0])) return damaged(kSummaryDetail);
    std::error_code ec;
    for (const std::string& name : BackedUpFileNames()) {
        const auto expected = written->fileDigests.find(name);
        const bool listed = expected != written->fileDigests.end();
        // A file must exist exactly when it is listed, so an extra, missing or altered file all
        // give "name: digest".
        if (listed != fs::exists(folder / name, ec) || (listed && FileDigest(folder / name) != expected->second))
            return damaged(name, kDigest);
    }
    // `read` first takes the written fingerprint, digests and sources. CheckRecordFiles then
    // overwrites the count and dates with what the files hold.
    read = *written;
    return CheckRecordFiles(folder, read);
}

Finding FindingOf(const Outcome& outcome) {
    Finding finding;
    if (outcome.problem != Problem::Damaged) return finding;
    const std::string& detail = outcome.detail;
    if (detail == kSummaryDetail) {
        finding.kind = Finding::Kind::NoSummary;
        return finding;
    }
    const std::size_t colon = detail.find(": ");
    // A Damaged detail without the separator stays Kind::None.
    if (colon == std::string::npos) return finding;
    finding.file = detail.substr(0, colon);
    const std::string what = detail.substr(colon + 2);
    if (what == kDigest) {
        finding.kind = Finding::Kind::FileChanged;
    } else if (what == kIntegrity) {
        finding.kind = Finding::Kind::FailsIntegrity;
    } else if (what.starts_with(kRecord)) {
        finding.kind = Finding::Kind::RecordUnreadable;
        // "record 5" gives 5.
        finding.number = std::atoi(what.c_str() + std::strlen(kRecord));
    } else {
        // Any other text is the store's code from readEveryRecord, so "-78" gives -78.
        finding.kind = Finding::Kind::DoesNotOpen;
        finding.number = std::atoi(what.c_str());
    }
    return finding;
}

} // namespace qs::backup
