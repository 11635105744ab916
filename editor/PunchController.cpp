#include "editor/PunchController.h"

#include <QMenu>
#include <QMenuBar>

#include <utility>

#include "backup/AutomaticBackups.h"
#include "editing/StoreFailure.h"
#include "editing/RecordEditor.h"
#include "editor/DayTexts.h"
#include "punch/core/Punch.h"
#include "store/RecordStore.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/StatusBar.h"

namespace qs {
namespace {

struct PunchItem {
    punch::Kind kind;
    QKeySequence hotkey;
};

const PunchItem kPunchItems[] = {
    {punch::Kind::ClockIn, QKeySequence(Qt::Key_F7)},
    {punch::Kind::ClockOut, QKeySequence(Qt::Key_F8)},
    {punch::Kind::OvertimeStart, QKeySequence(Qt::SHIFT | Qt::Key_F7)},
    {punch::Kind::OvertimeEnd, QKeySequence(Qt::SHIFT | Qt::Key_F8)},
};

QString fieldName(punch::Kind kind) {
    switch (kind) {
        case punch::Kind::ClockIn:
            return QStringLiteral("上班时间");
        case punch::Kind::ClockOut:
            return QStringLiteral("下班时间");
        case punch::Kind::OvertimeStart:
            return QStringLiteral("加班开始时间");
        case punch::Kind::OvertimeEnd:
            return QStringLiteral("加班结束时间");
    }
    return {};
}

} // namespace

// The menu D.打卡 comes after the designed menus; the tray menu gets the same
// four items after its own, without hotkeys (it is only ever popped up).
PunchController::PunchController(Window window) : QObject(window.window), window_(std::move(window)) {
    menu_ = window_.menuBar->addMenu(QStringLiteral("&D.打卡"));
    menu_->setObjectName(QStringLiteral("punchMenu"));
    window_.trayMenu->addSeparator();
    for (const PunchItem& item : kPunchItems) {
        const QString caption = QString::fromUtf8(punch::KindText(item.kind));
        QAction* action = menu_->addAction(caption);
        ui::SetItemHotkey(action, item.hotkey);
        connect(action, &QAction::triggered, this,
                [this, kind = item.kind] { punchNow(kind, history::Surface::Window); });
        QAction* trayAction = window_.trayMenu->addAction(caption);
        connect(trayAction, &QAction::triggered, this,
                [this, kind = item.kind] { punchNow(kind, history::Surface::Tray); });
    }
    ui::ApplyMenuLook(menu_);
}

void PunchController::punchNow(punch::Kind kind, history::Surface surface) {
    const QString what = QString::fromUtf8(punch::KindText(kind));
    if (!window_.isConnected()) {
        ui::ShowMessageBox(QStringLiteral("请先打开数据库，再") + what + QStringLiteral("。"), {}, ui::Buttons::Ok,
                           ui::Icon::Exclamation);
        return;
    }
    // A record being typed is not thrown away by a punch.
    if (!window_.isBrowsing()) {
        ui::ShowMessageBox(QStringLiteral("请先添加或取消正在输入的记录，再") + what + QStringLiteral("。"), {},
                           ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    RecordStore& store = RecordStore::Shared();
    punch::Request request;
    request.kind = kind;
    request.surface = surface;
    punch::Outcome outcome = punch::Punch(store, request);
    if (outcome.result == punch::Result::AskDay) {
        const QString yesterday = DateText(outcome.openDay);
        const bool thatDay =
            ui::ShowMessageBox(yesterday + QStringLiteral("上班 ") + QString::fromStdString(outcome.openClockIn) +
                                   QStringLiteral(" 还没有下班时间。\r\n这次下班打卡记在") + yesterday +
                                   QStringLiteral("吗？\r\n选“确定”记在") + yesterday +
                                   QStringLiteral("，选“取消”记在今天。"),
                               what, ui::Buttons::OkCancel, ui::Icon::Question) == ui::Answer::Ok;
        request.day = thatDay ? outcome.openDay : outcome.day;
        request.forgottenClockOut = thatDay;
        outcome = punch::Punch(store, request);
    }
    if (outcome.result == punch::Result::NeedsConfirmation) {
        if (ui::ShowMessageBox(DateText(outcome.day) + QStringLiteral("已有") + fieldName(kind) + QStringLiteral(" ") +
                                   QString::fromStdString(outcome.existing) + QStringLiteral("。\r\n要换成 ") +
                                   QString::fromStdString(outcome.time) + QStringLiteral(" 吗？"),
                               what, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
            return;
        // The time replaced can be had back from the copy taken here.
        backup::BeforeDestructiveChange();
        request.day = outcome.day;
        request.replace = true;
        outcome = punch::Punch(store, request);
    }
    if (outcome.result == punch::Result::Failed) {
        ui::ShowMessageBox(
            what + QStringLiteral("失败：") + QString::number(outcome.code) + QString::fromStdString(outcome.message),
            {}, ui::Buttons::Ok, ui::Icon::Error);
        return;
    }
    if (!outcome.written()) return;
    showPunched(outcome);
}

punch::Outcome PunchController::punchHandedOver(const punch::Request& request) {
    punch::Outcome refused;
    refused.result = punch::Result::Failed;
    if (!window_.isConnected()) {
        refused.message = punch::kWindowsNotOpen;
        return refused;
    }
    if (!window_.isBrowsing()) {
        refused.message = "程序的主窗口中正有一条记录在输入：请先添加或取消它";
        return refused;
    }
    RecordStore& store = RecordStore::Shared();
    punch::Request asked = request;
    asked.replace = false;
    asked.surface = history::Surface::HandOver;
    punch::Outcome outcome = punch::Punch(store, asked);
    if (outcome.result == punch::Result::NeedsConfirmation && request.replace) {
        // The time replaced can be had back from the copy taken here.
        backup::BeforeDestructiveChange();
        asked.day = outcome.day;
        asked.replace = true;
        outcome = punch::Punch(store, asked);
    }
    if (!outcome.written()) return outcome;
    showPunched(outcome);
    return outcome;
}

// The window shows the record punched, unless the user has changed the
// record shown and not stored it yet. Then the boxes keep what was typed (a
// punch into that very record fills the box it wrote when the user left that
// box alone), the commands go on acting on that record, and the status bar
// says where the punch went. The punched record is not shown once the change
// is stored either: 修改 keeps the user on the record just stored, and a jump
// elsewhere would look as if the change had gone; 到最后 or the list shows
// the punch.
void PunchController::showPunched(const punch::Outcome& outcome) {
    RecordStore::Shared().FlushCache();
    RecordEditor& editor = *window_.editor;
    if (!editor.hasUnsavedChanges()) {
        editor.showRecord();
    } else {
        editor.showOwnRecordAgain();
        if (outcome.recordNumber != editor.shownRecordNumber())
            window_.statusBar->setPartText(0, QStringLiteral("状态:打卡记入第%1条").arg(outcome.recordNumber));
    }
    window_.refillListWindow();
}

} // namespace qs
