// Every file and folder the program writes is its owner's alone from the
// moment it exists, whatever the umask: each writer runs under umask 022
// and 000, and the mode of everything it wrote is checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <functional>

#include "backup/core/BackupFolder.h"
#include "calendar/core/CalendarBook.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/EvidenceMonth.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"
#include "exchange/core/tests/ExchangeTestSupport.h"
#include "reports/HoursSettings.h"
#include "reports/HoursWindow.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// lstat reads the link itself rather than its target, and the mask keeps the permission, setuid,
// setgid and sticky bits, so a plain file with st_mode 0100600 gives 0600. A path that cannot be
// read gives 0, which fails both the 0700 and the 0600 checks.
unsigned modeOf(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What a writer wrote: paths within the program folder, each folder 0700
// and each file 0600.
struct Writer {
    const char* name;
    // Gets the program folder and returns whether the writer reported success.
    std::function<bool(const fs::path& program)> write;
    // Paths relative to the program folder. A leading "$backup" stands for the backup folder that
    // the loop looks up after each writer.
    std::vector<std::string> folders, files;
};

// Takes the first entry that list() gives. With no backups it gives "(none)", so a "$backup" path
// then names a folder that does not exist, and its check fails with mode 0.
std::string newestBackup(const fs::path& program) {
    const std::vector<backup::BackupEntry> entries = backup::BackupFolder(program).list();
    return entries.empty() ? std::string("(none)") : "backups/" + entries.front().name;
}

// A single record built from default day values, enough for each export to write a file.
std::vector<exchange::WorkLogValues> someRecords() { return {exchange::testing::Values({})}; }

TEST(FileModes, EveryWriterMakesItsFilesAndFoldersItsOwnersAloneWhateverTheUmask) {
    const backup::Moment moment = backup::MomentOf(MakeDateTime(2026, 3, 1, 9, 0));
    // The backup writer sets this and the restore writer reads it, so "restore" must stay after
    // "backup" in the array.
    std::string backupName; // the backup the first writer took, for the restore
    const Writer writers[] = {
        {"backup",
         [&](const fs::path& program) {
             const backup::TakeResult taken = backup::BackupFolder(program).take(moment);
             backupName = taken.name;
             return taken.outcome.ok();
         },
         {"backups", "$backup"},
         {"$backup/MRK.edb", "$backup/DLK.edb", "$backup/summary"}},
        {"restore",
         [&](const fs::path& program) {
             // Writes a two-record work log just before restoring the backup taken earlier, an
             // hour after the moment of the backup.
             testing::MakeWorkLogFile(2, [](int k) { return testing::ValuesOf(testing::SampleDay(k), 0); });
             return backup::BackupFolder(program).restore(backupName, moment + std::chrono::hours(1)).ok();
         },
         {"backups", "$backup"},
         {"MRK.edb", "DLK.edb", "$backup/MRK.edb", "$backup/DLK.edb", "$backup/summary"}},
        {"calendar book",
         [](const fs::path&) {
             calendar::CalendarBook book;
             return book.Open() && book.SetLeave({calendar::MakeDate(2026, 3, 2), calendar::LeaveKind::InLieu, 0, ""});
         },
         {},
         {"CAL.edb"}},
        {"hours settings",
         [](const fs::path&) {
             return reports::SaveHoursRule({30, 450});
         },
         {},
         {"hours.ini"}},
        {"month PDF",
         [](const fs::path& program) {
             // The next message box is answered Ok by script, so the export does not wait for a
             // user.
             ui::testing::ScriptedMessageBoxes boxes;
             boxes.answerNext(ui::Answer::Ok);
             // The shared store is opened for the window and closed after the export, so the next
             // writer starts with it closed.
             EXPECT_TRUE(OpenWorkLogFile(RecordStore::Shared()));
             reports::HoursWindow window(nullptr, MakeDateTime(2026, 3, 1));
             const bool written = window.ExportPdf(QString::fromStdString((program / "month.pdf").string()));
             RecordStore::Shared().Close();
             return written;
         },
         {},
         {"month.pdf"}},
        {"CSV",
         [](const fs::path& p) { return exchange::WriteCsv(someRecords(), p / "out.csv").ok(); },
         {},
         {"out.csv"}},
        {"workbook",
         [](const fs::path& p) { return exchange::WriteWorkbook(someRecords(), p / "out.xlsx").ok(); },
         {},
         {"out.xlsx"}},
        {"calendar",
         [](const fs::path& p) { return exchange::WriteCalendar(someRecords(), p / "out.ics").ok(); },
         {},
         {"out.ics"}},
        {"evidence package",
         [](const fs::path& p) {
             // Opened and closed around the export, as for the month PDF.
             EXPECT_TRUE(OpenWorkLogFile(RecordStore::Shared()));
             const exchange::MonthEvidence month{MakeDateTime(2011, 3, 1), {"report.txt", "report", ""}, {}, {}};
             const bool written =
                 exchange::WriteMonthEvidence(RecordStore::Shared(), month, (p / "evidence.zip").string()).ok();
             RecordStore::Shared().Close();
             return written;
         },
         {},
         {"evidence.zip"}},
    };

    // Under 022 a file left to the default would come out 0644 (0666 & ~022), and under 000 it
    // would come out 0666. Only a writer that sets 0600 or 0700 itself passes both.
    for (const mode_t mask : {022, 0}) {
        // A new directory for each mask, so every file and folder is made anew rather than left
        // over from the first pass.
        ui::testing::TemporaryProgramDirectory directory;
        const fs::path program = directory.path();
        testing::MakeWorkLogFile(3, [](int k) { return testing::ValuesOf(testing::SampleDay(k), 0); });
        RecordStore users;
        ASSERT_TRUE(CreateRecordFile(users, UserFilePath(), UserFields(), kUserAlias));
        users.Close();

        // umask returns the previous mask, which is put back once all the writers have run.
        const mode_t old = ::umask(mask);
        for (const Writer& writer : writers) {
            const bool written = writer.write(program);
            EXPECT_TRUE(written) << writer.name << " under umask " << mask;
            // Looked up after each writer, so "$backup" names the newest backup at that point.
            const std::string backup = newestBackup(program);
            const auto resolve = [&](std::string path) {
                // "$backup" is seven characters, so the whole marker is replaced, as in
                // "$backup/summary" becoming "backups/<name>/summary".
                if (path.starts_with("$backup")) path.replace(0, 7, backup);
                return program / path;
            };
            for (const std::string& folder : writer.folders)
                EXPECT_EQ(modeOf(resolve(folder)), 0700u)
                    << writer.name << ": " << resolve(folder) << " umask " << mask;
            for (const std::string& file : writer.files)
                EXPECT_EQ(modeOf(resolve(file)), 0600u) << writer.name << ": " << resolve(file) << " umask " << mask;
        }
        ::umask(old);
    }
}

} // namespace
} // namespace qs
