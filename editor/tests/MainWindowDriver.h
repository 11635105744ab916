#pragma once
// Drives a real main window as a person would: a work-log file in a
// temporary program directory, the clock pinned to Sunday 10 July 2011,
// 09:05:03, and every message box answered from a script.
//
//   MainWindowTest: connect(), click("下一条按钮"), trigger("加入新记录"),
//   shownNumber(), state("删除按钮") …
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "editor/MainWindow.h"
#include "store/RecordStore.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/testing/PinnedClock.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qs {
class DetailWindow;
namespace ui {
class ReportList;
} // namespace ui
} // namespace qs

namespace qs::testing {

using ui::Answer;

// Creates the work-log file holding SampleDay(1) to SampleDay(records).
void CreateWorkLog(int records);

// Clicks and double-clicks row `row` of a list window's list, runs `look`
// on the detail window it opens once that shows its record, and closes it
// with Esc. False when no detail window came, or it did not go.
bool LookIntoDetailWindow(ui::ReportList* rows, int row, const std::function<void(DetailWindow&)>& look = {});

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // A new window, shown (the fade-in is instant in tests).
    void openWindow();
    void closeWindowNow(); // destroys it without the close question

    // Connects with F5's menu item; on an empty file answers its notice.
    void connect();

    // A file of `records`, a new window connected to it, and steps on to
    // record `number`.
    void browse(int records, int number);

    template <typename T = QWidget>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* item(const char* caption) const;
    QAction* connectionItem() const;

    void click(const char* button);
    void trigger(const char* caption);
    void type(const char* box, const char* text);
    QString text(const char* control) const;
    QString statusPart(int index) const;

    // The record number shown in 序号标签 (0 when it is hidden).
    int shownNumber() const;

    // "shown on 删除": visibility, enabled state and, for buttons and menu
    // items, the caption.
    QString state(const char* name) const;
    QString itemState(const QAction* item) const;

    // Answers the next box and checks its text when it comes.
    void expectBox(const char* text, Answer answer = Answer::Ok);

    // Answers the next dialog called `name` once it is up: `fill` sets its
    // controls, then OK or Cancel is clicked. `seen` tells whether it came.
    void answerDialog(const char* name, std::function<void(QDialog*)> fill, bool ok);
    bool seen = false;

    ui::testing::TemporaryProgramDirectory directory;
    ui::testing::PinnedClock clock{2011, 7, 10, 9, 5, 3};
    ui::testing::ScriptedMessageBoxes boxes;
    std::unique_ptr<MainWindow> window;
};

} // namespace qs::testing
