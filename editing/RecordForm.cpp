/*
 * Binds the shared record controls to a work-log record. Find looks the ten controls up by object
 * name, and applyInputPolicy limits each box to its field's width in GBK bytes. ShowRecordFields
 * reads the current record into the controls, and CollectRecordValues turns the controls back into
 * the values a write stores, converting text between Qt strings and GBK bytes each way. Before a
 * save, TimesMayBeSaved finishes the four time boxes and settles with the user whether unreadable
 * times go through. Find must come first, since every other function dereferences the pointers it
 * fills.
 */
#include "editing/RecordForm.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <array>

#include "editing/TimeBox.h"
#include "reports/core/RecordHours.h"
#include "store/RecordFiles.h"
#include "ui/DateBoxDates.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui/ProgramEnd.h"

namespace qs {
namespace {

template <typename Control>
Control* child(QWidget* window, const char* name) {
    // findChild searches all descendants, not only direct children, and returns null when no child
    // of that type has that name.
    return window->findChild<Control*>(QString::fromUtf8(name));
}

// Reads one field and checks its kind; false after FatalStop.
bool readChecked(RecordStore& store, const std::string& field, ValueKind kind, FieldValue& value) {
    value = store.ReadField(field);
    if (value.kind == kind) return true;
    ui::FatalStop();
    return false;
}

// A box shows a record's text from its beginning, whatever its length.
void setShownText(QLineEdit* box, const QString& text) {
    // setText leaves the cursor at the end, which scrolls a text wider than the box to its tail;
    // moving it to 0 scrolls back to the start.
    box->setText(text);
    box->setCursorPosition(0);
}
// A plain-text box already shows from the top, so nothing more is needed.
void setShownText(QPlainTextEdit* box, const QString& text) { box->setPlainText(text); }

template <typename Box>
bool showText(RecordStore& store, const std::string& field, Box* box) {
    FieldValue value;
    if (!readChecked(store, field, ValueKind::Text, value)) return false;
    setShownText(box, ui::FromGbk(value.text));
    return true;
}

// Like showText, but for the two date fields, which must hold date-time values.
bool showDate(RecordStore& store, const std::string& field, QDateEdit* box) {
    FieldValue value;
    if (!readChecked(store, field, ValueKind::DateTime, value)) return false;
    SetDateBox(box, value.dateTime);
    return true;
}

// The width in bytes of a text field of the work-log record.
int fieldWidth(const std::string& field) {
    // Linear search over the field definitions; a name not among them gives 0.
    for (const FieldDefinition& definition : WorkLogFields())
        if (definition.name == field) return definition.width;
    return 0;
}

// Converts the box text to GBK bytes, the form the store keeps.
FieldValue textOf(const QLineEdit* box) { return FieldValue::OfText(ui::ToGbk(box->text())); }

// In the notes box Tab moves on, as in every other box of the form; Ctrl+Tab
// types the tab character that Tab would have typed.
class TabInNotes : public QObject {
public:
    // Parented to the notes box, so the filter is deleted with it. With tabChangesFocus set, a
    // plain Tab moves focus instead of typing, so Ctrl+Tab must insert the character by hand.
    explicit TabInNotes(QPlainTextEdit* notes) : QObject(notes), notes_(notes) {
        notes->setTabChangesFocus(true);
        notes->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses on the notes box are examined; every other event goes on to the box
        // untouched.
        if (watched != notes_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifier test is exact, so Ctrl+Shift+Tab is not caught.
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
        if (!notes_->isReadOnly()) notes_->insertPlainText(QStringLiteral("\t"));
        // The key is consumed even when the box is read-only, so Ctrl+Tab is not passed on to the
        // box in either case.
        return true;
    }

private:
    QPlainTextEdit* notes_;
};

} // namespace

// A name that is not found leaves its pointer null.
RecordForm RecordForm::Find(QWidget* window) {
    RecordForm form;
    form.name = child<QLineEdit>(window, "姓名编辑框");
    form.companyName = child<QLineEdit>(window, "公司名称编辑框");
    form.companyAddress = child<QLineEdit>(window, "公司地址编辑框");
    form.dateJoined = child<QDateEdit>(window, "入厂时间编辑框");
    form.workDate = child<QDateEdit>(window, "年编辑框");
    form.clockIn = child<QLineEdit>(window, "上班时间编辑框");
    form.clockOut = child<QLineEdit>(window, "下班时间编辑框");
    form.overtimeStart = child<QLineEdit>(window, "加班开始编辑框");
    form.overtimeEnd = child<QLineEdit>(window, "加班结束编辑框");
    form.notes = child<QPlainTextEdit>(window, "工作备注编辑框");
    return form;
}

// The person, company and both date boxes are kept, so a new day can be entered for the same
// person.
void RecordForm::clearDayFields() const {
    clockIn->clear();
    clockOut->clear();
    overtimeStart->clear();
    overtimeEnd->clear();
    notes->clear();
}

// Each width comes from the work-log field definition, so no box accepts more bytes than its field
// holds. The time boxes get the time validator in place of the plain GBK limit.
void RecordForm::applyInputPolicy() const {
    using namespace worklog;
    ui::LimitGbkInput(name, fieldWidth(kName));
    ui::LimitGbkInput(companyName, fieldWidth(kCompanyName));
    ui::LimitGbkInput(companyAddress, fieldWidth(kCompanyAddress));
    LimitTimeInput(clockIn, fieldWidth(kClockIn));
    LimitTimeInput(clockOut, fieldWidth(kClockOut));
    LimitTimeInput(overtimeStart, fieldWidth(kOvertimeStart));
    LimitTimeInput(overtimeEnd, fieldWidth(kOvertimeEnd));
    ui::LimitGbkInput(notes, fieldWidth(kNotes));
    // The filter's Qt parent is the notes box, which releases it.
    new TabInNotes(notes);
}

bool ShowRecordFields(RecordStore& store, const RecordForm& form) {
    using namespace worklog;
    // The && chain stops at the first field of the wrong kind. Boxes before that field already
    // show the new record, and those after it keep what they showed.
    return showText(store, kName, form.name) && showText(store, kCompanyName, form.companyName) &&
           showText(store, kCompanyAddress, form.companyAddress) && showDate(store, kDateJoined, form.dateJoined) &&
           showDate(store, kWorkDate, form.workDate) && showText(store, kClockIn, form.clockIn) &&
           showText(store, kClockOut, form.clockOut) && showText(store, kOvertimeStart, form.overtimeStart) &&
           showText(store, kOvertimeEnd, form.overtimeEnd) && showText(store, kNotes, form.notes);
}

FieldValues CollectRecordValues(const RecordForm& form) {
    // The values are positional and must follow the record's field order. The last value stamps
    // the moment of collection.
    return {
        textOf(form.name),
        textOf(form.companyName),
        textOf(form.companyAddress),
        FieldValue::OfDateTime(DateOnly(DateTimeFromDateBox(form.dateJoined))),
        FieldValue::OfDateTime(DateOnly(DateTimeFromDateBox(form.workDate))),
        textOf(form.clockIn),
        textOf(form.clockOut),
        textOf(form.overtimeStart),
        textOf(form.overtimeEnd),
        FieldValue::OfText(ui::ToGbk(form.notes->toPlainText())),
        FieldValue::OfDateTime(CurrentDateTime()),
    };
}

bool TimesMayBeSaved(const RecordForm& form, bool changedOnly) {
    // The array follows the order of reports::TimeField, so index i names box i in the messages
    // below.
    const std::array<QLineEdit*, 4> boxes{form.clockIn, form.clockOut, form.overtimeStart, form.overtimeEnd};
    QStringList unreadable;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QLineEdit* box = boxes[i];
        const QString name = QString::fromUtf8(reports::TimeFieldName(static_cast<reports::TimeField>(i)));
        // FinishTimeInput may rewrite a box that is too long with its short form before it is
        // judged.
        switch (FinishTimeInput(box)) {
            case TimeInput::Ready:
                break;
            case TimeInput::Unreadable:
                // For a modification, only boxes the user edited are listed. Example: clockOut
                // holds "8点多", and the user has not touched it; with changedOnly true, it is saved
                // without a question.
                if (!changedOnly || box->isModified()) unreadable << QStringLiteral("%1“%2”").arg(name, box->text());
                break;
            case TimeInput::TooLong:
                // The save stops at the first text that is too long and is no time, with focus and
                // selection on that box; the boxes after it are not finished.
                ui::ShowMessageBox(
                    QStringLiteral("%1“%2”太长，又不是能识别的时间，无法保存。请改正后再保存。").arg(name, box->text()),
                    QStringLiteral("时间无法识别"), ui::Buttons::Ok, ui::Icon::Exclamation);
                box->setFocus();
                box->selectAll();
                return false;
        }
    }
    if (unreadable.isEmpty()) return true;
    // All unreadable boxes are joined by "、" into one question, and only Ok lets the save go on.
    return ui::ShowMessageBox(unreadable.join(QStringLiteral("、")) + QStringLiteral("无法识别为时间，仍要保存吗？"),
                              QStringLiteral("时间无法识别"), ui::Buttons::OkCancel,
                              ui::Icon::Exclamation) == ui::Answer::Ok;
}

DateTime DateTimeFromDateBox(const QDateEdit* box) { return ui::DateTimeOf(box->date()); }

void SetDateBox(QDateEdit* box, DateTime value) { box->setDate(ui::QDateOf(value)); }

} // namespace qs
