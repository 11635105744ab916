// Every window of the 工具 menu lies inside the work area of the screen it
// is shown on, on small screens with a desktop panel and scaled ones (the
// test runs on offscreen screens of those work areas: 1024x768 and, in
// logical pixels, 1366x768 at 125% and 1920x1080 at 200%, each less a 28 px
// panel, and 1280x1024), its controls inside it; the 节假日 window shows its
// break list whole, and 工时统计 its designed size wherever it has room.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "calendar/HolidaysWindow.h"
#include "editor/tests/MainWindowDriver.h"
#include "reports/HoursSettings.h"
#include "reports/HoursWindow.h"

// Readable rectangles in failure messages.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace qs::testing {
namespace {

class WorkArea : public MainWindowTest {
protected:
    // Runs `check` on the modal window the menu item opens, then closes it.
    void whenOpened(const char* caption, std::function<void(QWidget&)> check) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget* shown = nullptr;
            if (!QTest::qWaitFor([&] { return (shown = QApplication::activeModalWidget()) != nullptr; })) return;
            opened = true;
            check(*shown);
            if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
        });
        trigger(caption);
        EXPECT_TRUE(opened) << caption;
    }

    // The window and its frame inside the work area, and every control
    // shown inside the window.
    static void expectInside(QWidget& shown, const QRect& area, const std::string& what) {
        EXPECT_TRUE(area.contains(shown.frameGeometry()))
            << what << ": " << ::testing::PrintToString(shown.frameGeometry()) << " in "
            << ::testing::PrintToString(area);
        for (QAbstractButton* button : shown.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&shown) || button->window() != &shown) continue;
            const QRect at(button->mapTo(&shown, QPoint(0, 0)), button->size());
            EXPECT_TRUE(shown.rect().contains(at))
                << what << ": " << button->text().toStdString() << " at " << ::testing::PrintToString(at);
        }
    }
};

TEST_F(WorkArea, EveryWindowOfTheToolsMenuFitsTheWorkAreaOfItsScreen) {
    browse(3, 1);
    ASSERT_TRUE(reports::SaveHoursRule({})); // 工时统计 opens without its first question
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 4) << "the screens of WorkAreaScreens.json";
    for (QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        const std::string on = " on " + screen->name().toStdString();
        window->setScreen(screen);
        window->move(area.center() - window->rect().center());
        ASSERT_EQ(window->screen(), screen);
        for (const char* caption :
             {"工时统计", "节假日…", "导出…", "导入…", "转到…", "从备份恢复…", "修改记录…", "同步…"})
            whenOpened(caption, [&](QWidget& shown) { expectInside(shown, area, caption + on); });

        // The break list whole: no column cut, 调休上班 the last.
        whenOpened("节假日…", [&](QWidget&) {
            calendar::HolidaysWindow* holidays = calendar::HolidaysWindow::Current();
            ASSERT_NE(holidays, nullptr);
            for (int year : {2026, 2009}) {
                holidays->showYear(year);
                auto* table = holidays->findChild<QTableWidget*>("假期表");
                QHeaderView* header = table->horizontalHeader();
                // Each cell's text with the few pixels of margin a cell draws it in.
                for (int row = 0; row < table->rowCount(); ++row)
                    for (int column = 0; column < table->columnCount(); ++column) {
                        const QString text = table->item(row, column)->text();
                        EXPECT_GE(header->sectionSize(column), table->fontMetrics().horizontalAdvance(text) + 6)
                            << year << " " << text.toStdString() << on;
                    }
                EXPECT_LE(header->length(), table->viewport()->width()) << year << on;
            }
        });

        // 工时统计 as designed where 800 x 556 and a frame fit; lower, its
        // tabs give up the height, the controls under them moving up.
        whenOpened("工时统计", [&](QWidget& shown) {
            auto* tabs = shown.findChild<QWidget*>("分页框");
            auto* close = shown.findChild<QWidget*>("关闭按钮");
            const QRect tabsAt(tabs->mapTo(&shown, QPoint(0, 0)), tabs->size());
            const QRect closeAt(close->mapTo(&shown, QPoint(0, 0)), close->size());
            const int frame = shown.frameGeometry().height() - shown.height();
            if (area.height() >= 556 + frame) {
                EXPECT_EQ(shown.size(), QSize(800, 556)) << on;
                EXPECT_EQ(tabsAt, QRect(12, 100, 776, 372)) << on;
                EXPECT_EQ(closeAt, QRect(704, 522, 84, 24)) << on;
            } else {
                EXPECT_EQ(shown.width(), 800) << on;
                EXPECT_LT(shown.height(), 556) << on;
                const int loss = 556 - shown.height();
                EXPECT_EQ(tabsAt, QRect(12, 100, 776, 372 - loss)) << on;
                EXPECT_EQ(closeAt, QRect(704, 522 - loss, 84, 24)) << on;
            }
            auto* scroll = shown.findChild<QScrollArea*>("qsDesignedScroll");
            ASSERT_NE(scroll, nullptr);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "nothing scrolls" << on;
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing scrolls" << on;
        });
    }
}

} // namespace
} // namespace qs::testing
