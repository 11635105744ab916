#include "views/DetailWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>

#include "backup/AutomaticBackups.h"
#include "editing/AboutBox.h"
#include "editing/DamagedRecord.h"
#include "ui/ProgramTitle.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"
#include "ui/MenuItems.h"
#include "ui/MenuLook.h"
#include "ui/MessageBox.h"
#include "ui/WindowTemplate.h"
#include "ui/effects/WindowEffects.h"
#include "ui/skin/SkinPictures.h"
#include "views/RecordNumberText.h"
#include "ui_DetailWindow.h"

namespace qs {
namespace {

QPointer<DetailWindow> openWindow;

const QString kNewRecord = QStringLiteral("加入新记录(&N)");
const QString kAbout = QStringLiteral("关于(&A)");
const QString kClose = QStringLiteral("关闭(&X)");

RecordStore& store() { return RecordStore::Shared(); }

} // namespace

void DetailWindow::Run(int recordNumber, std::function<void()> closed) {
    QPointer<DetailWindow> window = new DetailWindow(recordNumber, std::move(closed));
    if (!window->reveal()) return;
    // The reveal lets events run, and a punch handed over meanwhile moves
    // the shared cursor.
    store().GoTo(recordNumber);
    window->ShowDetailRecord();
    if (window.isNull()) return;
    QEventLoop untilClosed;
    connect(window, &QObject::destroyed, &untilClosed, &QEventLoop::quit);
    untilClosed.exec();
}

DetailWindow* DetailWindow::Current() { return openWindow.data(); }

DetailWindow::DetailWindow(int recordNumber, std::function<void()> closed)
    : QWidget(nullptr), ui_(new Ui::DetailWindow), closed_(std::move(closed)) {
    ui_->setupUi(this);
    ui::ApplyWindowTemplate(this, ui::windows::Detail());
    setWindowModality(Qt::ApplicationModal);
    ui_->图形按钮2->setNormalPicture(ui::ExitButtonNormalPicture());
    ui_->图形按钮2->setPressedPicture(ui::ExitButtonPressedPicture());
    ui_->图形按钮2->setTransparentColor(Qt::white);
    buildPopupMenu();
    editor_ = std::make_unique<RecordEditor>(this, editingPolicy());
    connectHandlers();
    openWindow = this;

    store().GoTo(recordNumber);
    giveCreationPictures();
}

DetailWindow::~DetailWindow() {
    openWindow = nullptr;
    store().FlushAllCaches();
    if (closed_ && !QCoreApplication::closingDown()) closed_();
}

void DetailWindow::buildPopupMenu() {
    popupMenu_ = new QMenu(QStringLiteral("右键菜单"), this);
    newRecordItem_ = popupMenu_->addAction(kNewRecord, this, [this] { editor_->enterNewRecordMode(); });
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
    connect(ui_->关闭按钮, &QAbstractButton::clicked, this, &DetailWindow::closeCommand);
    connect(ui_->图形按钮2, &QAbstractButton::clicked, this, &DetailWindow::closeCommand);
}

void DetailWindow::giveCreationPictures() {
    editor_->giveButtonPictures();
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

QAction* DetailWindow::menuItem(const QString& caption) const { return ui::FindMenuItem(popupMenu_, caption); }

void DetailWindow::ShowDetailRecord() { editor_->showRecord(); }

void DetailWindow::ShowOwnRecordAgain() { editor_->showOwnRecordAgain(); }

// Where this window differs from the main window.
EditingPolicy DetailWindow::editingPolicy() {
    EditingPolicy policy;
    policy.emptyFileBeginsNewRecord = false;
    policy.showRecordNumber = [this](int number, int) { showTitle(number); };
    // The title names the damage instead of the zero date.
    policy.showDamagedRecord = [this](int number) {
        ui_->透明标签1->setText(QStringLiteral("[") + DamagedRecordText(number) + QStringLiteral("]  序号：") +
                                RecordNumberText(number) + QStringLiteral("  ") + ui::ProgramTitle());
    };
    // No covers over the date boxes; the menu item is the mode flag.
    policy.ownBrowsingStates = [this] {
        newRecordItem_->setEnabled(true);
        newRecordItem_->setVisible(true);
    };
    policy.ownEntryStates = [this] { newRecordItem_->setEnabled(false); };
    policy.addSucceeded = {QStringLiteral("添加成功！"), true, QStringLiteral("信息"), ui::Icon::Information};
    policy.addButtonHiddenBeforeWrite = true;
    policy.modifyCancelledFlushes = false;
    policy.modifySucceeded = {QStringLiteral("修改成功！"), true, QStringLiteral("信息"), ui::Icon::Information};
    policy.modifySucceededShowsAgain = true;
    policy.deleteQuestionTitle = QStringLiteral("删除信息");
    policy.beforeDelete = backup::BeforeDestructiveChange;
    policy.deleteSucceeded = {QStringLiteral("数据已成功删除！"), true};
    return policy;
}

// The title names the work date of the record shown and its number.
void DetailWindow::showTitle(int recordNumber) {
    const QString workDate = ui::FromGbk(DateTimeToText(DateTimeFromDateBox(editor_->form().workDate)));
    ui_->透明标签1->setText(QStringLiteral("[在 ") + workDate + QStringLiteral(" 的工作内容]  序号：") +
                            RecordNumberText(recordNumber) + QStringLiteral("  ") + ui::ProgramTitle());
}

bool DetailWindow::isEnteringNewRecord() const { return !newRecordItem_->isEnabled(); }

// Asks first only while a new record is being entered; then writes every
// buffer and slides the window out in a random direction, at whose end it
// is destroyed.
void DetailWindow::closeCommand() {
    if (sliding_) return;
    if (isEnteringNewRecord() && !editor_->confirmCancellingEntry()) return;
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
