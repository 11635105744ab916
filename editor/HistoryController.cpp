#include "editor/HistoryController.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <utility>

#include "backup/AutomaticBackups.h"
#include "editing/RecordEditor.h"
#include "editing/StoreFailure.h"
#include "history/HistoryCheck.h"
#include "history/HistoryWindow.h"
#include "history/core/History.h"
#include "history/core/Undo.h"
#include "store/RecordStore.h"
#include "ui/MenuItems.h"
#include "ui/MessageBox.h"
#include "ui/Notice.h"
#include "ui/StatusBar.h"
#include "ui/WindowTemplate.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

const QKeySequence kUndoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence kRedoKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

bool IsUndoKey(const QEvent* event, bool& undoing) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QKeySequence key(static_cast<const QKeyEvent*>(event)->keyCombination());
    undoing = key == kUndoKey;
    return undoing || key == kRedoKey;
}

// An edit box takes Ctrl+Z (Ctrl+Shift+Z) before any menu hotkey while it
// has typing of its own to undo (redo); without any, the key is left to
// the menu item, which undoes (redoes) the last change of records.
class BoxUndoFirst : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        bool undoing = false;
        if (!IsUndoKey(event, undoing)) return false;
        // A date box hands the key to its own text box inside.
        if (qobject_cast<QAbstractSpinBox*>(watched)) watched = watched->findChild<QLineEdit*>();
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            return line->isReadOnly() || !(undoing ? line->isUndoAvailable() : line->isRedoAvailable());
        if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            return text->isReadOnly() ||
                   !(undoing ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable());
        return false;
    }
};

// A key no box took reaches the window before the menu's hotkeys are
// looked up: the items' state is read there, so that the key acts on the
// history as it is now, whatever changed it since the menu was last shown.
class ItemsBeforeKeys : public QObject {
public:
    ItemsBeforeKeys(QObject* parent, std::function<void()> refresh) : QObject(parent), refresh_(std::move(refresh)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        bool undoing = false;
        if (IsUndoKey(event, undoing)) refresh_();
        return false;
    }

private:
    std::function<void()> refresh_;
};

} // namespace

// 工具 gets, after its own items, 撤销 and 重做 with their keys, then
// 修改记录… and 校验修改记录.
HistoryController::HistoryController(Window window) : QObject(window.window), window_(std::move(window)) {
    QMenu* menu = window_.toolsMenu;
    menu->addSeparator();
    undo_ = menu->addAction(QStringLiteral("撤销"));
    ui::SetItemHotkey(undo_, kUndoKey);
    connect(undo_, &QAction::triggered, this, [this] { step(true); });
    redo_ = menu->addAction(QStringLiteral("重做"));
    ui::SetItemHotkey(redo_, kRedoKey);
    connect(redo_, &QAction::triggered, this, [this] { step(false); });
    menu->addSeparator();
    history_ = menu->addAction(QStringLiteral("修改记录…"));
    connect(history_, &QAction::triggered, this, &HistoryController::showHistory);
    check_ = menu->addAction(QStringLiteral("校验修改记录"));
    connect(check_, &QAction::triggered, this, &HistoryController::checkHistory);
    // Like 工时统计, the history and its check need the records the window browses.
    ui::FollowControlEnabled(history_, window_.listButton);
    ui::FollowControlEnabled(check_, window_.listButton);
    connect(menu, &QMenu::aboutToShow, this, &HistoryController::refreshItems);
    shareKeysWithEditBoxes();
    refreshItems();
}

void HistoryController::shareKeysWithEditBoxes() {
    auto* filter = new BoxUndoFirst(this);
    for (QWidget* box : window_.window->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box) || qobject_cast<QAbstractSpinBox*>(box))
            box->installEventFilter(filter);
    window_.window->installEventFilter(new ItemsBeforeKeys(this, [this] { refreshItems(); }));
}

// While browsing; or while a new record is entered in an empty file, where
// an undo that removed the last record leaves the window, so that it can
// be redone.
bool HistoryController::canStep() const {
    return window_.isBrowsing() || (window_.isConnected() && store().RecordCount() == 0);
}

void HistoryController::refreshItems() {
    if (!canStep()) {
        readAtHead_.clear();
        ui::SetItemEnabled(undo_, false);
        ui::SetItemEnabled(redo_, false);
        return;
    }
    const std::optional<history::Head> head = history::ReadHead(store());
    const std::string at = head ? std::to_string(head->entries) + head->hash : std::string();
    if (!at.empty() && at == readAtHead_) return;
    const std::optional<history::UndoState> state = history::ReadUndoState(store());
    readAtHead_ = state ? at : std::string();
    ui::SetItemEnabled(undo_, state && state->undo.has_value());
    ui::SetItemEnabled(redo_, state && state->redo.has_value());
}

// The change is written back through the shared cursor; the window then
// shows the record it wrote (or, when it only removed records, the record
// shown before, or the last one), and the list and detail windows follow.
void HistoryController::step(bool undoing) {
    if (!canStep()) return;
    RecordEditor& editor = *window_.editor;
    const QString what = undoing ? QStringLiteral("撤销") : QStringLiteral("重做");
    if (editor.isEnteringNewRecord() && !editor.confirmCancellingEntry()) return;
    if (editor.hasUnsavedChanges() &&
        ui::OwnedMessageBox(window_.window,
                            QStringLiteral("当前记录有还没保存的修改，") + what + QStringLiteral("后会丢失。要") +
                                what + QStringLiteral("吗？"),
                            what, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
        return;
    const int shownBefore = editor.shownRecordNumber();
    store().FlushAllCaches();
    backup::BeforeDestructiveChange();
    const history::UndoOutcome outcome = undoing ? history::Undo(store()) : history::Redo(store());
    using Result = history::UndoOutcome::Result;
    switch (outcome.result) {
        case Result::NothingToDo:
            refreshItems();
            ui::ShowNotice(editor.form().workDate, QStringLiteral("没有可以") + what + QStringLiteral("的修改。"));
            return;
        case Result::RecordGone:
            refreshItems();
            ui::ShowMessageBox(QStringLiteral("无法") + what + QStringLiteral("：这次修改涉及的记录已经不在了。"), what,
                               ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        case Result::Failed:
            refreshItems();
            ui::ShowMessageBox(FailureWithCode(what + QStringLiteral("失败，原因为")), QStringLiteral("错误"),
                               ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        case Result::Done:
            break;
    }
    const int count = store().RecordCount();
    if (outcome.recordNumber > 0)
        store().GoTo(outcome.recordNumber);
    else if (count > 0)
        store().GoTo(std::clamp(shownBefore, 1, count));
    editor.showRecord();
    window_.refillListWindow();
    refreshItems();
    QString told = QStringLiteral("已") + what + QStringLiteral("第 %1 号修改。").arg(outcome.target);
    for (const history::UndoOutcome::BroughtBack& back : outcome.broughtBack)
        told += back.was == back.now ? QStringLiteral("第%1条记录已恢复。").arg(back.now)
                                     : QStringLiteral("原第%1条记录已恢复为第%2条。").arg(back.was).arg(back.now);
    if (count > 0) ui::ShowNotice(editor.form().workDate, told);
}

void HistoryController::showHistory() {
    if (!window_.isBrowsing()) return;
    const RecordEditor& editor = *window_.editor;
    history::HistoryWindow::Run(window_.window, store(), editor.shownRecordNumber(), editor.form().workDate->date());
    ui::GiveKeyboardBack(window_.window);
}

// The status bar's second part says that the check runs, and comes back.
void HistoryController::checkHistory() {
    if (!window_.isBrowsing()) return;
    ui::StatusBar* bar = window_.statusBar;
    const QString before = bar->partText(1);
    history::CheckHistory(window_.window, store(), [bar, before](const QString& text) {
        bar->setPartText(1, text.isEmpty() ? before : text);
        bar->repaint();
    });
    ui::GiveKeyboardBack(window_.window);
}

} // namespace qs
