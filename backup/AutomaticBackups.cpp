/*
 * Keeps one backup session per run and passes the windows' moments (connected, about to be changed
 * destructively, closed) on to it, stamped with the current time. A failed take is shown to the
 * user at most once per session, and the work goes on. The file also turns an Outcome's Problem
 * into a sentence for the user. It tells which store error codes on opening the work-log file a
 * restore could mend.
 */
#include "backup/AutomaticBackups.h"

#include <QDir>
#include <memory>

#include "backup/core/BackupSession.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/MessageBox.h"

namespace qs::backup {
namespace {

// The run's session and whether its failure was reported; one per program
// directory (tests change it between cases).
struct Run {
    explicit Run(const std::filesystem::path& directory) : session(directory) {}
    BackupSession session;
    bool failureShown = false;
};

// The session lives as long as its backup folder location stays that of the current program
// directory. When the directory changes, a new Run replaces it, which also clears failureShown, so
// the new folder can report its own first failure.
Run& run() {
    static std::unique_ptr<Run> current;
    const std::filesystem::path directory = ProgramDirectory();
    if (!current || current->session.folder().location() != BackupFolder(directory).location())
        current = std::make_unique<Run>(directory);
    return *current;
}

BackupSession& session() { return run().session; }

Moment now() { return MomentOf(CurrentDateTime()); }

// Successful takes are silent. After the first failure is shown, later failures in the same Run
// are dropped.
void report(const TakeResult& result) {
    if (result.outcome.ok() || run().failureShown) return;
    run().failureShown = true;
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(ProgramBackups().location().string()));
    ui::ShowMessageBox(QStringLiteral("自动备份没有完成：") + ProblemText(result.outcome) +
                           QStringLiteral("\r\n备份文件夹：") + folder +
                           QStringLiteral("\r\n记录文件没有受到影响，可以照常使用。本次运行中不再提示。"),
                       QStringLiteral("自动备份"), ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace

void WorkLogConnected() { session().connected(); }

void BeforeDestructiveChange() { report(session().beforeDestructiveChange(now())); }

void WorkLogClosed() { report(session().closed(now())); }

BackupFolder ProgramBackups() { return BackupFolder(ProgramDirectory()); }

QString ProblemText(const Outcome& outcome) {
    switch (outcome.problem) {
        case Problem::None:
            return {};
        case Problem::SourceMissing:
            return QStringLiteral("找不到记录文件。");
        case Problem::SourceUnreadable:
            return QStringLiteral("记录文件无法读取，可能已经损坏。");
        case Problem::DiskFull:
            return QStringLiteral("磁盘空间不足。");
        case Problem::NotWritable:
            return QStringLiteral("文件夹不允许写入。");
        case Problem::WriteFailed:
            return QStringLiteral("写入文件时出错。");
        case Problem::Damaged:
            return QStringLiteral("备份没有通过检查，已经损坏。");
        case Problem::BackupGone:
            return QStringLiteral("这个备份已经不存在了。");
        case Problem::NotOwn:
            return QStringLiteral("备份文件夹中有链接或不属于当前用户的文件，程序不会使用它们。");
    }
    // Reached only for a problem value outside the listed cases; it yields an empty text, as
    // Problem::None does.
    return {};
}

// Any code not listed, including success codes, gives false, so the caller goes on without
// offering a restore.
bool RestoreCanMend(int storeCode) {
    switch (storeCode) {
        case err::kFileNotFound:
        case err::kHardwareFault:
        case err::kOpenFailed:
        case err::kNotRecordFile:
        case err::kFileSizeWrong:
        case err::kRecordReadFailed:
        case err::kWrongPassword: // the access password does not open it: another file took its place
            return true;
    }
    return false;
}

} // namespace qs::backup
