#pragma once
// 同步冲突: the conflicts still open, one a row: the record (work date and
// number), the field, and the two values side by side, each with the
// machine, moment and source of its change. The user keeps one side (for a
// removal against a change: 删除 or 保留); the choice is a change of its
// own and goes out with an exchange at once.
#include <QDialog>
#include <memory>
#include <vector>

#include "sync/exchange/Exchange.h"

namespace qs::sync {

class SyncSession;

namespace Ui {
class ConflictsWindow;
} // namespace Ui

class ConflictsWindow : public QDialog {
    Q_OBJECT

public:
    ConflictsWindow(QWidget* owner, SyncSession& session);
    ~ConflictsWindow() override;

    static void Run(QWidget* owner, SyncSession& session);

private:
    void fill();
    void showChoices();
    void keep(bool left);

    std::unique_ptr<Ui::ConflictsWindow> ui_;
    SyncSession& session_;
    std::vector<ConflictView> conflicts_;
};

// Which side of a removal against a change removed the record.
Side RemovingSide(const ConflictView& conflict);

} // namespace qs::sync
