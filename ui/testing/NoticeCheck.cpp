/*
 * Helpers for window tests. They find the notice a window shows, check that it overlaps no visible
 * control and lets clicks through, and save a picture of the window when QS_SHOTS names a folder.
 * The helpers that look at the window first run pending events, so what was just requested is laid
 * out and drawn.
 */
#include "ui/testing/NoticeCheck.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>

#include "ui/Notice.h"

namespace qs::ui::testing {

QLabel* ShownNoticeOf(QWidget* window) {
    // Lets queued show and layout events run before ShownNotice is asked.
    QCoreApplication::processEvents();
    QLabel* notice = ShownNotice(window);
    EXPECT_NE(notice, nullptr) << "no notice shown";
    return notice;
}

void ExpectNoticeCoversNoControl(QWidget* window) {
    QLabel* notice = ShownNoticeOf(window);
    // A missing notice has already failed the test inside ShownNoticeOf.
    if (notice == nullptr) return;
    const QRect at = notice->geometry();
    EXPECT_TRUE(window->rect().contains(at));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Skips the notice itself, other top-level windows and hidden children. isVisibleTo judges
        // visibility as if the window were shown.
        if (widget == notice || widget->isWindow() || !widget->isVisibleTo(window)) continue;
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget) ||
                             qobject_cast<QMenuBar*>(widget);
        if (!control) continue;
        // A child's position is relative to its own parent, so its rectangle is mapped into window
        // coordinates before it is compared with the notice's.
        EXPECT_FALSE(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).intersects(at))
            << "the notice covers " << widget->objectName().toStdString();
    }
    // childAt passes over widgets that are transparent for mouse events. Here the notice must not
    // be found at its centre or at its corners, taken one pixel inward so the points stay inside
    // it.
    for (const QPoint& point : {at.center(), at.topLeft() + QPoint(1, 1), at.bottomRight() - QPoint(1, 1)})
        EXPECT_NE(window->childAt(point), notice) << "a click on the notice stops there";
}

void SaveShot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("QS_SHOTS");
    // Without QS_SHOTS, nothing is grabbed or written.
    if (folder.isEmpty()) return;
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace qs::ui::testing
