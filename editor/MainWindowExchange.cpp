// The main window's export and import: the dialogs work on the work-log
// file the window is connected to; an import appends in one commit and the
// window then shows the last record. 导出存证包… follows 导入… in the menu.
#include "editor/MainWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "backup/AutomaticBackups.h"
#include "editor/ExtraWindows.h"
#include "ui/MessageBox.h"
#include "ui_MainWindow.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

void beforeImport() { backup::BeforeDestructiveChange(); }

bool askedToConnect(bool connected, const QString& what) {
    if (connected) return false;
    ui::ShowMessageBox(QStringLiteral("请先打开数据库，再") + what + QStringLiteral("。"), {}, ui::Buttons::Ok,
                       ui::Icon::Exclamation);
    return true;
}

// Edit boxes claim some keys for themselves before any menu hotkey sees them
// (on X11 desktops Ctrl+E moves to the end of the line). The filter lets the
// export and import hotkeys through to their menu items instead.
class ToolHotkeysFirst : public QObject {
public:
    ToolHotkeysFirst(QObject* parent, QList<QKeySequence> hotkeys) : QObject(parent), hotkeys_(std::move(hotkeys)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return hotkeys_.contains(QKeySequence(key->keyCombination())); // eaten: not claimed by the box
    }

private:
    QList<QKeySequence> hotkeys_;
};

} // namespace

void MainWindow::keepToolHotkeysFromEditBoxes() {
    auto* filter = new ToolHotkeysFirst(this, {ui_->exportAction->shortcut(), ui_->importAction->shortcut()});
    for (QWidget* box : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box)) box->installEventFilter(filter);
}

void MainWindow::exportRecords() {
    if (askedToConnect(isConnected(), QStringLiteral("导出记录"))) return;
    if (const ExtraWindows* windows = ExtraWindowsOrTell())
        windows->exportRecords(this, DateTimeFromDateBox(editor_->form().workDate));
}

// The item goes after 导入… in 工具; the menu's designed items stay as they are.
void MainWindow::addEvidenceItem() {
    auto* item = new QAction(QStringLiteral("导出存证包…"), this);
    item->setObjectName(QStringLiteral("evidenceAction"));
    const QList<QAction*> items = ui_->toolsMenu->actions();
    const qsizetype import = items.indexOf(ui_->importAction);
    ui_->toolsMenu->insertAction(import + 1 < items.size() ? items[import + 1] : nullptr, item);
    connect(item, &QAction::triggered, this, &MainWindow::exportEvidence);
}

void MainWindow::exportEvidence() {
    if (askedToConnect(isConnected(), QStringLiteral("导出存证包"))) return;
    if (const ExtraWindows* windows = ExtraWindowsOrTell())
        windows->exportEvidence(this, DateTimeFromDateBox(editor_->form().workDate));
}

void MainWindow::importRecords() {
    if (askedToConnect(isConnected(), QStringLiteral("导入记录"))) return;
    const ExtraWindows* windows = ExtraWindowsOrTell();
    if (!windows) return;
    // A mistaken import can be undone from the copy taken before its
    // commit. A commit that fails is told by the dialog, which stays open.
    const std::size_t imported = windows->importRecords(this, &beforeImport);
    if (imported == 0) return;
    store().FlushCache();
    ShowCurrentRecord();
    ui::ShowMessageBox(QStringLiteral("已导入 %1 条记录。").arg(imported), {}, ui::Buttons::Ok, ui::Icon::Information);
}

} // namespace qs
