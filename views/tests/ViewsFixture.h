#pragma once
// The list and detail windows as a person uses them: a real work-log file in
// a temporary program directory, a pinned clock (Sunday 10 July 2011),
// scripted message boxes, and a plain window standing in for the main window.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "store/RecordStore.h"
#include "ui/ReportList.h"
#include "ui/testing/PinnedClock.h"
#include "ui/testing/ProgramEndRecorder.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"
#include "views/DetailWindow.h"
#include "views/ListWindow.h"

namespace qs::testing {

class ViewsTest : public ::testing::Test {
protected:
    ViewsTest();
    ~ViewsTest() override;

    RecordStore& store() { return RecordStore::Shared(); }

    // The work-log file with records 1 to `count`, then the list window.
    ListWindow& openListOn(int recordCount);
    ListWindow& openList();
    ListWindow& listWindow();
    ui::ReportList& list();
    QStringList rowNumbers();

    void clickRow(int row);
    void rightClickAt(QPoint point);
    void doubleClickAt(QPoint point);
    QPoint rowPoint(int row);
    QPoint emptySpacePoint(); // below the last row

    // Lets deferred deletions and other posted events run.
    static void settle();

    // Runs `open` (which opens the detail window and waits for it) and, as
    // soon as the window shows its record, `steps` on it. A window the steps
    // leave open is then destroyed, so that a failing test cannot hang.
    // False when no detail window showed up.
    bool withDetailWindow(const std::function<void()>& open, const std::function<void(DetailWindow&)>& steps);
    // The same, opened from the list's row as a person does: click, then
    // "查看详细" from the pop-up menu.
    bool withDetailWindowOnRow(int row, const std::function<void(DetailWindow&)>& steps);

    ui::testing::TemporaryProgramDirectory directory;
    ui::testing::PinnedClock clock{2011, 7, 10, 9, 5, 3};
    ui::testing::ScriptedMessageBoxes boxes;
    ui::testing::ProgramEndRecorder ends;
    QWidget mainWindow;
};

// A control of a window by its design name.
template <typename Control = QWidget>
Control* control(QWidget* window, const char* name) {
    auto* found = window->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The shown text of a control: caption, label or box text.
QString shownText(QWidget* window, const char* name);

void click(QWidget* window, const char* name);

} // namespace qs::testing
