/*
 * Reads a window's Tab order by walking its focus chain and rotating the result to a chosen start.
 * It also checks that the notes box hands Tab on to the next control while Ctrl+Tab types a tab
 * character.
 */
#include "ui/testing/TabChain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace qs::ui::testing {

QStringList TabChain(QWidget* window, const QString& first) {
    QStringList names;
    // The focus chain is a ring through the window, so the walk stops when it comes back to the
    // window or reaches null.
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        const QString name = widget->objectName();
        // Parts of compound controls (the text box inside a date box) are
        // reached through their control.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || widget->focusProxy()) continue;
        // Keeps only widgets inside this window that accept Tab focus. Visibility and enabled
        // state are not looked at.
        if ((widget->focusPolicy() & Qt::TabFocus) && window->isAncestorOf(widget)) names << name;
    }
    const qsizetype start = names.indexOf(first);
    // Rotates the ring so it starts at `first`. For example, [a, b, c] with first "b" becomes [b,
    // c, a]. If `first` is missing (index -1) or already at the front, the list stays in chain
    // order.
    if (start > 0) names = names.mid(start) + names.first(start);
    return names;
}

void ExpectTabLeavesNotesAndCtrlTabTypesATab(QWidget& window, const char* next) {
    auto* notes = window.findChild<QPlainTextEdit*>(QStringLiteral("工作备注编辑框"));
    ASSERT_NE(notes, nullptr);
    window.activateWindow();
    // Key clicks only move focus inside an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    notes->setPlainText(QStringLiteral("备注"));
    // With the cursor at the end, the tab typed by Ctrl+Tab lands after 备注.
    notes->moveCursor(QTextCursor::End);
    notes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("备注"));
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget*>(QString::fromUtf8(next)));

    // Puts focus back in the notes box, which the plain Tab moved away from.
    notes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(notes, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("备注\t"));
    EXPECT_EQ(QApplication::focusWidget(), notes);
}

} // namespace qs::ui::testing
