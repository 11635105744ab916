#include "editing/RecordEditor.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "editing/DamagedRecord.h"
#include "editing/StoreFailure.h"
#include "history/core/History.h"
#include "ui/MenuItems.h"
#include "ui/PictureButton.h"
#include "ui/skin/SkinPictures.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

const QString kDelete = QStringLiteral("删除");
const QString kCancel = QStringLiteral("取消");

ui::PictureButton* button(QWidget* window, const char* name) {
    return window->findChild<ui::PictureButton*>(QString::fromUtf8(name));
}

bool confirmed(const QString& question, const QString& title) {
    return ui::ShowMessageBox(question, title, ui::Buttons::OkCancel, ui::Icon::Exclamation) == ui::Answer::Ok;
}

void showFailure(const QString& text, const QString& title = {}) {
    ui::ShowMessageBox(text, title, ui::Buttons::Ok, ui::Icon::Exclamation);
}

void setItemEnabled(QAction* item, bool enabled) {
    if (item != nullptr) ui::SetItemEnabled(item, enabled);
}

std::array<QWidget*, 10> boxesOf(const RecordForm& form) {
    return {form.name,    form.companyName, form.companyAddress, form.dateJoined,  form.workDate,
            form.clockIn, form.clockOut,    form.overtimeStart,  form.overtimeEnd, form.notes};
}

QString contentOf(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    if (const auto* date = qobject_cast<const QDateEdit*>(box)) return date->date().toString(Qt::ISODate);
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(box)) return text->toPlainText();
    return {};
}

RecordEditor::FormContents contentsOf(const RecordForm& form) {
    RecordEditor::FormContents contents;
    const auto boxes = boxesOf(form);
    for (std::size_t i = 0; i < boxes.size(); ++i) contents[i] = contentOf(boxes[i]);
    return contents;
}

// Boxes of the same kinds as a window's, never shown, for reading a record
// as the window would show it without touching the window's own boxes.
class UnseenForm {
public:
    UnseenForm() {
        form.name = new QLineEdit(&owner_);
        form.companyName = new QLineEdit(&owner_);
        form.companyAddress = new QLineEdit(&owner_);
        form.dateJoined = new QDateEdit(&owner_);
        form.workDate = new QDateEdit(&owner_);
        form.clockIn = new QLineEdit(&owner_);
        form.clockOut = new QLineEdit(&owner_);
        form.overtimeStart = new QLineEdit(&owner_);
        form.overtimeEnd = new QLineEdit(&owner_);
        form.notes = new QPlainTextEdit(&owner_);
    }

    RecordForm form;

private:
    QWidget owner_;
};

// Gives `to` what `from` shows, as showing a record would.
void copyBox(const QWidget* from, QWidget* to) {
    if (auto* line = qobject_cast<QLineEdit*>(to)) {
        line->setText(contentOf(from));
        line->setCursorPosition(0);
    } else if (auto* date = qobject_cast<QDateEdit*>(to)) {
        date->setDate(qobject_cast<const QDateEdit*>(from)->date());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(to)) {
        text->setPlainText(contentOf(from));
    }
}

// A record that cannot be read gives the zero date of no record
// (1899-12-30), which writing the record over would store as its dates:
// the boxes show today instead, a date the user can see and correct.
void showTodayForUnreadableDates(const RecordForm& form) {
    const DateTime today = DateOnly(CurrentDateTime());
    SetDateBox(form.dateJoined, today);
    SetDateBox(form.workDate, today);
}

} // namespace

bool DeleteCurrentRecord(RecordStore& store) {
    return history::RemoveCurrent(store, history::Source(history::SourceKind::Typed));
}

RecordEditor::RecordEditor(QWidget* window, EditingPolicy policy)
    : window_(window), policy_(std::move(policy)), form_(RecordForm::Find(window)), first_(button(window, "到最前")),
      previous_(button(window, "上一条按钮")), next_(button(window, "下一条按钮")), last_(button(window, "到最后")),
      add_(button(window, "添加按钮")), modify_(button(window, "修改按钮")), delete_(button(window, "删除按钮")),
      hint_(window->findChild<QLabel*>(QStringLiteral("提示信息"))) {
    form_.applyInputPolicy();
    const auto onClick = [this](QAbstractButton* control, void (RecordEditor::*command)()) {
        QObject::connect(control, &QAbstractButton::clicked, window_, [this, command] { (this->*command)(); });
    };
    onClick(first_, &RecordEditor::goFirst);
    onClick(previous_, &RecordEditor::goPrevious);
    onClick(next_, &RecordEditor::goNext);
    onClick(last_, &RecordEditor::goLast);
    onClick(add_, &RecordEditor::addRecord);
    onClick(modify_, &RecordEditor::modifyRecord);
    onClick(delete_, &RecordEditor::deleteOrCancel);
}

void RecordEditor::giveButtonPictures() const {
    const QPixmap normal = ui::ButtonNormalPicture();
    const QPixmap hot = ui::ButtonHotPicture();
    const QPixmap disabled = ui::ButtonDisabledPicture();
    for (ui::PictureButton* control : {previous_, next_, first_, last_, modify_, delete_, add_})
        control->setPictures(normal, hot, disabled);
}

void RecordEditor::showRecord() {
    const int count = store().RecordCount();
    if (count == 0 && policy_.emptyFileBeginsNewRecord) {
        ui::ShowMessageBox(QStringLiteral("数据库为空!"), {}, ui::Buttons::Ok, ui::Icon::Exclamation);
        enterNewRecordMode();
        return;
    }
    settleStalePosition();
    const int number = store().RecordNumber();

    if (!ShowRecordFields(store(), form_)) return; // the program is stopping
    const bool damaged = count > 0 && CurrentRecordIsDamaged(store());
    if (damaged) showTodayForUnreadableDates(form_);
    shownNumber_ = number;
    shown_ = contentsOf(form_);
    showPosition(number, count, damaged);
}

// Everything of a record shown but its boxes: the hint, the browsing states,
// the groups at the ends and the number.
void RecordEditor::showPosition(int number, int count, bool damaged) {
    hint_->setText(damaged ? DamagedRowText() : QString());
    applyBrowsingStates();
    if (number == 1) disablePreviousGroup();
    if (number == count) disableNextGroup();
    if (policy_.showRecordNumber) policy_.showRecordNumber(number, count);
    if (damaged && policy_.showDamagedRecord) policy_.showDamagedRecord(number);
}

bool RecordEditor::isEnteringNewRecord() const { return delete_->text() != kDelete; }

bool RecordEditor::hasUnsavedChanges() const {
    return shownNumber_ > 0 && !isEnteringNewRecord() && contentsOf(form_) != shown_;
}

void RecordEditor::returnToShownRecord() {
    if (shownNumber_ > 0) store().GoTo(shownNumber_);
}

// A box the user has not changed takes what the file now holds; a box the
// user has changed is not touched at all, so that typing (an input method's
// composition included) goes on undisturbed. The changed boxes still differ
// from the record as stored, and 修改 stores them over it.
void RecordEditor::showOwnRecordAgain() {
    if (shownNumber_ == 0 || isEnteringNewRecord()) return;
    returnToShownRecord();
    if (!hasUnsavedChanges()) {
        showRecord();
        return;
    }
    const int count = store().RecordCount();
    settleStalePosition();
    const int number = store().RecordNumber();
    const UnseenForm stored;
    if (!ShowRecordFields(store(), stored.form)) return; // the program is stopping
    const bool damaged = count > 0 && CurrentRecordIsDamaged(store());
    if (damaged) showTodayForUnreadableDates(stored.form);
    const FormContents typed = contentsOf(form_);
    const FormContents now = contentsOf(stored.form);
    const auto from = boxesOf(stored.form);
    const auto to = boxesOf(form_);
    for (std::size_t i = 0; i < to.size(); ++i)
        if (typed[i] == shown_[i] && now[i] != shown_[i]) copyBox(from[i], to[i]);
    shownNumber_ = number;
    shown_ = now;
    showPosition(number, count, damaged);
}

// Another window may have left the shared position before the first record
// or after the last one. Reading there would give the zero values of no
// record under a number that does not exist, so the position first steps
// onto the nearest real record. Only an empty file keeps its position: it
// shows the zero values of no record.
void RecordEditor::settleStalePosition() {
    const int count = store().RecordCount();
    if (count == 0) return;
    const int number = store().RecordNumber();
    if (number < 1) store().GoFirst();
    if (number > count) store().GoLast();
}

void RecordEditor::applyBrowsingStates() {
    setItemEnabled(policy_.previousItem, true);
    setItemEnabled(policy_.nextItem, true);
    for (QWidget* control : {previous_, next_, first_, last_, modify_, delete_}) control->setEnabled(true);
    add_->hide();
    modify_->show();
    delete_->setText(kDelete);
    if (policy_.ownBrowsingStates) policy_.ownBrowsingStates();
}

// The personal details and the date joined stay from the record shown
// before; the day starts empty on today's date.
void RecordEditor::enterNewRecordMode() {
    SetDateBox(form_.workDate, DateOnly(CurrentDateTime()));
    form_.clearDayFields();
    modify_->setEnabled(false);
    modify_->hide();
    add_->show();
    add_->setEnabled(true);
    disablePreviousGroup();
    disableNextGroup();
    // The delete button keeps its enabled state: after connecting to an
    // empty file there is nothing to go back to.
    delete_->setText(kCancel);
    if (policy_.ownEntryStates) policy_.ownEntryStates();
}

void RecordEditor::disablePreviousGroup() {
    setItemEnabled(policy_.previousItem, false);
    previous_->setEnabled(false);
    first_->setEnabled(false);
}

void RecordEditor::disableNextGroup() {
    setItemEnabled(policy_.nextItem, false);
    next_->setEnabled(false);
    last_->setEnabled(false);
}

void RecordEditor::goFirst() {
    store().GoFirst();
    showRecord();
    disablePreviousGroup();
}

void RecordEditor::goPrevious() {
    store().Skip(-1);
    showRecord();
}

void RecordEditor::goNext() {
    store().Skip();
    showRecord();
}

void RecordEditor::goLast() {
    store().GoLast();
    showRecord();
    disableNextGroup();
}

// A notice in a box comes before the record is shown again; a hint after,
// since showing a record empties the hint.
void RecordEditor::succeeded(const SuccessNotice& notice, const std::function<void()>& showAgain) {
    if (notice.inMessageBox) ui::ShowMessageBox(notice.text, notice.title, ui::Buttons::Ok, notice.icon);
    if (showAgain) showAgain();
    if (!notice.inMessageBox) hint_->setText(notice.text);
}

void RecordEditor::addRecord() {
    if (!TimesMayBeSaved(form_, false)) return;
    if (!confirmed(QStringLiteral("确定添加数据吗？"), QStringLiteral("确认添加"))) return;
    if (policy_.addButtonHiddenBeforeWrite) add_->hide();
    if (!history::AddRecord(store(), CollectRecordValues(form_), history::Source(history::SourceKind::Typed))) {
        // Everything typed stays in the boxes.
        showFailure(FailureWithCode(QStringLiteral("添加数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    // The new record is current and is the last record. A box of the
    // notice lets events run, and a punch handed over meanwhile moves the
    // cursor: the record shown is the one added, wherever the cursor went.
    const int added = store().RecordNumber();
    succeeded(policy_.addSucceeded, [this, added] {
        store().FlushCache();
        store().GoTo(added);
        showRecord();
    });
}

void RecordEditor::modifyRecord() {
    returnToShownRecord();
    if (!MayOverwriteCurrentRecord(store())) return;
    if (!TimesMayBeSaved(form_, true)) return;
    if (!confirmed(QStringLiteral("确定修改数据吗？"), QStringLiteral("确认修改吗？"))) {
        if (policy_.modifyCancelledFlushes) store().FlushCache();
        return;
    }
    // The question let events run: a punch handed over meanwhile moves the
    // cursor.
    returnToShownRecord();
    if (!history::ModifyCurrent(store(), CollectRecordValues(form_), history::Source(history::SourceKind::Typed))) {
        showFailure(FailureWithCode(QStringLiteral("修改数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    if (!policy_.modifySucceededShowsAgain) {
        // The boxes now hold the record as stored.
        shown_ = contentsOf(form_);
        succeeded(policy_.modifySucceeded, nullptr);
        return;
    }
    store().FlushCache();
    succeeded(policy_.modifySucceeded, [this] {
        returnToShownRecord();
        showRecord();
    });
}

void RecordEditor::deleteOrCancel() {
    if (delete_->text() == kDelete)
        deleteShownRecord();
    else if (confirmCancellingEntry())
        goLast();
}

void RecordEditor::deleteShownRecord() {
    if (!confirmed(QStringLiteral("你确定删除这条记录吗？"), policy_.deleteQuestionTitle)) return;
    if (policy_.beforeDelete) policy_.beforeDelete();
    // The question let events run: a punch handed over meanwhile moves the
    // cursor.
    returnToShownRecord();
    if (!DeleteCurrentRecord(store())) {
        showFailure(FailureWithMessage(QStringLiteral("删除失败！")));
        return;
    }
    succeeded(policy_.deleteSucceeded, [this] {
        store().GoLast();
        showRecord();
    });
}

bool RecordEditor::confirmCancellingEntry() {
    return ui::OwnedMessageBox(window_, QStringLiteral("还完成操作，要取消吗？"), kCancel, ui::Buttons::OkCancel,
                               ui::Icon::Question) == ui::Answer::Ok;
}

} // namespace qs
