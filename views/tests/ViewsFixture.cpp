#include "views/tests/ViewsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "store/RecordFiles.h"
#include "views/tests/WorkLogFiles.h"

namespace qs::testing {

ViewsTest::ViewsTest() {
    mainWindow.resize(612, 488);
    mainWindow.show();
}

ViewsTest::~ViewsTest() {
    // The detail window goes first, then the list window, and settling runs their deferred
    // deletions before the file is closed under them.
    delete DetailWindow::Current();
    delete ListWindow::Current();
    settle();
    store().Close(kWorkLogAlias);
}

ListWindow& ViewsTest::openListOn(int recordCount) {
    OpenSampleWorkLog(recordCount);
    return openList();
}

ListWindow& ViewsTest::openList() {
    ListWindow::Open(&mainWindow);
    return listWindow();
}

ListWindow& ViewsTest::listWindow() {
    ListWindow* window = ListWindow::Current();
    // Throwing stops the test instead of handing back a reference to nothing.
    if (!window) throw std::runtime_error("no list window");
    return *window;
}

ui::ReportList& ViewsTest::list() { return *control<ui::ReportList>(&listWindow(), "超级列表框1"); }

QStringList ViewsTest::rowNumbers() {
    QStringList numbers;
    for (int row = 0; row < list().rowCount(); ++row) numbers << list().cellText(row, 0);
    return numbers;
}

QPoint ViewsTest::rowPoint(int row) {
    // Scrolling first keeps the row's rectangle inside the viewport, so the centre point can be
    // clicked.
    list().scrollTo(list().model()->index(row, 0));
    return list().visualRect(list().model()->index(row, 0)).center();
}

// This is 20 px in and 5 px above the viewport's bottom, so it is empty only when the rows stop
// short of it.
QPoint ViewsTest::emptySpacePoint() { return {20, list().viewport()->height() - 5}; }

void ViewsTest::clickRow(int row) { QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rowPoint(row)); }

void ViewsTest::rightClickAt(QPoint point) { QTest::mouseClick(list().viewport(), Qt::RightButton, {}, point); }

void ViewsTest::doubleClickAt(QPoint point) {
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, point);
}

void ViewsTest::settle() {
    // Plain processEvents does not deliver deferred deletions, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool ViewsTest::withDetailWindow(const std::function<void()>& open, const std::function<void(DetailWindow&)>& steps) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    // Each tick checks again until a detail window exists and its title shows a record.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DetailWindow* window = DetailWindow::Current();
        // The title is set once the window shows its record.
        if (!window || !shownText(window, "透明标签1").startsWith(u'[')) return;
        poll.stop();
        ran = true;
        steps(*window);
        // Current() is read again because the steps may already have closed the window.
        delete DetailWindow::Current();
    });
    poll.start();
    open();
    // This stops the polling when no window ever showed, so it cannot fire after this frame is
    // gone.
    poll.stop();
    return ran;
}

bool ViewsTest::withDetailWindowOnRow(int row, const std::function<void(DetailWindow&)>& steps) {
    clickRow(row);
    // The menu action is triggered directly rather than by clicking through the pop-up.
    return withDetailWindow([&] { listWindow().menuItem(QStringLiteral("查看详细"))->trigger(); }, steps);
}

QString shownText(QWidget* window, const char* name) {
    QWidget* widget = control(window, name);
    // Labels, buttons, line edits and plain text edits are tried in turn, and any other control
    // gives an empty string.
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(widget)) return notes->toPlainText();
    return {};
}

void click(QWidget* window, const char* name) {
    QWidget* widget = control(window, name);
    // The failed assertion returns early, so a hidden control is never clicked.
    ASSERT_TRUE(widget->isVisible()) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace qs::testing
