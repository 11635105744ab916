#include "editing/RecordEditor.h"

#include <QDateEdit>
#include <QLabel>

#include "editing/DamagedRecord.h"
#include "editing/StoreFailure.h"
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

} // namespace

bool DeleteCurrentRecord(RecordStore& store) { return store.Delete() && store.PurgeDeleted(); }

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
    hint_->setText(damaged ? DamagedRowText() : QString());
    applyBrowsingStates();
    if (number == 1) disablePreviousGroup();
    if (number == count) disableNextGroup();
    if (policy_.showRecordNumber) policy_.showRecordNumber(number, count);
    if (damaged && policy_.showDamagedRecord) policy_.showDamagedRecord(number);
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
    if (!store().AddRecord(CollectRecordValues(form_))) {
        // Everything typed stays in the boxes.
        showFailure(FailureWithCode(QStringLiteral("添加数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    // The new record is current and is the last record.
    succeeded(policy_.addSucceeded, [this] {
        store().FlushCache();
        showRecord();
    });
}

void RecordEditor::modifyRecord() {
    if (!MayOverwriteCurrentRecord(store())) return;
    if (!TimesMayBeSaved(form_, true)) return;
    if (!confirmed(QStringLiteral("确定修改数据吗？"), QStringLiteral("确认修改吗？"))) {
        if (policy_.modifyCancelledFlushes) store().FlushCache();
        return;
    }
    if (!store().Modify(CollectRecordValues(form_))) {
        showFailure(FailureWithCode(QStringLiteral("修改数据失败，原因为")), QStringLiteral("错误"));
        return;
    }
    if (!policy_.modifySucceededShowsAgain) {
        succeeded(policy_.modifySucceeded, nullptr);
        return;
    }
    store().FlushCache();
    succeeded(policy_.modifySucceeded, [this] { showRecord(); });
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
