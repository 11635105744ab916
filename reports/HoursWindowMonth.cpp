// The 工时统计 window's month view: the tab 月历, shown from the window's
// totals, and the calendar book its right clicks mark, opened at the first
// mark (the window only reads the book until then).
#include <QTabWidget>

#include "calendar/core/CalendarBook.h"
#include "reports/HoursWindow.h"
#include "reports/MonthCalendar.h"
#include "reports/core/MonthCellNotes.h"
#include "store/Gbk.h"
#include "store/RecordStore.h"
#include "ui/MessageBox.h"
#include "ui_HoursWindow.h"

namespace qs::reports {

void HoursWindow::setUpMonthView() {
    monthView_ = new MonthCalendar;
    monthView_->setObjectName(QStringLiteral("月历"));
    ui_->分页框->addTab(monthView_, QStringLiteral("月历"));
    monthView_->SetBookOpener([this] { return openBook(); });
    connect(monthView_, &MonthCalendar::monthStepRequested, this, &HoursWindow::stepMonthView);
    connect(monthView_, &MonthCalendar::bookChanged, this, &HoursWindow::reloadCalendar);
}

// The book is opened once and kept in book_. On failure the error is shown and null is returned
// with book_ left empty, so the next mark tries to open it again.
calendar::CalendarBook* HoursWindow::openBook() {
    if (book_) return book_.get();
    auto book = std::make_unique<calendar::CalendarBook>();
    if (!book->Open()) {
        ui::OwnedMessageBox(this,
                            QStringLiteral("无法打开日历文件：") +
                                QString::fromStdString(GbkToUtf8(StoreError(book->lastError())).text),
                            windowTitle(), ui::Buttons::Ok, ui::Icon::Error);
        return nullptr;
    }
    book_ = std::move(book);
    return book_.get();
}

void HoursWindow::showMonthView() {
    const QDate first = ui_->起始日期框->date(), last = ui_->结束日期框->date();
    // A month (its 1st) overlaps the range when it starts on or before the last date and the next
    // month starts after the first date. For a range from the 15th of one month to the 10th of the
    // next, both months overlap.
    const auto overlaps = [&](QDate month) { return month.isValid() && month <= last && month.addMonths(1) > first; };
    // A new range starts at the month of its start.
    if (!overlaps(viewMonth_) || viewRange_ != std::pair(first, last))
        viewMonth_ = QDate(first.year(), first.month(), 1);
    // Remembering the range lets the next call keep a stepped month while the range is unchanged.
    viewRange_ = {first, last};
    // The empty marks are used when the calendar holds no leave marks.
    static const LeaveMarks kNoLeave;
    // When the totals carry no kinds of dates, the packaged ones give the working calendar.
    const std::shared_ptr<const DayKinds> kinds = report_.kinds ? report_.kinds : PackagedDayKinds();
    MonthCells cells =
        MakeMonthCells(viewMonth_.year(), viewMonth_.month(), report_, firstDate(), lastDate(),
                       kinds->workingCalendar(), calendar_.leave ? *calendar_.leave : kNoLeave, log_.records);
    if (calendar_.overtimeNotes) AddOvertimeNotes(cells, *calendar_.overtimeNotes);
    monthView_->Show(std::move(cells));
}

// A target month that overlaps the range only moves the view. Any other target moves the whole
// window to that month.
void HoursWindow::stepMonthView(int months) {
    const QDate target = viewMonth_.addMonths(months);
    if (target <= ui_->结束日期框->date() && target.addMonths(1) > ui_->起始日期框->date()) {
        viewMonth_ = target;
        showMonthView();
    } else if (ui_->月份框->date() == target) {
        monthChosen();
    } else {
        ui_->月份框->setDate(target);
    }
}

} // namespace qs::reports
