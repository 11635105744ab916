#pragma once
// The ten record controls that the main window and the detail window share
// by name, and the two ways a work-log record crosses them: shown from the
// current record, and collected into the values that add and modify store.
#include "store/RecordStore.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qs {

struct RecordForm {
    QLineEdit* name = nullptr;           // 姓名编辑框
    QLineEdit* companyName = nullptr;    // 公司名称编辑框
    QLineEdit* companyAddress = nullptr; // 公司地址编辑框
    QDateEdit* dateJoined = nullptr;     // 入厂时间编辑框
    QDateEdit* workDate = nullptr;       // 年编辑框
    QLineEdit* clockIn = nullptr;        // 上班时间编辑框
    QLineEdit* clockOut = nullptr;       // 下班时间编辑框
    QLineEdit* overtimeStart = nullptr;  // 加班开始编辑框
    QLineEdit* overtimeEnd = nullptr;    // 加班结束编辑框
    QPlainTextEdit* notes = nullptr;     // 工作备注编辑框

    // Finds the controls among the window's children by their names.
    static RecordForm Find(QWidget* window);

    // Empties the four time boxes and the notes box.
    void clearDayFields() const;

    // The typing policy of the boxes: no character that GBK cannot hold, and
    // no text longer than its field, so that what is shown is what is stored.
    // A time too long for its box is written in its short form or refused,
    // never cut (editing/TimeBox.h).
    void applyInputPolicy() const;
};

// Reads the ten shown fields of the current record into the controls, in
// field order. A value of the wrong kind stops the program (FatalStop); the
// result is then false and the caller returns at once.
bool ShowRecordFields(RecordStore& store, const RecordForm& form);

// The eleven values of a work-log record in field order: the texts as they
// stand, both dates cut to the date, and the current date and time.
FieldValues CollectRecordValues(const RecordForm& form);

// The time boxes as a record is saved: each finished as leaving it does (a
// time too long for its field in its short form, editing/TimeBox.h). A time
// too long for its field that reads as no time cannot be stored, since
// cutting it could make another time of it: the user is told and goes back
// to it. One that fits but reads as no time is stored only once the user
// agrees; with `changedOnly` (a modification) only the boxes the user
// changed are asked about, not what the record already held. False to go
// back to editing.
bool TimesMayBeSaved(const RecordForm& form, bool changedOnly);

// Date boxes hold dates; records hold date-time values.
DateTime DateTimeFromDateBox(const QDateEdit* box);
void SetDateBox(QDateEdit* box, DateTime value);

} // namespace qs
