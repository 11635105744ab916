#pragma once
// The program's automatic backups, at the moments the windows report: the
// work-log file connected, about to be changed destructively (a delete, an
// import, a restore), and closed. A backup never stops the work: a failure
// is reported once per run and the program goes on.
#include <QString>

#include "backup/core/BackupFolder.h"

class QWidget;

namespace qs::backup {

void WorkLogConnected();
void BeforeDestructiveChange();
void WorkLogClosed();

// The backups beside the record files of the program directory.
BackupFolder ProgramBackups();

// What went wrong, in a sentence for the user.
QString ProblemText(const Outcome& outcome);

// Whether a failed open of the work-log file (store code) is one a restore
// can mend: the file is missing or damaged.
bool RestoreCanMend(int storeCode);

} // namespace qs::backup
