#pragma once
// The restore window: every backup with its time, record count, first and
// last work date and size, each checked in turn; a backup that fails its
// check shows as damaged, with what the check found, and cannot be
// restored.
#include <QDialog>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "backup/core/BackupFolder.h"

namespace qs::backup {

namespace Ui {
class RestoreWindow;
} // namespace Ui

class RestoreWindow : public QDialog {
    Q_OBJECT

public:
    // `releaseFiles` runs just before the record files are replaced: the
    // caller lets go of the work-log file there.
    RestoreWindow(QWidget* owner, std::function<void()> releaseFiles);
    ~RestoreWindow() override;

    // Shows the window modally; true when a backup was restored.
    static bool Run(QWidget* owner, std::function<void()> releaseFiles);

    // True once every backup listed has been checked.
    bool allChecked() const { return nextToCheck_ >= entries_.size(); }

private:
    enum class State { Unchecked, Good, Damaged };

    void fill();
    void checkNext();
    void showState(std::size_t row);
    void updateRestoreButton();
    void tellDamage(std::size_t row, const Outcome& outcome);
    void restoreSelected();

    Ui::RestoreWindow* ui_;
    BackupFolder folder_;
    std::function<void()> releaseFiles_;
    std::vector<BackupEntry> entries_;
    std::vector<State> states_;
    // What the check of a damaged backup found: in a few words, in full.
    std::vector<std::pair<QString, QString>> damage_;
    std::size_t nextToCheck_ = 0;
};

} // namespace qs::backup
