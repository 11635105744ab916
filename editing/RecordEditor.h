#pragma once
// The one record-editing core of the main window and the detail window: the
// current record shown in the controls, the two modes (browsing and
// new-record entry), navigation, add, modify, delete and cancel, all on the
// shared record cursor of the work-log file.
//
// The core keeps no mode: the mode is the state of the controls, and the
// delete button's caption says whether it deletes or cancels. The two windows
// differ only where their EditingPolicy says; each field is named after the
// point where they differ.
#include <QString>
#include <array>
#include <functional>

#include "editing/RecordForm.h"
#include "ui/MessageBox.h"

class QAction;
class QLabel;
class QWidget;

namespace qs {

namespace ui {
class PictureButton;
} // namespace ui

// How a window tells the user that a write succeeded: a hint in 提示信息,
// set once the record is shown again, or a message box before that.
struct SuccessNotice {
    QString text;
    bool inMessageBox = false;
    QString title = {};
    ui::Icon icon = ui::Icon::None;
};

struct EditingPolicy {
    // File without records: true reports "数据库为空!" and begins a new
    // record; false shows the zero values of no record.
    bool emptyFileBeginsNewRecord = true;

    // Record number (and whatever else the window shows of the position):
    // called with the shown record's number and the count of records.
    std::function<void(int number, int count)> showRecordNumber;

    // A shown record that cannot be read: the core puts "记录已损坏" in
    // 提示信息; this shows whatever else the window tells of it (or nothing).
    // Called after showRecordNumber with the record's number.
    std::function<void(int number)> showDamagedRecord;

    // Date boxes, and the window's other own controls: the states each mode
    // gives them beyond the shared buttons.
    std::function<void()> ownBrowsingStates;
    std::function<void()> ownEntryStates;

    // Groups: menu items switched with the navigation buttons (or none).
    QAction* previousItem = nullptr;
    QAction* nextItem = nullptr;

    // Add succeeded.
    SuccessNotice addSucceeded;

    // Add button: hidden before the write (it stays hidden when the write
    // fails), or only once the record is stored.
    bool addButtonHiddenBeforeWrite = false;

    // Modify cancelled: whether buffered changes go to disk all the same.
    bool modifyCancelledFlushes = true;

    // Modify succeeded: the notice, and whether the cache is flushed and the
    // record shown again.
    SuccessNotice modifySucceeded;
    bool modifySucceededShowsAgain = false;

    // Delete question title.
    QString deleteQuestionTitle;

    // Delete confirmed: called once before the record is deleted (the
    // windows take a backup here), whether or not the delete then succeeds.
    std::function<void()> beforeDelete;

    // Delete succeeded.
    SuccessNotice deleteSucceeded;
};

// Deletes the current record: removes it from the file in one commit with
// its history entry (录入), or leaves both as they were. The store's last
// error says why it failed.
bool DeleteCurrentRecord(RecordStore& store);

class RecordEditor {
public:
    // Finds the shared controls of `window` by their design names and wires
    // the seven buttons to the commands below.
    RecordEditor(QWidget* window, EditingPolicy policy);

    const RecordForm& form() const { return form_; }

    // Gives the seven buttons their normal, hot and disabled faces.
    void giveButtonPictures() const;

    // Copies the current record into the controls and puts the window into
    // browsing (on an empty file, as the policy says).
    void showRecord();
    void enterNewRecordMode();

    // Switch off the navigation controls towards the first / the last record.
    void disablePreviousGroup();
    void disableNextGroup();

    void goFirst();
    void goPrevious();
    void goNext();
    void goLast();

    void addRecord();
    // A damaged record is written over only once the user agrees.
    void modifyRecord();
    // Deletes while the delete button reads "删除", cancels the entry otherwise.
    void deleteOrCancel();

    // Asks "还完成操作，要取消吗？" over the window; true on OK.
    bool confirmCancellingEntry();

    // True while the delete button reads "取消".
    bool isEnteringNewRecord() const;

    // The number of the record shown while browsing (0 before any is shown).
    // Modify and delete act on this record: they move the shared cursor back
    // onto it first, since a punch handed over may have moved it meanwhile
    // (their questions let events run). Navigation steps from the cursor,
    // wherever another window left it.
    int shownRecordNumber() const { return shownNumber_; }

    // True while browsing with boxes that differ from the record shown: the
    // user has changed something and not stored it yet.
    bool hasUnsavedChanges() const;

    // After a write from outside this window (a punch handed over from the
    // command line): shows the record shown again as the file now holds it,
    // and leaves the shared cursor on it. A box the user has changed keeps
    // what the user typed; the others take what the file holds. Does
    // nothing while a new record is entered or before a record is shown.
    void showOwnRecordAgain();

    // What the ten boxes show, in field order (a date box its date as
    // yyyy-MM-dd).
    using FormContents = std::array<QString, 10>;

private:
    void applyBrowsingStates();
    void settleStalePosition();
    void showPosition(int number, int count, bool damaged);
    void returnToShownRecord();
    void deleteShownRecord();
    void succeeded(const SuccessNotice& notice, const std::function<void()>& showAgain);

    QWidget* window_;
    EditingPolicy policy_;
    RecordForm form_;
    ui::PictureButton* first_;
    ui::PictureButton* previous_;
    ui::PictureButton* next_;
    ui::PictureButton* last_;
    ui::PictureButton* add_;
    ui::PictureButton* modify_;
    ui::PictureButton* delete_;
    QLabel* hint_;
    int shownNumber_ = 0;
    FormContents shown_{};
};

} // namespace qs
