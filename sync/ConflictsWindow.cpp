/*
 * Shows the sync session's open conflicts in a six-column table, one row each, and lets the user
 * settle the selected one by keeping its left (first) or right (second) side. fill() reloads
 * conflicts_ from the session and rebuilds every row, so a table row's index is always its index
 * into conflicts_. showChoices() enables and labels the two buttons for the current row. keep()
 * hands the chosen side to the session and then refills, whether or not it succeeded. Run() shows
 * the window modally and returns once it closes.
 */
#include "sync/ConflictsWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "store/RecordFiles.h"
#include "sync/SyncSession.h"
#include "sync/exchange/CalendarExchange.h"
#include "ui/FitToWorkArea.h"
#include "ui/MessageBox.h"
#include "ui_ConflictsWindow.h"

namespace qs::sync {
namespace {

const QString kTitle = QStringLiteral("同步冲突");

enum Column { RecordColumn, FieldColumn, LeftValue, LeftOrigin, RightValue, RightOrigin, ColumnCount };

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString recordText(const ConflictView& conflict) {
    // A conflict with no work date still gets a visible placeholder in place of the date.
    const QString date = conflict.workDate.empty() ? QStringLiteral("（无日期）") : fromUtf8(conflict.workDate);
    // A mark of the calendar book: its day and what it is.
    if (conflict.book == kCalendarBookName)
        return date + u' ' + fromUtf8(conflict.mark) +
               (conflict.recordNumber <= 0 ? QStringLiteral("\n（已删除）") : QString());
    // A record number of zero or below means the record is gone, so the deleted label stands where
    // the number would.
    if (conflict.recordNumber <= 0) return date + QStringLiteral("\n（已删除）");
    // For example, work date D with record number 7 gives D, a line break, then 第7条.
    return date + QStringLiteral("\n第%1条").arg(conflict.recordNumber);
}

QString valueText(const ConflictView& conflict, Side side) {
    const ConflictSide& change = side == Side::First ? conflict.conflict.first : conflict.conflict.second;
    // The removal check comes before the kRemovedField check, so the removing side reads as a
    // deletion and only the opposite side reads as a modification.
    if (conflict.removal && side == RemovingSide(conflict)) return QStringLiteral("删除了这条记录");
    if (conflict.conflict.field == kRemovedField) return QStringLiteral("修改了这条记录");
    // An empty value gets a placeholder so the cell is never blank.
    return change.value.empty() ? QStringLiteral("（空）") : fromUtf8(change.value);
}

QString originText(const ConflictView& conflict, Side side) {
    const bool first = side == Side::First;
    const ConflictSide& change = first ? conflict.conflict.first : conflict.conflict.second;
    const std::string& machine = first ? conflict.firstMachine : conflict.secondMachine;
    const std::string& moment = first ? conflict.firstMoment : conflict.secondMoment;
    // Three lines: the machine (or a placeholder when unnamed), the moment, then the change's
    // source.
    return (machine.empty() ? QStringLiteral("（未命名的电脑）") : fromUtf8(machine)) + u'\n' + fromUtf8(moment) +
           u'\n' + fromUtf8(change.source);
}

// The tooltip repeats the text because stretched columns can cut long values short. The table
// takes ownership of the item once setItem receives it.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

} // namespace

// A removal sets the removed field to "1"; the change against it holds it "".
Side RemovingSide(const ConflictView& conflict) {
    // For example, first "" and second "1" gives Second. Any other pair gives First.
    return conflict.conflict.second.value == "1" ? Side::Second : Side::First;
}

ConflictsWindow::ConflictsWindow(QWidget* owner, SyncSession& session)
    : QDialog(owner), ui_(new Ui::ConflictsWindow), session_(session) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The header labels below follow the order of the Column enum.
    QTableWidget* table = ui_->冲突表;
    table->setColumnCount(ColumnCount);
    table->setHorizontalHeaderLabels({QStringLiteral("记录"), QStringLiteral("项目"), QStringLiteral("左边的值"),
                                      QStringLiteral("左边来自"), QStringLiteral("右边的值"),
                                      QStringLiteral("右边来自")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui_->按钮->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(ui_->按钮, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Left maps to Side::First and right to Side::Second in keep().
    connect(ui_->左边按钮, &QPushButton::clicked, this, [this] { keep(true); });
    connect(ui_->右边按钮, &QPushButton::clicked, this, [this] { keep(false); });
    // Moving the selection relabels the buttons for the newly chosen row.
    connect(table, &QTableWidget::itemSelectionChanged, this, &ConflictsWindow::showChoices);
    // fill() runs only after the buttons and the selection signal are wired, so its first
    // showChoices() already finds them connected.
    fill();
    ui::FitToWorkArea(this);
}

ConflictsWindow::~ConflictsWindow() = default;

void ConflictsWindow::Run(QWidget* owner, SyncSession& session) {
    ConflictsWindow window(owner, session);
    window.exec();
}

void ConflictsWindow::fill() {
    // The list is fetched again on every fill, so a row settled elsewhere drops out.
    conflicts_ = session_.openConflicts();
    QTableWidget* table = ui_->冲突表;
    table->clearContents();
    table->setRowCount(static_cast<int>(conflicts_.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const ConflictView& conflict = conflicts_[static_cast<std::size_t>(row)];
        table->setItem(row, RecordColumn, cell(recordText(conflict)));
        table->setItem(
            row, FieldColumn,
            cell(conflict.conflict.field == kRemovedField ? QStringLiteral("整条记录") : fromUtf8(conflict.field)));
        table->setItem(row, LeftValue, cell(valueText(conflict, Side::First)));
        table->setItem(row, LeftOrigin, cell(originText(conflict, Side::First)));
        table->setItem(row, RightValue, cell(valueText(conflict, Side::Second)));
        table->setItem(row, RightOrigin, cell(originText(conflict, Side::Second)));
    }
    // The first row is selected so the buttons are ready. With no rows, currentRow stays -1 and
    // showChoices() disables both buttons.
    if (table->rowCount() > 0) table->selectRow(0);
    // This is called directly so the buttons match the table even when no selection change was
    // signalled.
    showChoices();
}

// A removal against a change is settled by 删除 or 保留, whichever side
// each stands on; any other conflict by the side's value.
void ConflictsWindow::showChoices() {
    const int row = ui_->冲突表->currentRow();
    const bool chosen = row >= 0 && row < static_cast<int>(conflicts_.size());
    ui_->左边按钮->setEnabled(chosen);
    ui_->右边按钮->setEnabled(chosen);
    QString left = QStringLiteral("采用左边的值(&L)");
    QString right = QStringLiteral("采用右边的值(&R)");
    // For a removal, the labels follow RemovingSide. For example, when the second side removed,
    // left reads 保留 and right reads 删除.
    if (chosen && conflicts_[static_cast<std::size_t>(row)].removal) {
        const bool leftRemoves = RemovingSide(conflicts_[static_cast<std::size_t>(row)]) == Side::First;
        left = leftRemoves ? QStringLiteral("删除(&L)") : QStringLiteral("保留(&L)");
        right = leftRemoves ? QStringLiteral("保留(&R)") : QStringLiteral("删除(&R)");
    }
    ui_->左边按钮->setText(left);
    ui_->右边按钮->setText(right);
}

void ConflictsWindow::keep(bool left) {
    const int row = ui_->冲突表->currentRow();
    // With no current row there is nothing to resolve.
    if (row < 0 || row >= static_cast<int>(conflicts_.size())) return;
    if (!session_.resolve(conflicts_[static_cast<std::size_t>(row)], left ? Side::First : Side::Second))
        ui::OwnedMessageBox(this, QStringLiteral("没能保存这个选择，冲突还留着。请稍后再试。"), kTitle, ui::Buttons::Ok,
                            ui::Icon::Exclamation);
    // The table is refilled in both cases. After a success, the resolved conflict is no longer
    // listed.
    fill();
}

} // namespace qs::sync
