// The 工时统计 item of the main window's 工具 menu: usable exactly while the
// window browses, it opens the hours window on the shown record's month, and
// the main window carries on from the record it showed.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "editor/tests/MainWindowDriver.h"
#include "calendar/HolidaysWindow.h"
#include "editor/ExtraWindowsDirect.h"
#include "reports/HoursSettings.h"
#include "reports/HoursWindow.h"
#include "ui/MenuItems.h"

namespace qs::testing {
namespace {

class MainWindowHours : public MainWindowTest {
protected:
    QString hoursItem() {
        QAction* hours = item("工时统计");
        return QString("%1 %2").arg(hours->isEnabled() ? "on" : "off", ui::HotkeyActive(hours) ? "hotkey" : "-");
    }
};

TEST_F(MainWindowHours, TheItemIsUsableExactlyWhileBrowsing) {
    CreateWorkLog(3);
    openWindow();
    EXPECT_EQ(item("工时统计")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(hoursItem(), "off -") << "not connected";
    connect();
    EXPECT_EQ(hoursItem(), "on hotkey") << "browsing";
    trigger("加入新记录");
    EXPECT_EQ(hoursItem(), "off -") << "new record";
    expectBox("还完成操作，要取消吗？");
    click("删除按钮"); // 取消
    EXPECT_EQ(hoursItem(), "on hotkey") << "browsing again";
    connectionItem()->trigger();
    EXPECT_EQ(hoursItem(), "off -") << "disconnected";
}

// The windows of 工时统计 and of the export come from the executable's
// module: one that cannot be loaded is told, and the main window carries on.
TEST_F(MainWindowHours, WindowsThatCannotBeLoadedAreToldAndTheMainWindowCarriesOn) {
    browse(5, 3);
    struct Linked {
        ~Linked() {
            SetExtraWindowsSource([](QString&) -> const ExtraWindows* { return &DirectExtraWindows(); });
        }
    } givenBackAtTheEnd;
    SetExtraWindowsSource([](QString& error) -> const ExtraWindows* {
        error = QStringLiteral("无法载入 /nowhere/qingsong-extras.so（没有那个文件）");
        return nullptr;
    });
    expectBox("无法打开这个窗口：无法载入 /nowhere/qingsong-extras.so（没有那个文件）");
    trigger("工时统计");
    expectBox("无法打开这个窗口：无法载入 /nowhere/qingsong-extras.so（没有那个文件）");
    trigger("导出…");
    EXPECT_EQ(reports::HoursWindow::Current(), nullptr);
    EXPECT_EQ(shownNumber(), 3);
    EXPECT_EQ(hoursItem(), "on hotkey");
}

TEST_F(MainWindowHours, CtrlTOpensTheShownMonthAndTheMainWindowStepsOnFromItsRecord) {
    browse(5, 3);                            // record 3: 4 April 2011
    ASSERT_TRUE(reports::SaveHoursRule({})); // given: the window opens without its first question
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QDate shownMonth, afterSwitch;
    int rows = -1;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        reports::HoursWindow* hours = reports::HoursWindow::Current();
        if (!hours) return; // not opened: the test fails below instead of hanging
        opened = true;
        EXPECT_TRUE(hours->isModal());
        shownMonth = hours->findChild<QDateEdit*>("月份框")->date();
        rows = hours->findChild<QTableWidget*>("日表")->rowCount();
        QTest::mouseClick(hours->findChild<QAbstractButton*>("上月按钮"), Qt::LeftButton);
        afterSwitch = hours->findChild<QDateEdit*>("起始日期框")->date();
        QTest::keyClick(hours, Qt::Key_Escape);
        if (hours->isVisible()) hours->reject();
    });
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shownMonth, QDate(2011, 4, 1));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(afterSwitch, QDate(2011, 3, 1));
    EXPECT_EQ(reports::HoursWindow::Current(), nullptr);
    // Closed, it leaves the keyboard with the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 1000));

    EXPECT_EQ(shownNumber(), 3);
    click("下一条按钮");
    EXPECT_EQ(shownNumber(), 4);
    EXPECT_EQ(text("姓名编辑框").toStdString(), SampleDay(4).name);
}

// 节假日… beside it is usable exactly when 工时统计 is, and opens the
// holidays window on the shown record's year.
TEST_F(MainWindowHours, TheHolidaysItemOpensTheShownYearWhileBrowsing) {
    CreateWorkLog(3);
    openWindow();
    EXPECT_FALSE(item("节假日…")->isEnabled()) << "not connected";
    connect();
    EXPECT_TRUE(item("节假日…")->isEnabled()) << "browsing";
    int year = 0;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        calendar::HolidaysWindow* holidays = calendar::HolidaysWindow::Current();
        if (!holidays) return; // not opened: the test fails below instead of hanging
        opened = true;
        EXPECT_TRUE(holidays->isModal());
        year = holidays->year();
        holidays->reject();
    });
    trigger("节假日…");
    ASSERT_TRUE(opened);
    EXPECT_EQ(year, YearOf(SampleDay(1).workDate));
    EXPECT_EQ(calendar::HolidaysWindow::Current(), nullptr);
    connectionItem()->trigger();
    EXPECT_FALSE(item("节假日…")->isEnabled()) << "disconnected";
}

} // namespace
} // namespace qs::testing
