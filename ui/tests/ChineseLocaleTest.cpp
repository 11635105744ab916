// The program speaks Chinese whatever the system's locale (the tests run
// with the locale the program sets at start-up, as the program does).
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace qs::ui {
namespace {

TEST(ChineseLocaleTest, DateBoxesTheirCalendarsAndTheToolkitsTextsAreChinese) {
    QDateEdit box(QDate(2026, 12, 11));
    box.setCalendarPopup(true);
    const QLocale locale = box.calendarWidget()->locale();
    EXPECT_EQ(locale.language(), QLocale::Chinese);
    EXPECT_EQ(locale.territory(), QLocale::China);
    EXPECT_EQ(locale.standaloneMonthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(locale.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    // The edit boxes' own context menu.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* item : menu->actions()) items << item->text();
    EXPECT_TRUE(items.join(' ').contains(QStringLiteral("粘贴"))) << items.join(' ').toStdString();
}

} // namespace
} // namespace qs::ui
