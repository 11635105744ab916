/*
 * Shows one month as a seven-column table of dates, built from the MonthCells handed to Show. A
 * right click on a date sets menuDate_, and the shared menu's actions then write leave, day-kind
 * or overtime-note marks for that date. Those writes go through the book the window's opener
 * gives. After each successful write, bookChanged asks the window to recompute the cells; a failed
 * write gets an error box. The 上月 and 下月 buttons only request a step, and the window decides which
 * month to show next.
 */
#include "reports/MonthCalendar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "calendar/DayKindLook.h"
#include "reports/OvertimeNoteDialog.h"
#include "reports/core/HoursText.h"
#include "store/CivilDate.h"
#include "store/Gbk.h"
#include "store/RecordStore.h"
#include "ui/MessageBox.h"
#include "ui/PictureButton.h"

namespace qs::reports {
namespace {

// This is the title of the error boxes shown when a mark cannot be saved.
const QString kTitle = QStringLiteral("工时统计");

// The red of a day that cannot be read, as in the table of days.
const QColor kUnreadable(255, 220, 220);

// Strings from the core are UTF-8 and are turned into QString here.
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent) {
    auto* previous = new ui::PictureButton(this);
    previous->setObjectName(QStringLiteral("月历上月按钮"));
    previous->setText(QStringLiteral("上月"));
    previous->setFixedSize(52, 22);
    auto* next = new ui::PictureButton(this);
    next->setObjectName(QStringLiteral("月历下月按钮"));
    next->setText(QStringLiteral("下月"));
    next->setFixedSize(52, 22);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("月历标题"));
    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // The buttons only emit the step, -1 or +1; the window chooses the month and calls Show.
    connect(previous, &QAbstractButton::clicked, this, [this] { emit monthStepRequested(-1); });
    connect(next, &QAbstractButton::clicked, this, [this] { emit monthStepRequested(1); });

    // The table starts with no rows; Show sets the row count of each month.
    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("月历表"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection); // a selection would hide the colours
    table_->setWordWrap(true);
    table_->setHorizontalHeaderLabels({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("日")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setHighlightSections(false);
    // Rows and columns stretch, so the weeks of the month fill the view's height.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setFixedHeight(20);
    QFont small = table_->font();
    small.setPixelSize(11);
    table_->setFont(small);
    // The custom policy routes right clicks to menuRequested instead of a default menu.
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, &MonthCalendar::menuRequested);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(previous);
    bar->addWidget(title_, 1);
    bar->addWidget(next);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);
    // The menu is built once and reused; each action reads menuDate_ when it fires.
    buildMenu();
}

void MonthCalendar::buildMenu() {
    using calendar::DayKind;
    using calendar::LeaveKind;
    dateMenu_ = new QMenu(this);
    dateMenu_->setObjectName(QStringLiteral("月历菜单"));
    QMenu* leave = dateMenu_->addMenu(QStringLiteral("请假"));
    // The whole-day marks pass 0 minutes. Only askInLieuHours passes a count of minutes.
    leave->addAction(QStringLiteral("调休 整天"), this, [this] { setLeave(LeaveKind::InLieu, 0); });
    leave->addAction(QStringLiteral("调休 按小时…"), this, &MonthCalendar::askInLieuHours);
    leave->addSeparator();
    for (LeaveKind kind : {LeaveKind::Annual, LeaveKind::Sick, LeaveKind::Personal, LeaveKind::Other})
        leave->addAction(text(std::string(calendar::LeaveName(kind))), this, [this, kind] { setLeave(kind, 0); });
    leave->addSeparator();
    leave->addAction(QStringLiteral("清除请假"), this, &MonthCalendar::clearLeave);
    QMenu* kinds = dateMenu_->addMenu(QStringLiteral("日期类别"));
    // A Saturday or Sunday worked is a makeup workday, a weekday off a rest
    // day of a break: the rates are the same, the names truer.
    kinds->addAction(QStringLiteral("标为工作日"), this, [this] {
        setHandKind(calendar::IsWeekend(CivilDateOf(menuDate_)) ? DayKind::MakeupWorkday : DayKind::Workday);
    });
    kinds->addAction(QStringLiteral("标为休息日"), this, [this] {
        setHandKind(calendar::IsWeekend(CivilDateOf(menuDate_)) ? DayKind::Weekend : DayKind::HolidayBreak);
    });
    kinds->addAction(QStringLiteral("标为法定节假日"), this, [this] { setHandKind(DayKind::Holiday); });
    kinds->addSeparator();
    kinds->addAction(QStringLiteral("清除标记"), this, &MonthCalendar::clearHandKind);
    dateMenu_->addSeparator();
    dateMenu_->addAction(QStringLiteral("加班说明…"), this, &MonthCalendar::editOvertimeNote);
}

// Every slot is first filled with an item that has no flags and no date data. Slots with no cell
// stay blank, unselectable, and ignored by menuRequested. Each cell of cells_ then replaces its
// slot at its row and column.
void MonthCalendar::Show(MonthCells cells) {
    cells_ = std::move(cells);
    title_->setText(text(MonthTitle(cells_.year, cells_.month)));
    table_->clearContents();
    table_->setRowCount(cells_.rows);
    // Dates of the neighbouring months stay empty and inert.
    for (int r = 0; r < cells_.rows; ++r)
        for (int c = 0; c < 7; ++c) {
            auto* blank = new QTableWidgetItem;
            blank->setFlags(Qt::NoItemFlags);
            table_->setItem(r, c, blank);
        }
    for (const MonthCell& cell : cells_.cells) {
        QStringList lines;
        for (const std::string& line : cell.lines) lines << text(line);
        auto* item = new QTableWidgetItem(lines.join(QLatin1Char('\n')));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        item->setToolTip(text(cell.tip));
        item->setData(Qt::UserRole, cell.date);
        const bool unreadable = cell.day && !cell.day->readable;
        // The unreadable colour takes the place of the kind colour.
        item->setBackground(unreadable ? kUnreadable : calendar::DayKindColour(cell.kind.kind));
        // Grey marks dates outside the range. A flagged or unreadable date is set after it, so red
        // wins when both apply.
        if (!cell.inRange) item->setForeground(QColor(150, 150, 150));
        if (cell.flagged || unreadable) item->setForeground(QColor(200, 30, 30));
        // A hand-set kind shows in bold and a leave mark in italics; cells with neither keep the
        // table font.
        if (cell.leave || cell.kind.marked) {
            QFont font = item->font();
            font.setBold(cell.kind.marked);
            font.setItalic(cell.leave.has_value());
            item->setFont(font);
        }
        table_->setItem(cell.row, cell.column, item);
    }
}

// This is a linear search by date without time over the cells shown, not the table.
QTableWidgetItem* MonthCalendar::CellOf(DateTime date) const {
    for (const MonthCell& cell : cells_.cells)
        if (cell.date == DateOnly(date)) return table_->item(cell.row, cell.column);
    return nullptr;
}

void MonthCalendar::menuRequested(const QPoint& position) {
    QTableWidgetItem* item = table_->itemAt(position);
    // Blank slots have no date in UserRole, so right clicks on them open nothing.
    if (!item || !item->data(Qt::UserRole).isValid()) return;
    menuDate_ = item->data(Qt::UserRole).toDouble();
    dateMenu_->setTitle(text(DateText(menuDate_)));
    // popup returns at once. The chosen action runs later with the menuDate_ set here.
    dateMenu_->popup(table_->viewport()->mapToGlobal(position));
}

// book() is null when no opener is set or the book cannot be opened. The opener has already said
// so, and nothing is written.
void MonthCalendar::setLeave(calendar::LeaveKind kind, int minutes) {
    calendar::LeaveMark mark;
    mark.date = CivilDateOf(menuDate_);
    mark.kind = kind;
    mark.minutes = minutes;
    if (calendar::CalendarBook* marks = book()) changed(marks, marks->SetLeave(mark));
}

// The hours of a 调休 of part of a day, in half hours up to a whole day.
void MonthCalendar::askInLieuHours() {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("调休时数对话框"));
    dialog.setWindowTitle(QStringLiteral("调休"));
    dialog.setLabelText(text(DateText(menuDate_)) + QStringLiteral(" 调休小时数："));
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(1);
    // The box allows 0.5 to 24 hours in steps of 0.5, starting at 4.
    dialog.setDoubleRange(0.5, 24);
    dialog.setDoubleStep(0.5);
    dialog.setDoubleValue(4);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted) return;
    // Hours become rounded minutes: 1.5 gives 90, and 4 gives 240.
    setLeave(calendar::LeaveKind::InLieu, static_cast<int>(std::lround(dialog.doubleValue() * 60)));
}

void MonthCalendar::clearLeave() {
    if (calendar::CalendarBook* marks = book()) changed(marks, marks->ClearLeave(CivilDateOf(menuDate_)));
}

void MonthCalendar::setHandKind(calendar::DayKind kind) {
    if (calendar::CalendarBook* marks = book()) changed(marks, marks->SetHandKind(CivilDateOf(menuDate_), kind));
}

void MonthCalendar::clearHandKind() {
    if (calendar::CalendarBook* marks = book()) changed(marks, marks->ClearHandKind(CivilDateOf(menuDate_)));
}

// Who arranged the overtime of the date, how, and what was done: asked with
// the note the cell shows, written when confirmed.
void MonthCalendar::editOvertimeNote() {
    // The note shown in the dialog comes from the cells of the month. A date with none gives an
    // empty optional, and the dialog starts blank.
    std::optional<calendar::OvertimeNote> note;
    for (const MonthCell& cell : cells_.cells)
        if (cell.date == DateOnly(menuDate_)) note = cell.overtimeNote;
    OvertimeNoteDialog dialog(this, CivilDateOf(menuDate_), note);
    dialog.setObjectName(QStringLiteral("加班说明对话框"));
    if (dialog.exec() != QDialog::Accepted) return;
    // The book is opened only after the dialog is confirmed, so a cancel opens no file.
    calendar::CalendarBook* book = this->book();
    if (!book) return;
    if (book->SetOvertimeNote(dialog.note())) {
        emit bookChanged();
        return;
    }
    ui::OwnedMessageBox(this,
                        QStringLiteral("无法保存加班说明：") + text(GbkToUtf8(StoreError(book->lastError())).text),
                        kTitle, ui::Buttons::Ok, ui::Icon::Error);
}

// This reports the result of each leave or kind write: an error box with the store's message when
// the write fails, or else bookChanged.
void MonthCalendar::changed(calendar::CalendarBook* book, bool written) {
    if (!written)
        ui::OwnedMessageBox(this,
                            QStringLiteral("无法保存日历标记：") + text(GbkToUtf8(StoreError(book->lastError())).text),
                            kTitle, ui::Buttons::Ok, ui::Icon::Error);
    else
        emit bookChanged();
}

} // namespace qs::reports
