#pragma once
// 同步…: the sync folder (chosen with the program's file dialog), this
// machine's name (given once), syncing turned on and off, an exchange now,
// the last exchange's outcome and notices, and the way to 同步冲突.
#include <QDialog>
#include <memory>

namespace qs::sync {

class SyncSession;

namespace Ui {
class SyncDialog;
} // namespace Ui

class SyncDialog : public QDialog {
    Q_OBJECT

public:
    SyncDialog(QWidget* owner, SyncSession& session);
    ~SyncDialog() override;

    static void Run(QWidget* owner, SyncSession& session);

private:
    void showState();
    void chooseFolder();
    void start();
    void stop();
    void exchangeNow();
    void openConflicts();
    void tell(const QString& text);

    std::unique_ptr<Ui::SyncDialog> ui_;
    SyncSession& session_;
};

} // namespace qs::sync
