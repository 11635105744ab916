#include "views/DetailWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>

#include "backup/AutomaticBackups.h"
#include "editor/AboutBox.h"
#include "editor/StoreFailure.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"
#include "views/ListWindow.h"
#include "views/RecordNumberText.h"
#include "ui_DetailWindow.h"

namespace qs {
namespace {

QPointer<DetailWindow> openWindow;

const QString kNewRecord = QStringLiteral("加入新记录(&N)");
const QString kAbout = QStringLiteral("关于(&A)");
const QString kClose = QStringLiteral("关闭(&X)");
const QString kDelete = QStringLiteral("删除");
const QString kCancel = QStringLiteral("取消");
const QString kCancelQuestion = QStringLiteral("还完成操作，要取消吗？");

RecordStore& store() { return RecordStore::Shared(); }

} // namespace

void DetailWindow::Run(ListWindow* list) {
    QPointer<DetailWindow> window = new DetailWindow(list);
    if (!window->reveal()) return;
    window->ShowDetailRecord();
    if (window.isNull()) return;
    QEventLoop untilClosed;
    connect(window, &QObject::destroyed, &untilClosed, &QEventLoop::quit);
    untilClosed.exec();
}

DetailWindow* DetailWindow::Current() { return openWindow.data(); }

DetailWindow::DetailWindow(ListWindow* list)
    : QWidget(nullptr), ui_(new Ui::DetailWindow), list_(list) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, ui::windows::Detail());
    setWindowModality(Qt::ApplicationModal);
    form_ = RecordForm::Find(this);
    form_.applyInputPolicy();
    ui_->图形按钮2->setNormalPicture(ui::ExitButtonNormalPicture());
    ui_->图形按钮2->setPressedPicture(ui::ExitButtonPressedPicture());
    ui_->图形按钮2->setTransparentColor(Qt::white);
    buildPopupMenu();
    connectHandlers();
    openWindow = this;

    if (list_) store().GoTo(list_->SelectedRecordNumber());
    giveCreationPictures();
}

DetailWindow::~DetailWindow() {
    openWindow = nullptr;
    delete ui_;
    store().FlushAllCaches();
    if (list_ && !QCoreApplication::closingDown()) list_->FillRecordList();
}

void DetailWindow::buildPopupMenu() {
    popupMenu_ = new QMenu(QStringLiteral("右键菜单"), this);
    newRecordItem_ = popupMenu_->addAction(kNewRecord, this, &DetailWindow::enterNewRecordMode);
    popupMenu_->addSeparator();
    QAction* about = popupMenu_->addAction(kAbout, this, [] { ShowAboutBox(); });
    popupMenu_->addSeparator();
    QAction* close = popupMenu_->addAction(kClose, this, &DetailWindow::closeCommand);
    // Shown only: the menu is never on a menu bar, so these are no accelerators.
    ui::ShowHotkeyName(newRecordItem_, QStringLiteral("Ctrl+N"));
    ui::ShowHotkeyName(about, QStringLiteral("F1"));
    ui::ShowHotkeyName(close, QStringLiteral("Ctrl+F4"));
    ui::ApplyMenuLook(popupMenu_);
}

void DetailWindow::connectHandlers() {
    const auto onClick = [this](QAbstractButton* button, void (DetailWindow::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(ui_->关闭按钮, &DetailWindow::closeCommand);
    onClick(ui_->图形按钮2, &DetailWindow::closeCommand);
    onClick(ui_->到最前, &DetailWindow::goFirst);
    onClick(ui_->上一条按钮, &DetailWindow::goPrevious);
    onClick(ui_->下一条按钮, &DetailWindow::goNext);
    onClick(ui_->到最后, &DetailWindow::goLast);
    onClick(ui_->添加按钮, &DetailWindow::addRecord);
    onClick(ui_->修改按钮, &DetailWindow::modifyRecord);
    onClick(ui_->删除按钮, &DetailWindow::deleteOrCancel);
}

void DetailWindow::giveCreationPictures() {
    const QPixmap normal = ui::ButtonNormalPicture();
    const QPixmap hot = ui::ButtonHotPicture();
    const QPixmap disabled = ui::ButtonDisabledPicture();
    for (ui::PictureButton* button : {ui_->上一条按钮, ui_->下一条按钮, ui_->到最前, ui_->到最后,
                                      ui_->修改按钮, ui_->删除按钮, ui_->添加按钮})
        button->setPictures(normal, hot, disabled);
    ui::SetWindowBackground(this, ui::WindowBackgroundPicture());
    ui_->上面图片框->setPicture(ui::TitleStripPicture());
    ui_->下面图片框->setPicture(ui::BottomBorderPicture());
    ui_->左边图片框->setPicture(ui::LeftBorderPicture());
    ui_->右边图片框->setPicture(ui::RightBorderPicture());
    ui_->关闭按钮->setNormalPicture(ui::CloseNormalPicture());
    setWindowIcon(ui::ProgramIcon());
    ui_->关闭按钮->setHotPicture(ui::CloseHotPicture());
    ui_->关闭按钮->setPressedPicture(ui::CloseHotPicture());
}

// False when the window was closed while it grew (the program then ends).
bool DetailWindow::reveal() {
    QPointer<DetailWindow> self(this);
    ui::RevealWindow(this, 25, 6);
    return !self.isNull() && !sliding_;
}

QAction* DetailWindow::menuItem(const QString& caption) const {
    return ui::FindMenuItem(popupMenu_, caption);
}

void DetailWindow::ShowDetailRecord() {
    const int count = store().RecordCount();
    const int number = store().RecordNumber();
    if (!ShowRecordFields(store(), form_)) return;
    applyBrowsingStates();
    disableGroupsAtTheEnds(number, count);
    const QString workDate = ui::FromGbk(DateTimeToText(DateTimeFromDateBox(form_.workDate)));
    showTitle(workDate, number);
}

void DetailWindow::applyBrowsingStates() {
    for (QWidget* button : {ui_->上一条按钮, ui_->下一条按钮, ui_->到最前, ui_->到最后,
                            ui_->修改按钮, ui_->删除按钮})
        button->setEnabled(true);
    ui_->添加按钮->hide();
    newRecordItem_->setEnabled(true);
    newRecordItem_->setVisible(true);
    ui_->修改按钮->show();
    ui_->删除按钮->setText(kDelete);
}

void DetailWindow::disableGroupsAtTheEnds(int recordNumber, int recordCount) {
    if (recordNumber == 1) {
        DisableDetailPreviousGroup();
    } else if (recordNumber == recordCount) {
        DisableDetailNextGroup();
    } else if (recordNumber > recordCount) {
        store().Skip(-1);
        DisableDetailNextGroup();
    }
    if (recordNumber == recordCount) DisableDetailNextGroup();
}

// The title names the work date of the record shown and its number.
void DetailWindow::showTitle(const QString& workDateText, int recordNumber) {
    ui_->透明标签1->setText(QStringLiteral("[在 ") + workDateText + QStringLiteral(" 的工作内容]  序号：")
                           + RecordNumberText(recordNumber) + QStringLiteral("  青松记事簿 V1.1"));
}

void DetailWindow::DisableDetailPreviousGroup() {
    ui_->上一条按钮->setEnabled(false);
    ui_->到最前->setEnabled(false);
}

void DetailWindow::DisableDetailNextGroup() {
    ui_->下一条按钮->setEnabled(false);
    ui_->到最后->setEnabled(false);
}

void DetailWindow::goFirst() {
    store().GoFirst();
    ShowDetailRecord();
    DisableDetailPreviousGroup();
}

void DetailWindow::goPrevious() {
    store().Skip(-1);
    ShowDetailRecord();
}

void DetailWindow::goNext() {
    store().Skip();
    ShowDetailRecord();
}

void DetailWindow::goLast() {
    store().GoLast();
    ShowDetailRecord();
    DisableDetailNextGroup();
}

// The personal details and the date joined stay from the record shown
// before; the day starts empty on today's date.
void DetailWindow::enterNewRecordMode() {
    SetDateBox(form_.workDate, DateOnly(CurrentDateTime()));
    form_.clearDayFields();
    ui_->修改按钮->setEnabled(false);
    ui_->添加按钮->show();
    newRecordItem_->setEnabled(false);
    DisableDetailPreviousGroup();
    DisableDetailNextGroup();
    ui_->修改按钮->hide();
    ui_->删除按钮->setText(kCancel);
}

bool DetailWindow::isEnteringNewRecord() const { return !newRecordItem_->isEnabled(); }

void DetailWindow::addRecord() {
    if (ui::ShowMessageBox(QStringLiteral("确定添加数据吗？"), QStringLiteral("确认添加"),
                           ui::Buttons::OkCancel, ui::Icon::Exclamation) != ui::Answer::Ok)
        return;
    ui_->添加按钮->hide();
    if (!store().AddRecord(CollectRecordValues(form_))) {
        ui::ShowMessageBox(FailureWithCode(QStringLiteral("添加数据失败，原因为")),
                           QStringLiteral("错误"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    ui::ShowMessageBox(QStringLiteral("添加成功！"), QStringLiteral("信息"), ui::Buttons::Ok,
                       ui::Icon::Information);
    store().FlushCache();
    ShowDetailRecord();
    ui_->删除按钮->setText(kDelete);
}

void DetailWindow::modifyRecord() {
    if (ui::ShowMessageBox(QStringLiteral("确定修改数据吗？"), QStringLiteral("确认修改吗？"),
                           ui::Buttons::OkCancel, ui::Icon::Exclamation) != ui::Answer::Ok)
        return;
    if (!store().Modify(CollectRecordValues(form_))) {
        ui::ShowMessageBox(FailureWithCode(QStringLiteral("修改数据失败，原因为")),
                           QStringLiteral("错误"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    store().FlushCache();
    ui::ShowMessageBox(QStringLiteral("修改成功！"), QStringLiteral("信息"), ui::Buttons::Ok,
                       ui::Icon::Information);
    ShowDetailRecord();
}

// The button's caption says what it does: "删除" in browsing, "取消" while
// a new record is being entered.
void DetailWindow::deleteOrCancel() {
    if (ui_->删除按钮->text() == kDelete)
        deleteShownRecord();
    else
        cancelNewRecord();
}

void DetailWindow::deleteShownRecord() {
    if (ui::ShowMessageBox(QStringLiteral("你确定删除这条记录吗？"), QStringLiteral("删除信息"),
                           ui::Buttons::OkCancel, ui::Icon::Exclamation) != ui::Answer::Ok)
        return;
    backup::BeforeDestructiveChange();
    // A record marked deleted but not removed (the purge failed) is still in
    // the file: that is a failed delete, not a done one.
    if (!store().Delete() || !store().PurgeDeleted()) {
        ui::ShowMessageBox(FailureWithMessage(QStringLiteral("删除失败！")), {}, ui::Buttons::Ok,
                           ui::Icon::Exclamation);
        return;
    }
    ui::ShowMessageBox(QStringLiteral("数据已成功删除！"));
    store().GoLast();
    ShowDetailRecord();
}

void DetailWindow::cancelNewRecord() {
    if (ui::OwnedMessageBox(this, kCancelQuestion, kCancel, ui::Buttons::OkCancel,
                            ui::Icon::Question) == ui::Answer::Ok)
        goLast();
}

// Asks first only while a new record is being entered; then writes every
// buffer and slides the window out in a random direction, at whose end it
// is destroyed.
void DetailWindow::closeCommand() {
    if (sliding_) return;
    if (isEnteringNewRecord()
        && ui::OwnedMessageBox(this, kCancelQuestion, kCancel, ui::Buttons::OkCancel,
                               ui::Icon::Question) != ui::Answer::Ok)
        return;
    store().FlushAllCaches();
    sliding_ = true;
    ui::SlideWindow(this, 35, 0, false);
}

void DetailWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    closeCommand();
}

// The right button on the window's own surface pops up its menu. Presses
// that a control ignores (the right button on a button, any press on a label
// or a strip) arrive here too, but belong to that control.
void DetailWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr)
        popupMenu_->popup(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

} // namespace qs
