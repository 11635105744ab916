#pragma once
// 加班说明: why overtime was worked on a date, asked from the 月历's menu:
// who arranged it, how, and what was done. It only edits the note; the
// month view writes it to the calendar book.
#include <QDialog>
#include <memory>
#include <optional>

#include "calendar/core/OvertimeNote.h"

namespace qs::reports {

namespace Ui {
class OvertimeNoteDialog;
} // namespace Ui

class OvertimeNoteDialog : public QDialog {
    Q_OBJECT

public:
    // Shows the date's note, or empty boxes with 口头 when it has none.
    OvertimeNoteDialog(QWidget* owner, calendar::Date date, const std::optional<calendar::OvertimeNote>& note);
    ~OvertimeNoteDialog() override;

    // The note as typed (the book trims it; a blank one clears the date).
    calendar::OvertimeNote note() const;

private:
    std::unique_ptr<Ui::OvertimeNoteDialog> form_;
    calendar::Date date_;
};

} // namespace qs::reports
