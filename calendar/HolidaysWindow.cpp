/*
 * Runs the 节假日 dialog over a CalendarBook, which Run opens and keeps alive while the modal window
 * changes it. The constructor lays twelve MonthGrid widgets out in as many columns as the work
 * area allows, builds the legend and wires the controls. Each change of the year spin box calls
 * refresh, which repaints the months, the missing-arrangement notice, the break table and the
 * source line. The window draws from calendar_, which is made from the book: an import rebuilds it
 * from the book, while a hand mark is saved in the book first and only then set in calendar_ and
 * its cell.
 */
#include "calendar/HolidaysWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStandardPaths>
#include <algorithm>
#include <string>
#include <vector>

#include "calendar/DayKindLook.h"
#include "calendar/MonthGrid.h"
#include "calendar/core/ArrangementIcs.h"
#include "calendar/core/Breaks.h"
#include "store/RecordStore.h"
#include "ui/FileDialogs.h"
#include "ui/FitToWorkArea.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"
#include "ui_HolidaysWindow.h"

namespace qs::calendar {
namespace {

// Cleared by the destructor; as a QPointer it also reads null once the dialog is destroyed, so
// Current never returns a dead window.
QPointer<HolidaysWindow> openWindow;

const QString kTitle = QStringLiteral("节假日");
// The break list's word for a statutory holiday the year's arrangement leaves out.
const QString kUnarranged = QStringLiteral("安排中没有");
// Pixel gaps between months in a row and between rows. The grid layout and the size sums below use
// the same values, so the computed sizes match the laid-out months.
constexpr int kMonthSpacing = 14;
constexpr int kMonthRowSpacing = 8;

// The months laid out `columns` a row, or `rows` high.
int MonthsWidth(QSize month, int columns) { return columns * month.width() + (columns - 1) * kMonthSpacing; }
// For example, months 200 pixels high in three rows: 3 × 200 + 2 × 8 = 616.
int MonthsHeight(QSize month, int rows) { return rows * month.height() + (rows - 1) * kMonthRowSpacing; }

// The width the list of breaks needs for a long row of each column, so
// that none of them, 调休上班 the last, is cut.
int BreakListWidth(const QTableWidget* table) {
    constexpr int kCellPadding = 8;
    const QFontMetrics metrics(table->font());
    // Starts from both frame edges and the vertical scroll bar, then adds one padded sample text
    // per column of the table, so the four samples set the floor for the four columns.
    int width = 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const QString& text : {QStringLiteral("国庆节、中秋节"), QStringLiteral("10月1日至8日"),
                                QStringLiteral("8 天"), QStringLiteral("9月28日、10月11日")})
        width += metrics.horizontalAdvance(text) + 2 * kCellPadding;
    return width;
}

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

int MonthOf(Date date) { return static_cast<int>(static_cast<unsigned>(date.month())); }
int DayOf(Date date) { return static_cast<int>(static_cast<unsigned>(date.day())); }

QString MonthDayText(Date date) { return QStringLiteral("%1月%2日").arg(MonthOf(date)).arg(DayOf(date)); }

// "2月15日至23日", "12月30日至1月1日", "10月1日", runs apart joined by "、".
QString RunsText(const std::vector<Date>& dates) {
    // Expects ascending dates; an empty vector gives an empty string. Each pass takes one run of
    // consecutive day numbers: February 15 to 23 gives "2月15日至23日", while a run from December 30
    // to January 1 names the month at both ends, "12月30日至1月1日".
    QStringList runs;
    for (std::size_t i = 0; i < dates.size();) {
        std::size_t j = i;
        while (j + 1 < dates.size() && DayNumber(dates[j + 1]) == DayNumber(dates[j]) + 1) ++j;
        QString run = MonthDayText(dates[i]);
        if (j > i)
            run += QStringLiteral("至") + (MonthOf(dates[j]) == MonthOf(dates[i])
                                               ? QStringLiteral("%1日").arg(DayOf(dates[j]))
                                               : MonthDayText(dates[j]));
        runs << run;
        i = j + 1;
    }
    return runs.join(QStringLiteral("、"));
}

QString DatesText(const std::vector<Date>& dates) {
    QStringList texts;
    for (const Date& date : dates) texts << MonthDayText(date);
    // No dates at all read as 无, not as an empty cell.
    return texts.isEmpty() ? QStringLiteral("无") : texts.join(QStringLiteral("、"));
}

// "2026 年", "2004–2026 年", "2025、2027 年".
QString YearsText(const std::vector<int>& years) {
    QStringList runs;
    for (std::size_t i = 0; i < years.size();) {
        std::size_t j = i;
        while (j + 1 < years.size() && years[j + 1] == years[j] + 1) ++j;
        // Expects ascending years. Three or more consecutive years join with a dash, so 2004 to
        // 2026 gives "2004–2026". A pair is not a range, so 2025 and 2026 come out as "2025、2026"
        // through this line and the next.
        runs << (j > i + 1 ? QStringLiteral("%1–%2").arg(years[i]).arg(years[j]) : QString::number(years[i]));
        if (j == i + 1) runs << QString::number(years[j]);
        i = j + 1;
    }
    return runs.join(QStringLiteral("、")) + QStringLiteral(" 年");
}

// "2027 年：中秋 9月15日", a line for each year of `years` whose statutory
// days `arrangement` leaves out, at most kMostYearsTold of them.
QString UnarrangedText(const Arrangement& arrangement, const std::vector<int>& years) {
    constexpr int kMostYearsTold = 5;
    // Years with nothing left out add no line, and past five lines any further years are only
    // counted: seven such years give five lines and "另有 2 年也是这样". An empty result tells importFile
    // there is nothing to warn about.
    QStringList lines;
    int more = 0;
    for (int year : years) {
        const std::vector<StatutoryDay> left = UnarrangedStatutoryDays(arrangement, year);
        if (left.empty()) continue;
        if (lines.size() == kMostYearsTold) {
            ++more;
            continue;
        }
        QStringList festivals;
        for (std::size_t i = 0; i < left.size();) {
            std::vector<Date> dates;
            std::size_t j = i;
            // Groups adjacent entries of one festival, so a festival's days must lie together in
            // the vector to share one name.
            for (; j < left.size() && left[j].festival == left[i].festival; ++j) dates.push_back(left[j].date);
            festivals << Utf8(FestivalName(left[i].festival)) + QLatin1Char(' ') + RunsText(dates);
            i = j;
        }
        lines << QStringLiteral("%1 年：%2").arg(year).arg(festivals.join(QStringLiteral("，")));
    }
    if (more > 0) lines << QStringLiteral("另有 %1 年也是这样").arg(more);
    return lines.join(QLatin1Char('\n'));
}

bool LooksLikeCalendar(std::string_view text) {
    // Skips these three leading bytes when present, then any spaces and line breaks, before
    // looking for the opening line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    return text.substr(0, 15) == "BEGIN:VCALENDAR";
}

} // namespace

void HolidaysWindow::Run(QWidget* owner, int year) {
    // The book outlives the window, which holds a reference to it until exec returns.
    CalendarBook book;
    if (!book.Open()) {
        ui::OwnedMessageBox(owner,
                            QStringLiteral("无法打开日历记录文件（错误 %1）：%2")
                                .arg(book.lastError())
                                .arg(ui::FromGbk(LastErrorMessage())),
                            kTitle, ui::Buttons::Ok, ui::Icon::Error);
        return;
    }
    HolidaysWindow window(book, year, owner);
    window.exec();
}

HolidaysWindow* HolidaysWindow::Current() { return openWindow.data(); }

HolidaysWindow::HolidaysWindow(CalendarBook& book, int year, QWidget* owner)
    : QDialog(owner), ui_(new Ui::HolidaysWindow), book_(book), calendar_(book.MakeCalendar()) {
    ui_->setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui::FitToWorkArea(this);
    buildMonths();
    buildLegend();
    ui_->假期表->verticalHeader()->hide();
    ui_->假期表->horizontalHeader()->setHighlightSections(false);
    ui_->缺少安排标签->setStyleSheet(QStringLiteral("font-weight: bold;"));

    connect(ui_->上一年按钮, &QPushButton::clicked, this, [this] { ui_->年份框->stepBy(-1); });
    connect(ui_->下一年按钮, &QPushButton::clicked, this, [this] { ui_->年份框->stepBy(1); });
    connect(ui_->年份框, &QSpinBox::valueChanged, this, &HolidaysWindow::refresh);
    connect(ui_->导入按钮, &QPushButton::clicked, this, &HolidaysWindow::chooseFile);
    connect(ui_->关闭按钮, &QPushButton::clicked, this, &QDialog::reject);

    openWindow = this;
    // QSpinBox clamps to its range and emits valueChanged only on a real change. So when the
    // clamped year equals the value already in the box, showYear emits nothing and refresh is
    // called here instead; otherwise the signal alone runs it once.
    const bool same = ui_->年份框->value() == std::clamp(year, ui_->年份框->minimum(), ui_->年份框->maximum());
    showYear(year);
    if (same) refresh();
    // Runs after the first refresh, since fillBreaks sets the break table's width, which the
    // window's wanted size includes.
    fitMonths();
    if (owner) move(owner->geometry().center() - rect().center());
}

// The window as large as its months and breaks want it, within the work
// area: the months scroll where the area is not high enough for them all.
void HolidaysWindow::fitMonths() {
    QScrollArea* scroll = ui_->月份滚动区;
    const QSize month = months_[0]->sizeHint();
    // Asks the layout for the window's size with every row of months shown; three columns need (12
    // + 2) / 3 = 4 rows. It then lowers the floor to one row, so the window, capped by the work
    // area, may be shorter and let the months scroll.
    scroll->setMinimumHeight(MonthsHeight(month, (12 + columns_ - 1) / columns_));
    layout()->activate();
    const QSize wanted = minimumSizeHint();
    scroll->setMinimumHeight(MonthsHeight(month, 1));
    layout()->activate();
    // The wanted size within the work area, but never below what one row of months needs.
    resize(wanted.boundedTo(ui::RoomFor(this)).expandedTo(minimumSizeHint()));
}

HolidaysWindow::~HolidaysWindow() {
    if (openWindow == this) openWindow = nullptr;
    delete ui_;
}

void HolidaysWindow::buildMonths() {
    for (int month = 1; month <= 12; ++month) {
        auto* monthGrid = new MonthGrid(ui_->月份区);
        monthGrid->setObjectName(QStringLiteral("月份%1").arg(month));
        connect(monthGrid, &MonthGrid::dateMenuRequested, this, &HolidaysWindow::popupDateMenu);
        months_[month - 1] = monthGrid;
    }
    // As many months a row (four, three, two) as the work area's width
    // takes beside the whole list of breaks.
    const QSize month = months_[0]->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    const int scrollBar = ui_->月份滚动区->verticalScrollBar()->sizeHint().width();
    const int besides =
        margins.left() + margins.right() + ui_->主体布局->spacing() + scrollBar + BreakListWidth(ui_->假期表);
    const int room = ui::RoomFor(this).width();
    // Tries four columns, then fewer. With months 200 wide, 400 pixels beside them and 1200 of
    // room, four need 4 × 200 + 3 × 14 = 842, plus 400 makes 1242, too wide; three need 628, plus
    // 400 makes 1028, which fits. One column stays even if it does not fit.
    columns_ = 4;
    while (columns_ > 1 && MonthsWidth(month, columns_) + besides > room) --columns_;
    ui_->月份滚动区->setMinimumWidth(MonthsWidth(month, columns_) + scrollBar);

    auto* grid = new QGridLayout(ui_->月份区);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kMonthSpacing);
    grid->setVerticalSpacing(kMonthRowSpacing);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fills row by row: with three columns, index 7, August, lands in row 2, column 1.
    for (int index = 0; index < 12; ++index) grid->addWidget(months_[index], index / columns_, index % columns_);
}

void HolidaysWindow::buildLegend() {
    auto* grid = new QGridLayout(ui_->图例框);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    auto addRow = [&](int row, const QColor& colour, const QString& number, bool bold, bool marked,
                      const QString& text) {
        // Each swatch is a cell painted by the same MonthGrid::PaintCell as the months, at the
        // screen's pixel ratio so that it stays sharp on scaled displays.
        const QSize size(MonthGrid::kCellWidth, MonthGrid::kCellHeight);
        const qreal ratio = devicePixelRatioF();
        QPixmap swatch(size * ratio);
        swatch.setDevicePixelRatio(ratio);
        swatch.fill(Qt::transparent);
        {
            QPainter painter(&swatch);
            painter.setFont(font());
            MonthGrid::PaintCell(painter, QRect(QPoint(0, 0), size), colour, number, bold, marked);
        }
        auto* picture = new QLabel(ui_->图例框);
        picture->setPixmap(swatch);
        grid->addWidget(picture, row, 0);
        grid->addWidget(new QLabel(text, ui_->图例框), row, 1);
    };
    // Indexed by row, so there must be one entry per day kind, in kAllDayKinds' order.
    const QString rates[] = {QStringLiteral("（加班 150%）"), QStringLiteral("（加班 200%）"),
                             QStringLiteral("（加班 300%）"), QStringLiteral("（加班 200%）"),
                             QStringLiteral("（加班 150%）")};
    int row = 0;
    for (DayKind kind : kAllDayKinds) {
        addRow(row, DayKindColour(kind), QStringLiteral("8"), kind == DayKind::Holiday, false,
               DayKindLabel(kind) + rates[row]);
        ++row;
    }
    addRow(row++, DayKindColour(DayKind::Workday), QStringLiteral("8"), true, false,
           QStringLiteral("粗体：法定节假日当天"));
    addRow(row++, DayKindColour(DayKind::Workday), QStringLiteral("8"), false, true,
           QStringLiteral("右上角：手动标记（右键日期）"));
    grid->setColumnStretch(1, 1);
}

MonthGrid* HolidaysWindow::monthGrid(int month) const {
    return month >= 1 && month <= 12 ? months_[month - 1] : nullptr;
}

int HolidaysWindow::year() const { return ui_->年份框->value(); }

void HolidaysWindow::showYear(int year) { ui_->年份框->setValue(year); }

void HolidaysWindow::refresh() {
    const int shown = year();
    for (int month = 1; month <= 12; ++month) months_[month - 1]->showMonth(calendar_, shown, month);
    // A year whose import the book cannot read says so even where the
    // packaged arrangement stands in for it.
    const bool unreadable = std::ranges::binary_search(book_.unreadableYears(), shown);
    // The binary search above needs the book's unreadable years sorted. An unreadable import gets
    // its notice even when the year has an arrangement; the notice shows when either holds.
    ui_->缺少安排标签->setText(Utf8(unreadable ? UnreadableArrangementText(shown) : MissingArrangementText(shown)));
    ui_->缺少安排标签->setVisible(unreadable || !calendar_.HasArrangement(shown));
    ui_->假期标签->setText(QStringLiteral("%1 年的假期：").arg(shown));
    fillBreaks();
    showSource();
}

void HolidaysWindow::fillBreaks() {
    const int shown = year();
    const std::vector<Break> breaks = BreaksOf(calendar_, shown);
    QTableWidget* table = ui_->假期表;
    table->clearContents();
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("假期"), QStringLiteral("放假"), QStringLiteral("天数"), QStringLiteral("调休上班")});
    table->setRowCount(static_cast<int>(breaks.size()));
    const bool arranged = calendar_.HasArrangement(shown);
    for (int row = 0; row < static_cast<int>(breaks.size()); ++row) {
        const Break& one = breaks[row];
        // The last column says 安排中没有 for a break the arrangement leaves out, lists the worked days
        // when the year has an arrangement (无 for none), and shows a dash otherwise.
        const QString cells[] = {Utf8(one.name), RunsText(one.daysOff), QStringLiteral("%1 天").arg(one.daysOff.size()),
                                 one.unarranged ? kUnarranged
                                 : arranged     ? DatesText(one.workdays)
                                                : QStringLiteral("—")};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(
                one.unarranged
                    ? QStringLiteral("这一年的安排中没有这个假期，%1仍按法定节假日计算").arg(RunsText(one.daysOff))
                    : cells[column]);
            table->setItem(row, column, item);
        }
    }
    // Stretch is off while the columns are sized, so each takes its natural width and the header
    // length measures the content.
    table->horizontalHeader()->setStretchLastSection(false);
    table->resizeColumnsToContents();
    // The whole of every column, as far as the work area allows.
    const int content = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                        table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = layout()->contentsMargins();
    const int room = ui::RoomFor(this).width() - margins.left() - margins.right() - ui_->主体布局->spacing() -
                     ui_->月份滚动区->minimumWidth();
    // The table wants its whole content, but no more than the room left beside the months and no
    // less than the sample widths: content 500, room 380 and samples 350 give 380. Stretch then
    // goes back on, so any spare width falls to the last column.
    table->setMinimumWidth(std::max(BreakListWidth(table), std::min(content, room)));
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeRowsToContents();
}

void HolidaysWindow::showSource() {
    const int shown = year();
    QString source;
    // An import for the year takes precedence over the packaged arrangement; a year covered by
    // neither gets no arrangement text.
    if (book_.imported().Covers(shown)) {
        const std::string file = book_.sourceOf(shown);
        source = file.empty() ? QStringLiteral("%1 年的安排：导入").arg(shown)
                              : QStringLiteral("%1 年的安排：导入自 %2").arg(shown).arg(Utf8(file));
    } else if (PackagedArrangement().Covers(shown)) {
        source = QStringLiteral("%1 年的安排：程序自带（数据来源：国务院办公厅的放假通知，由开源项目 %2 整理）")
                     .arg(shown)
                     .arg(Utf8(PackagedArrangement().source));
    }
    int marked = 0;
    for (const auto& [date, kind] : book_.handKinds())
        if (YearOf(date) == shown) ++marked;
    // Hand marks of the shown year are joined on with "；" only after an arrangement text.
    if (marked > 0)
        source += (source.isEmpty() ? QString() : QStringLiteral("；")) + QStringLiteral("手动标记 %1 天").arg(marked);
    ui_->来源标签->setText(source);
}

void HolidaysWindow::chooseFile() {
    const QString path = ui::AskFileToOpen(this, QStringLiteral("选择节假日安排文件"),
                                           QStringLiteral("节假日安排 (*.json *.ics);;所有文件 (*)"),
                                           QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (!path.isEmpty()) importFile(path);
}

bool HolidaysWindow::importFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::OwnedMessageBox(this, QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString()), kTitle,
                            ui::Buttons::Ok, ui::Icon::Error);
        return false;
    }
    // Read one byte past the limit, so that a larger file is refused as such.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxArrangementBytes) + 1);
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string source = fileName.toStdString();
    // The .ics parser is picked by extension or, failing that, by content; anything else is read
    // as chinese-days JSON.
    const bool ics = fileName.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive) || LooksLikeCalendar(text);
    // A calendar of the largest size takes a moment to read.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ArrangementParse parse = ics ? ParseArrangementIcs(text, source) : ParseChineseDaysJson(text, source);
    // Restored before any message box, so that none opens under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!parse.arrangement) {
        QString problem = Utf8(parse.problem);
        if (parse.line > 0) problem += QStringLiteral("（第 %1 行）").arg(parse.line);
        ui::OwnedMessageBox(this, QStringLiteral("无法导入“%1”：%2。").arg(fileName, problem), kTitle, ui::Buttons::Ok,
                            ui::Icon::Error);
        return false;
    }
    const std::vector<int> years = parse.arrangement->Years();
    std::vector<int> replaced;
    // Years of the file that calendar_ already arranges; only these call for the replacement
    // warning.
    for (int y : years)
        if (calendar_.HasArrangement(y)) replaced.push_back(y);
    // A file that leaves out a statutory holiday's break is imported only
    // when the user knows: those days stay holidays, with no break of the file.
    const QString unarranged = UnarrangedText(*parse.arrangement, years);
    QString question;
    if (!unarranged.isEmpty())
        question = QStringLiteral(
                       "“%1”中没有这些法定节假日的放假安排：\n%2\n"
                       "这些日子仍按法定节假日计算，在假期表中标为“%3”。\n")
                       .arg(fileName, unarranged, kUnarranged);
    if (!replaced.empty()) {
        question += QStringLiteral("“%1”含有 %2的节假日安排。\n").arg(fileName, YearsText(years));
        question += QStringLiteral("%1已有安排，导入后将被替换（手动标记的日子不变）。\n").arg(YearsText(replaced));
    }
    // With nothing to warn about, the import goes ahead without asking; otherwise only OK
    // proceeds, with a warning icon when holidays are left out.
    if (!question.isEmpty() &&
        ui::OwnedMessageBox(this, question + QStringLiteral("确定导入吗？"), kTitle, ui::Buttons::OkCancel,
                            unarranged.isEmpty() ? ui::Icon::Question : ui::Icon::Exclamation) != ui::Answer::Ok)
        return false;
    if (!book_.ImportArrangement(*parse.arrangement, fileName.toStdString(), text)) {
        showFailure(QStringLiteral("保存节假日安排失败"));
        return false;
    }
    calendar_ = book_.MakeCalendar();
    const bool stay = std::find(years.begin(), years.end(), year()) != years.end();
    // Stays on the shown year when the file covers it or covers no year; otherwise it moves to the
    // file's first year, and the spin box's change runs refresh.
    if (stay || years.empty())
        refresh();
    else
        showYear(years.front());
    return true;
}

void HolidaysWindow::popupDateMenu(int dayNumber, QPoint globalPosition) {
    const Date date = DateOfDayNumber(dayNumber);
    const bool weekend = IsWeekend(date);
    const std::optional<DayKind> mark = calendar_.MarkOf(date);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("日期菜单"));
    auto add = [&](const QString& text, std::optional<DayKind> kind) {
        QAction* action = menu.addAction(text);
        if (kind) {
            action->setCheckable(true);
            action->setChecked(mark == kind);
        } else {
            action->setEnabled(mark.has_value());
        }
        // date and kind are captured by value, and menu.exec below blocks until a choice is made,
        // so each action marks that date.
        connect(action, &QAction::triggered, this, [this, date, kind] { markDate(date, kind); });
    };
    // A rest day on a weekday is a day off like those of a holiday break;
    // a workday on a weekend is one worked in place of another.
    add(QStringLiteral("标为工作日"), weekend ? DayKind::MakeupWorkday : DayKind::Workday);
    add(QStringLiteral("标为休息日"), weekend ? DayKind::Weekend : DayKind::HolidayBreak);
    add(QStringLiteral("标为法定节假日"), DayKind::Holiday);
    menu.addSeparator();
    add(QStringLiteral("清除标记"), std::nullopt);
    menu.exec(globalPosition);
}

void HolidaysWindow::markDate(Date date, std::optional<DayKind> kind) {
    // The book is written first; a failed save reports the error and leaves calendar_ and the
    // cells as they were, so the window never shows a mark the book lacks.
    const bool done = kind ? book_.SetHandKind(date, *kind) : book_.ClearHandKind(date);
    if (!done) {
        showFailure(QStringLiteral("保存标记失败"));
        return;
    }
    if (kind)
        calendar_.SetMark(date, *kind);
    else
        calendar_.ClearMark(date);
    // Only the one cell is repainted, and only when the date lies in the year on show; showSource
    // then updates the count of marks.
    if (MonthGrid* grid = monthGrid(MonthOf(date)); grid != nullptr && YearOf(date) == year())
        grid->updateDate(calendar_, date);
    showSource();
}

void HolidaysWindow::showFailure(const QString& what) {
    // Adds the book's error code and the system's last error text, decoded from GBK.
    ui::OwnedMessageBox(
        this, QStringLiteral("%1（错误 %2）：%3").arg(what).arg(book_.lastError()).arg(ui::FromGbk(LastErrorMessage())),
        kTitle, ui::Buttons::Ok, ui::Icon::Error);
}

} // namespace qs::calendar
