// The 节假日 window as a person uses it: the colours of a known year, a year
// without an arrangement, imports of the chinese-days JSON and of a holiday
// calendar from a folder (each kept in the calendar book and found again
// when the book is opened anew), a file refused, and dates marked by hand
// with the right button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "calendar/DayKindLook.h"
#include "calendar/HolidaysWindow.h"
#include "calendar/MonthGrid.h"
#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"
#include "ui/testing/NoticeCheck.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::calendar {
namespace {

using ui::Answer;
using ui::testing::ScriptedMessageBoxes;

// Each test gets a temporary program folder, a book opened in SetUp and a window made by open().
// Members are built in the order they are declared and destroyed in reverse, so the window goes
// before the book it was built on, and the book goes before the folder.
class HolidaysWindowTest : public ::testing::Test {
protected:
    // The book must open in the fresh folder. If it does not, the failure shows the book's
    // lastError.
    void SetUp() override { ASSERT_TRUE(book->Open()) << book->lastError(); }

    void open(int year) {
        // The old window is destroyed before the new one is built, so no two windows ever stand on
        // the one book.
        window.reset();
        window = std::make_unique<HolidaysWindow>(*book, year);
        window->show();
        // Waiting until the window is exposed lets grab() and the context menu events below act on
        // widgets that have been laid out and painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Closes the window and the book, and opens both again, as the program does the next time.
    void reopen(int year) {
        // This follows the order the program itself follows: the window built on *book goes first,
        // and only then is the book replaced and opened again from the same folder.
        window.reset();
        book = std::make_unique<CalendarBook>();
        ASSERT_TRUE(book->Open()) << book->lastError();
        open(year);
    }

    // The file is written in binary mode, so the CRLF line ends and the raw bytes of the calendar
    // cases reach the disk unchanged. The history test depends on this when it hashes kJson2027.
    std::string writeFile(const std::string& name, const std::string& content) {
        const std::string path = folder.filePath(name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    template <typename T>
    T* find(const char* name) {
        // The lookup uses the objectName given in the window. EXPECT is used because ASSERT cannot
        // return a value, so a missing child is reported under its name and null is returned.
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs `steps` on the popup or modal window of kind T as soon as it shows.
    template <typename T>
    void whenShown(std::function<void(T&)> steps) {
        // singleShot(0) queues the steps for the event loop. The loop that runs them is the
        // popup's or dialog's own exec(), which runs while the caller's click or sendEvent is
        // still blocked inside it.
        QTimer::singleShot(0, [steps] {
            T* shown = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                // A context menu is a popup, not a modal widget, so popups are looked at first and
                // modal dialogs after them. Polling goes on until the active one has type T.
                QWidget* top = QApplication::activePopupWidget();
                if (top == nullptr) top = QApplication::activeModalWidget();
                return (shown = qobject_cast<T*>(top)) != nullptr;
            }));
            steps(*shown);
            // The steps may fail before they close the widget. Closing it here ends the blocking
            // exec(), so the test returns instead of hanging.
            if (shown->isVisible()) shown->close(); // never hang a failing test
        });
    }

    // 导入安排…, and the file chosen in the file dialog.
    void importThroughTheButton(const std::string& path) {
        // The handler must be queued before the click, because the click does not return until the
        // file dialog closes.
        whenShown<QFileDialog>([path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept(); // as 打开 does
        });
        // The button is found by its objectName, 导入按钮. The click blocks until the queued handler
        // accepts the dialog.
        find<QPushButton>("导入按钮")->click();
    }

    // The right button on a date, then an item of its menu.
    void markByHand(Date date, const QString& item) {
        // monthGrid takes the month as 1 to 12. The date's month is converted through unsigned to
        // reach that number.
        MonthGrid* grid = window->monthGrid(static_cast<int>(static_cast<unsigned>(date.month())));
        // The grid must show the date's year, or the cell rectangle would point at the same day of
        // some other year.
        ASSERT_EQ(grid->year(), YearOf(date));
        const QPoint at = grid->cellRect(date).center();
        // found is captured by reference in safety. The menu's exec() runs inside sendEvent below,
        // so the steps finish before this function reads found.
        bool found = false;
        whenShown<QMenu>([&](QMenu& menu) {
            for (QAction* action : menu.actions())
                if (action->text() == item && action->isEnabled()) {
                    found = true;
                    action->trigger();
                }
            menu.close();
        });
        // The event carries both the local cell centre and its global position. The grid places
        // its menu from the global one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        // sendEvent delivers the event at once, so the menu opens, and is handled, before this
        // call returns.
        QApplication::sendEvent(grid, &event);
        EXPECT_TRUE(found) << item.toStdString() << " on " << IsoText(date);
    }

    // The colour painted inside a date's cell, away from its number and its corner.
    QColor painted(Date date) {
        MonthGrid* grid = window->monthGrid(static_cast<int>(static_cast<unsigned>(date.month())));
        // grab() renders the grid as it is now. The colour is read from that image, not from the
        // model.
        const QImage image = grid->grab().toImage();
        // The offset of (3, 4) from the cell's top-left keeps the sample off the day number and
        // the corner drawn inside the cell.
        const QPoint inside = grid->cellRect(date).topLeft() + QPoint(3, 4);
        // The image is in device pixels and the cell is in logical pixels. At a ratio of 2, the
        // logical point (103, 54) is read at (206, 108).
        return image.pixelColor(inside * image.devicePixelRatio());
    }

    void expectKinds(const std::vector<std::pair<Date, DayKind>>& expected) {
        for (const auto& [date, kind] : expected) {
            // Each date is checked twice: once for its kind in the window's calendar and once for
            // the colour painted for that kind. A right kind drawn in the wrong colour fails on
            // its own line.
            EXPECT_EQ(window->workingCalendar().KindOf(date), kind) << IsoText(date);
            EXPECT_EQ(painted(date), DayKindColour(kind)) << IsoText(date) << " " << DayKindLabel(kind).toStdString();
        }
    }

    QString breakRow(const QString& name) {
        // The break table is found by its objectName, 假期表. Column 0 holds the holiday's name.
        QTableWidget* table = find<QTableWidget>("假期表");
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == name) {
                QStringList cells;
                // All the columns of the first matching row are joined with " | ". This gives
                // strings like "春节 | 2月15日至23日 | 9 天 | 2月14日、2月28日".
                for (int column = 0; column < table->columnCount(); ++column) cells << table->item(row, column)->text();
                return cells.join(QStringLiteral(" | "));
            }
        // When no row has that name, an empty string comes back, and it fails against any expected
        // row.
        return {};
    }

    ui::testing::TemporaryProgramDirectory folder;
    std::unique_ptr<CalendarBook> book = std::make_unique<CalendarBook>();
    std::unique_ptr<HolidaysWindow> window;
};

// 春节 2026: 15–23 February off, 除夕 and 初一–初三 (16–19) statutory, the
// Saturdays 14 and 28 February worked.
TEST_F(HolidaysWindowTest, ShowsAKnownYearByKind) {
    // 2026 comes with the program, so no import is needed to see its colours.
    open(2026);
    EXPECT_EQ(window->windowTitle(), "节假日");
    // The label for a missing arrangement stays hidden for a year that has one.
    EXPECT_FALSE(find<QLabel>("缺少安排标签")->isVisible());
    expectKinds({
        {MakeDate(2026, 2, 14), DayKind::MakeupWorkday},
        {MakeDate(2026, 2, 15), DayKind::HolidayBreak},
        {MakeDate(2026, 2, 16), DayKind::Holiday},
        {MakeDate(2026, 2, 19), DayKind::Holiday},
        {MakeDate(2026, 2, 20), DayKind::HolidayBreak},
        {MakeDate(2026, 2, 23), DayKind::HolidayBreak},
        {MakeDate(2026, 2, 24), DayKind::Workday},
        {MakeDate(2026, 2, 28), DayKind::MakeupWorkday},
        {MakeDate(2026, 3, 7), DayKind::Weekend},
        {MakeDate(2026, 10, 1), DayKind::Holiday},
    });
    MonthGrid* february = window->monthGrid(2);
    // Only the statutory days are bold. 17 February lies inside 16–19; the 20th is a day off of
    // the break without being statutory.
    EXPECT_TRUE(february->isBold(MakeDate(2026, 2, 17)));
    EXPECT_FALSE(february->isBold(MakeDate(2026, 2, 20)));
    EXPECT_TRUE(february->toolTipOf(MakeDate(2026, 2, 17)).contains("法定节假日：春节"));
    EXPECT_TRUE(february->toolTipOf(MakeDate(2026, 2, 28)).startsWith("2026年2月28日 星期六\n调休上班"));
    // Counting 15 to 23 February inclusive gives the 9 days shown in the third column.
    EXPECT_EQ(breakRow("春节"), "春节 | 2月15日至23日 | 9 天 | 2月14日、2月28日");
    EXPECT_EQ(breakRow("国庆节"), "国庆节 | 10月1日至7日 | 7 天 | 9月20日、10月10日");
    EXPECT_EQ(find<QLabel>("来源标签")->text(),
              "2026 年的安排：程序自带（数据来源：国务院办公厅的放假通知，由开源项目 chinese-days 1.5.7 整理）");
    // The picture is saved as holidays-2026 for a person to look at. The assertions above do not
    // depend on it.
    ui::testing::SaveShot(window.get(), "holidays-2026");
}

TEST_F(HolidaysWindowTest, AYearWithoutAnArrangementSaysSoAndStillKnowsItsStatutoryDays) {
    open(2026);
    // The program has no arrangement for 2027, so moving forward reaches a year with none.
    find<QPushButton>("下一年按钮")->click();
    EXPECT_EQ(window->year(), 2027);
    QLabel* missing = find<QLabel>("缺少安排标签");
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text(), "2027 年的节假日安排尚未载入");
    expectKinds({
        {MakeDate(2027, 1, 1), DayKind::Holiday},
        {MakeDate(2027, 1, 4), DayKind::Workday},
        {MakeDate(2027, 5, 2), DayKind::Holiday}, // a Sunday
        {MakeDate(2027, 5, 3), DayKind::Workday},
        {MakeDate(2027, 5, 8), DayKind::Weekend},
    });
    // In a year without an arrangement, the last column holds "—", because there are no makeup
    // workdays to list.
    EXPECT_EQ(breakRow("劳动节"), "劳动节 | 5月1日至2日 | 2 天 | —");
    find<QPushButton>("上一年按钮")->click();
    // The same QLabel pointer is used after moving back to 2026. The window hides the label rather
    // than building a new one.
    EXPECT_FALSE(missing->isVisible());
}

// 2027 in the chinese-days JSON: every break of the statutory holidays (the
// 春节 break as the tests below count on it), less those named in `without`.
std::string Json2027(const std::set<std::string>& without = {}) {
    // Each value has the form English name, Chinese name, count. Each key is a month and day that
    // is put after "2027-".
    const std::vector<std::pair<std::string, std::vector<std::string>>> breaks = {
        {"New Year's Day,元旦,1", {"01-01"}},
        {"Spring Festival,春节,4", {"02-05", "02-06", "02-07", "02-08", "02-09", "02-10", "02-11"}},
        {"Tomb-sweeping Day,清明,5", {"04-03", "04-04", "04-05"}},
        {"Labour Day,劳动节,5", {"05-01", "05-02", "05-03", "05-04", "05-05"}},
        {"Dragon Boat Festival,端午,1", {"06-09"}},
        {"Mid-autumn Festival,中秋,1", {"09-15"}},
        {"National Day,国庆节,7", {"10-01", "10-02", "10-03", "10-04", "10-05", "10-06", "10-07"}},
    };
    std::string holidays;
    for (const auto& [value, days] : breaks) {
        // The Chinese name lies between the first and the last comma. In "Spring Festival,春节,4",
        // the commas are at bytes 15 and 22, so substr(16, 6) gives the 6 UTF-8 bytes of 春节.
        if (without.count(value.substr(value.find(',') + 1, value.rfind(',') - value.find(',') - 1))) continue;
        for (const std::string& day : days)
            holidays += (holidays.empty() ? "" : ", ") + ("\"2027-" + day + "\": \"" + value + "\"");
    }
    // Every call carries one workday (Saturday 20 February) and one in-lieu day (11 February) for
    // 春节. They are there even when 春节 itself is left out.
    return "{\"holidays\": {" + holidays +
           "}, \"workdays\": {\"2027-02-20\": \"Spring Festival,春节,4\"}, "
           "\"inLieuDays\": {\"2027-02-11\": \"Spring Festival,春节,4\"}}";
}

// This is built once, so the import test hashes exactly the bytes that writeFile put on disk.
const std::string kJson2027 = Json2027();

TEST_F(HolidaysWindowTest, ImportsTheChineseDaysJsonAndKeepsIt) {
    const std::string path = writeFile("chinese-days.json", kJson2027);
    open(2026);
    // No answers are scripted here, and the count is checked to stay at 0. 2027 had no
    // arrangement, so the import must not ask anything.
    ScriptedMessageBoxes boxes; // a year that had no arrangement is added without a question
    importThroughTheButton(path);
    EXPECT_EQ(boxes.count(), 0);
    // After an import, the window shows the year that was imported.
    EXPECT_EQ(window->year(), 2027);
    EXPECT_FALSE(find<QLabel>("缺少安排标签")->isVisible());
    const std::vector<std::pair<Date, DayKind>> kinds = {
        {MakeDate(2027, 2, 5), DayKind::Holiday},        // 除夕
        {MakeDate(2027, 2, 9), DayKind::HolidayBreak},   // a Tuesday off
        {MakeDate(2027, 2, 20), DayKind::MakeupWorkday}, // a Saturday worked
        {MakeDate(2027, 2, 12), DayKind::Workday},
    };
    expectKinds(kinds);
    EXPECT_EQ(breakRow("春节"), "春节 | 2月5日至11日 | 7 天 | 2月20日");
    EXPECT_TRUE(find<QLabel>("来源标签")->text().contains("导入自 chinese-days.json"));
    // The book's history names the file and the SHA-256 of its bytes.
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        // Only the last history entry is checked. The import is the last change made to the book.
        const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
        ASSERT_TRUE(entries && !entries->empty());
        const history::Source& source = entries->back().source;
        EXPECT_EQ(source.kind, history::SourceKind::Imported);
        EXPECT_EQ(source.fileName, "chinese-days.json");
        // The hash is hex SHA-256 over the same string that was written in binary mode. Any change
        // to the bytes on disk would change it.
        EXPECT_EQ(source.fileSha256,
                  QCryptographicHash::hash(QByteArray::fromStdString(kJson2027), QCryptographicHash::Sha256)
                      .toHex()
                      .toStdString());
    }

    // The imported year has to survive closing and opening the book, not only stay in the open
    // window.
    reopen(2027);
    EXPECT_FALSE(find<QLabel>("缺少安排标签")->isVisible());
    expectKinds(kinds);
    // The packaged years stay.
    find<QPushButton>("上一年按钮")->click();
    // Importing 2027 leaves the packaged 2026 as it was: 20 February is still a break day.
    expectKinds({{MakeDate(2026, 2, 20), DayKind::HolidayBreak}});
}

// A calendar that moves 2026's 春节 to 16–20 February: the window asks
// before it replaces 2026, and a No leaves everything as it was.
TEST_F(HolidaysWindowTest, ImportsAHolidayCalendarReplacingAYearOnlyWhenTold) {
    // In iCalendar, DTEND is exclusive, so 16 to 21 means 16–20 February. The second event has no
    // DTEND and stands for the single day of 22 February.
    const std::string path = writeFile("holidays.ics",
                                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//ZH\r\n"
                                       "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTART;VALUE=DATE:20260216\r\n"
                                       "DTEND;VALUE=DATE:20260221\r\nSUMMARY:春节 休\r\nEND:VEVENT\r\n"
                                       "BEGIN:VEVENT\r\nUID:2@t\r\nDTSTART;VALUE=DATE:20260222\r\n"
                                       "SUMMARY:春节 补班\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    open(2026);
    {
        ScriptedMessageBoxes boxes;
        // The first attempt answers Cancel to the one question, which both warns about missing
        // breaks and announces the replacement.
        boxes.answerNext(Answer::Cancel);
        importThroughTheButton(path);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(
            boxes.last().text,
            "“holidays.ics”中没有这些法定节假日的放假安排：\n"
            "2026 年：元旦 1月1日，清明 4月5日，劳动节 5月1日至2日，端午 6月19日，中秋 9月25日，国庆节 10月1日至3日\n"
            "这些日子仍按法定节假日计算，在假期表中标为“安排中没有”。\n"
            "“holidays.ics”含有 2026 年的节假日安排。\n"
            "2026 年已有安排，导入后将被替换（手动标记的日子不变）。\n确定导入吗？");
        EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);
        // After Cancel, nothing is imported. 23 February keeps its packaged break colour.
        EXPECT_TRUE(book->imported().Empty());
        expectKinds({{MakeDate(2026, 2, 23), DayKind::HolidayBreak}});
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Ok);
        // The same file is imported again, this time answering Ok. This is again exactly one
        // question.
        importThroughTheButton(path);
        EXPECT_EQ(boxes.count(), 1);
    }
    // The whole year is replaced. The 15th and 28th go back to plain weekend, and 5 October, which
    // the file does not mention, becomes a Workday.
    const std::vector<std::pair<Date, DayKind>> kinds = {
        {MakeDate(2026, 2, 15), DayKind::Weekend},      {MakeDate(2026, 2, 17), DayKind::Holiday},
        {MakeDate(2026, 2, 20), DayKind::HolidayBreak}, {MakeDate(2026, 2, 22), DayKind::MakeupWorkday},
        {MakeDate(2026, 2, 23), DayKind::Workday},      {MakeDate(2026, 2, 28), DayKind::Weekend},
        {MakeDate(2026, 10, 5), DayKind::Workday}, // the year is replaced whole
    };
    expectKinds(kinds);
    // The break now spans 16 to 20 February, five days, with 22 February as its one makeup
    // workday.
    EXPECT_EQ(breakRow("春节"), "春节 | 2月16日至20日 | 5 天 | 2月22日");
    reopen(2026);
    expectKinds(kinds);
}

// Two files, one a year: each year names its own, and the packaged years
// say where their data comes from.
TEST_F(HolidaysWindowTest, EachYearNamesTheFileItCameFrom) {
    const std::string json = writeFile("arrangement-2027.json", kJson2027);
    // 2028: 国庆节 over 中秋 (3 October).
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//ZH\r\n";
    // uid numbers the events 1, 2, 3 and so on, so each VEVENT has its own UID.
    int uid = 0;
    for (const auto& [from, to, summary] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"20280101", "20280102", "元旦 休"},
                                                                        {"20280125", "20280201", "春节 休"},
                                                                        {"20280404", "20280405", "清明 休"},
                                                                        {"20280501", "20280506", "劳动节 休"},
                                                                        {"20280528", "20280529", "端午 休"},
                                                                        {"20281001", "20281009", "国庆节 休"}})
        ics += "BEGIN:VEVENT\r\nUID:" + std::to_string(++uid) + "@t\r\nDTSTART;VALUE=DATE:" + from +
               "\r\nDTEND;VALUE=DATE:" + to + "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
    ics += "END:VCALENDAR\r\n";
    const std::string calendar = writeFile("arrangement-2028.ics", ics);
    open(2026);
    {
        ScriptedMessageBoxes boxes;
        // importFile is called directly, without the file dialog. Both years were new, and the
        // count below shows that neither import asked anything.
        EXPECT_TRUE(window->importFile(QString::fromStdString(json)));
        EXPECT_TRUE(window->importFile(QString::fromStdString(calendar)));
        EXPECT_EQ(boxes.count(), 0);
    }
    // The lambda sets each year itself, so it gives the same results whatever year the window was
    // opened on.
    const auto expectSources = [&] {
        QLabel* source = find<QLabel>("来源标签");
        window->showYear(2027);
        EXPECT_EQ(source->text(), "2027 年的安排：导入自 arrangement-2027.json");
        window->showYear(2028);
        EXPECT_EQ(source->text(), "2028 年的安排：导入自 arrangement-2028.ics");
        window->showYear(2026);
        EXPECT_TRUE(source->text().startsWith("2026 年的安排：程序自带（数据来源：")) << source->text().toStdString();
        window->showYear(2029);
        // 2029 has neither an import nor a packaged arrangement, so the source label is empty.
        EXPECT_EQ(source->text(), "");
    };
    expectSources();
    // Reopening on 2027 shows that the file name of each year is kept in the book, not only in the
    // window.
    reopen(2027);
    expectSources();
}

// A file without 端午 and 中秋 is imported only once the user has been
// told; those days stay holidays and the break list keeps them, marked.
TEST_F(HolidaysWindowTest, AFileLeavingOutAStatutoryHolidaysBreakIsImportedOnlyAfterAWarning) {
    // The file covers every break of 2027 except 端午 and 中秋, so the import warns before it adds the
    // year.
    const std::string path = writeFile("short.json", Json2027({"端午", "中秋"}));
    open(2027);
    const QString warning =
        "“short.json”中没有这些法定节假日的放假安排：\n"
        "2027 年：端午 6月9日，中秋 9月15日\n"
        "这些日子仍按法定节假日计算，在假期表中标为“安排中没有”。\n确定导入吗？";
    {
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Cancel);
        // Cancel makes importFile return false. The warning uses the Exclamation icon with OK and
        // Cancel buttons.
        EXPECT_FALSE(window->importFile(QString::fromStdString(path)));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, warning);
        EXPECT_EQ(boxes.last().icon, ui::Icon::Exclamation);
        EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);
        EXPECT_TRUE(book->imported().Empty());
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Ok);
        EXPECT_TRUE(window->importFile(QString::fromStdString(path)));
        EXPECT_EQ(boxes.count(), 1);
    }
    // Only 2027 is added. The warning does not stop the import once Ok is given.
    EXPECT_EQ(book->imported().Years(), std::vector<int>{2027});
    expectKinds({{MakeDate(2027, 6, 9), DayKind::Holiday}, {MakeDate(2027, 9, 15), DayKind::Holiday}});
    // A statutory day that the file leaves out stays a Holiday. Its row says 安排中没有 where the
    // makeup days would be.
    EXPECT_EQ(breakRow("端午"), "端午 | 6月9日 | 1 天 | 安排中没有");
    EXPECT_EQ(breakRow("中秋"), "中秋 | 9月15日 | 1 天 | 安排中没有");
    // In an imported year, a break with no makeup days shows 无. This differs from the "—" of a
    // year that has no arrangement.
    EXPECT_EQ(breakRow("国庆节"), "国庆节 | 10月1日至7日 | 7 天 | 无");
}

TEST_F(HolidaysWindowTest, RefusesABadFileWithAMessageAndChangesNothing) {
    std::string deep = "BEGIN:VCALENDAR\r\n";
    // 60000 nested VEVENT openings push the calendar past the depth that the reader accepts.
    for (int i = 0; i < 60000; ++i) deep += "BEGIN:VEVENT\r\n";
    struct Case {
        std::string name, content;
        QString text;
    };
    // Each case is one reason for refusal: broken JSON, an impossible date, depth, an undecodable
    // byte in a summary, a year out of range, a size one byte over kMaxArrangementBytes, and a
    // calendar with no 休 or 假 event. The last one is read as a calendar even though its name ends
    // in .txt.
    const Case cases[] = {
        {"broken.json", "{\"holidays\": {", "无法导入“broken.json”：不是节假日安排的 JSON 文件。"},
        {"dates.json", R"({"holidays": {"2027-02-30": "x,春节,1"}, "workdays": {}, "inLieuDays": {}})",
         "无法导入“dates.json”：日期不对：2027-02-30。"},
        {"deep.ics", deep, "无法导入“deep.ics”：日历文件的层次过深，无法读取。"},
        {"byte.ics",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:\xff休\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         "无法导入“byte.ics”：假期名称不对：2027-01-01。"},
        {"zero.json", R"({"holidays": {"0000-01-01": "x,ab,1"}, "workdays": {}, "inLieuDays": {}})",
         "无法导入“zero.json”：日期 0000-01-01 不在 1900 至 2199 年之间。"},
        {"large.json", std::string(kMaxArrangementBytes + 1, ' '),
         "无法导入“large.json”：文件大于 1 MB，节假日安排文件没有这么大。"},
        {"notes.txt", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
         "无法导入“notes.txt”：日历中没有放假的日期（放假日程的名称须含“休”或“假”）。"},
    };
    open(2026);
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        // Ok is scripted only to close the error box. The import fails either way, and the box
        // must use the Error icon.
        boxes.answerNext(Answer::Ok);
        EXPECT_FALSE(window->importFile(QString::fromStdString(writeFile(c.name, c.content))));
        ASSERT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer::Ok);
        // A path that does not exist fails at reading, before any parsing, and gives its own
        // message.
        EXPECT_FALSE(window->importFile(QString::fromStdString(folder.filePath("absent.json"))));
        EXPECT_TRUE(boxes.last().text.startsWith("无法读取文件“absent.json”"));
    }
    // Not one of the refused files changed the book or moved the window off 2026.
    EXPECT_TRUE(book->imported().Empty());
    EXPECT_EQ(window->year(), 2026);
}

TEST_F(HolidaysWindowTest, MarksDatesByHandWithTheRightButton) {
    open(2026);
    const Date saturday = MakeDate(2026, 3, 7), monday = MakeDate(2026, 3, 9), friday = MakeDate(2026, 2, 20);
    // Saturday 7 March marked as a workday becomes MakeupWorkday. Monday 9 March marked as a day
    // off becomes HolidayBreak.
    markByHand(saturday, "标为工作日");
    markByHand(monday, "标为休息日");
    // 20 February lies inside the packaged 春节 break. A hand mark overrides the arrangement and
    // turns it into a Workday.
    markByHand(friday, "标为工作日"); // a day off of 春节 worked after all
    MonthGrid* march = window->monthGrid(3);
    EXPECT_TRUE(march->isMarked(saturday));
    // The Sunday next to the marked Saturday stays unmarked. Only the day that was clicked
    // changes.
    EXPECT_FALSE(march->isMarked(MakeDate(2026, 3, 8)));
    expectKinds({{saturday, DayKind::MakeupWorkday}, {monday, DayKind::HolidayBreak}, {friday, DayKind::Workday}});
    // The source label counts the hand-marked days: here there are three.
    EXPECT_TRUE(find<QLabel>("来源标签")->text().contains("手动标记 3 天"));
    ui::testing::SaveShot(window.get(), "holidays-marked");

    reopen(2026);
    expectKinds({{saturday, DayKind::MakeupWorkday}, {monday, DayKind::HolidayBreak}, {friday, DayKind::Workday}});
    EXPECT_TRUE(window->monthGrid(3)->isMarked(saturday));
    // Clearing the mark returns Saturday to what the arrangement says, which is Weekend. Monday is
    // then marked statutory.
    markByHand(saturday, "清除标记");
    markByHand(monday, "标为法定节假日");
    expectKinds({{saturday, DayKind::Weekend}, {monday, DayKind::Holiday}});

    reopen(2026);
    expectKinds({{saturday, DayKind::Weekend}, {monday, DayKind::Holiday}, {friday, DayKind::Workday}});
    EXPECT_FALSE(window->monthGrid(3)->isMarked(saturday));
    // Only Monday and Friday remain after Saturday is cleared, so the book holds two hand kinds.
    EXPECT_EQ(book->handKinds().size(), 2u);
}

// A file's name may hold a newline: it is where the arrangement came from,
// never a line of it.
TEST_F(HolidaysWindowTest, AFileNameWithANewlineAddsNoYear) {
    // The file name holds a newline followed by text shaped like an arrangement line, "2026 假 off
    // 0101-1231". Stored as a line, it would make all of 2026 days off.
    const std::string path = writeFile("x\n2026 假 off 0101-1231.json", kJson2027);
    open(2026);
    ScriptedMessageBoxes boxes;
    importThroughTheButton(path);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(window->year(), 2027);
    expectKinds({{MakeDate(2027, 2, 9), DayKind::HolidayBreak}});
    EXPECT_EQ(book->imported().Years(), std::vector<int>{2027});
    reopen(2026);
    // 3 March stays a Workday and 20 February keeps its packaged break. So no 2026 arrangement was
    // made from the name.
    expectKinds({{MakeDate(2026, 3, 3), DayKind::Workday}, {MakeDate(2026, 2, 20), DayKind::HolidayBreak}});
    EXPECT_TRUE(find<QLabel>("来源标签")->text().contains("程序自带"));
}

// A year the book holds but cannot read says so, even where the packaged
// arrangement stands in for it; importing it again mends it.
TEST_F(HolidaysWindowTest, AYearTheBookCannotReadSaysSo) {
    // Both years are imported through the book, not the window. The book is then closed, so the
    // store can be changed under it.
    ASSERT_TRUE(book->ImportArrangement(*ParseArrangementText("2026 元旦 off 0101\n2027 元旦 off 0101\n").arrangement));
    book->Close();
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword()));
        // The first record is rewritten through the store. This bypasses the book, so it cannot
        // keep the content readable.
        ASSERT_TRUE(store.GoTo(1));
        // Only Content is filled. The other fields of the sized vector are left as they are made.
        FieldValues values(calendarbook::field::Count);
        values[calendarbook::field::Content] = FieldValue::OfText("2026  off 0101\n");
        ASSERT_TRUE(store.Modify(values));
    }
    reopen(2026);
    QLabel* notice = find<QLabel>("缺少安排标签");
    EXPECT_TRUE(notice->isVisible());
    // The notice appears even though the packaged 2026 still colours the days. This is how the
    // broken import gets noticed.
    EXPECT_EQ(notice->text(), "2026 年导入的节假日安排已损坏，无法读取，请重新导入");
    expectKinds({{MakeDate(2026, 2, 20), DayKind::HolidayBreak}}); // as packaged
    find<QPushButton>("下一年按钮")->click();
    // The damage covers only the one record. 2027 reads, and the notice hides for it.
    EXPECT_FALSE(notice->isVisible()); // 2027 reads
    EXPECT_TRUE(window->workingCalendar().HasArrangement(2027));

    const std::string path = writeFile("2026.json", R"({"holidays": {"2026-01-01": "x,元旦,1"}, "workdays": {},
                                                       "inLieuDays": {}})");
    {
        ScriptedMessageBoxes boxes;
        // The packaged arrangement for 2026 makes the import ask about replacing it, so Ok is
        // scripted.
        boxes.answerNext(Answer::Ok); // 2026 has the packaged arrangement
        EXPECT_TRUE(window->importFile(QString::fromStdString(path)));
    }
    EXPECT_EQ(window->year(), 2026);
    EXPECT_FALSE(notice->isVisible());
    reopen(2026);
    EXPECT_FALSE(find<QLabel>("缺少安排标签")->isVisible());
    // The new 2026 names only 元旦 and replaces the year whole. 20 February then reverts to Workday,
    // which shows that the import took the damaged year's place.
    expectKinds({{MakeDate(2026, 2, 20), DayKind::Workday}});
}

// A mark the book cannot keep is reported, and the cell stays as it was.
TEST_F(HolidaysWindowTest, AMarkTheBookCannotKeepIsReportedAndNotShown) {
    open(2026);
    // The window stays open on a closed book, so the next mark cannot be saved.
    book->Close();
    const Date saturday = MakeDate(2026, 3, 7);
    ScriptedMessageBoxes boxes;
    boxes.answerNext(Answer::Ok);
    markByHand(saturday, "标为工作日");
    ASSERT_EQ(boxes.count(), 1);
    // The failure box begins with 保存标记失败 and an error number. Only the beginning is checked.
    EXPECT_TRUE(boxes.last().text.startsWith("保存标记失败（错误 ")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    // After a failed save, the Saturday keeps its weekend colour and kind, and it carries no mark.
    expectKinds({{saturday, DayKind::Weekend}});
    EXPECT_FALSE(window->monthGrid(3)->isMarked(saturday));
}

} // namespace
} // namespace qs::calendar
