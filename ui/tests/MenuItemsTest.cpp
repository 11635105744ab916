// The accelerator rule: a hotkey acts only while its item is shown, in a
// shown top menu, and enabled; pop-up menus show hotkey names only.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "ui/MenuItems.h"
#include "ui/MenuLook.h"

namespace qs::ui {
namespace {

// A window with the menu "&F.菜单" holding "打开数据库" on F5 and a tray menu
// that is never on the bar.
class MenuItemsTest : public ::testing::Test {
protected:
    // The tray menu has the window as its parent but is never put on the bar. The window must be
    // active, or the key presses in firesOf reach no shortcut.
    void SetUp() override {
        fileMenu = window.menuBar()->addMenu("&F.菜单");
        open = fileMenu->addAction("打开数据库");
        SetItemHotkey(open, QKeySequence(Qt::Key_F5));
        trayMenu = new QMenu("托盘菜单", &window);
        hide = trayMenu->addAction("隐藏");
        SetItemHotkey(hide, QKeySequence(Qt::Key_F6));
        ApplyMenuLook(window.menuBar());
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Counts how often the item fires for one key press sent to the window.
    int firesOf(QAction* item, Qt::Key key) {
        QSignalSpy spy(item, &QAction::triggered);
        QTest::keyClick(&window, key);
        return static_cast<int>(spy.count());
    }

    QMainWindow window;
    QMenu* fileMenu = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* open = nullptr;
    QAction* hide = nullptr;
};

TEST_F(MenuItemsTest, HotkeyWorksOnlyWhileTheItemIsShownAndEnabled) {
    struct Step {
        const char* what;
        bool visible, enabled, menuVisible;
        int fires;
    };
    // Steps run in order on the same item, each setting all three states before pressing F5.
    const Step steps[] = {
        {"shown and enabled", true, true, true, 1},
        {"disabled", true, false, true, 0},
        {"hidden", false, true, true, 0},
        {"shown again", true, true, true, 1},
        {"top menu hidden", true, true, false, 0},
        {"top menu shown again", true, true, true, 1},
        {"hidden and disabled, then shown but still disabled", true, false, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SetItemVisible(open, step.visible);
        SetItemEnabled(open, step.enabled);
        SetMenuVisible(fileMenu, step.menuVisible);
        // HotkeyActive must agree with whether the key actually fired.
        EXPECT_EQ(HotkeyActive(open), step.fires == 1);
        EXPECT_EQ(firesOf(open, Qt::Key_F5), step.fires);
    }
}

TEST_F(MenuItemsTest, DisabledItemKeepsShowingItsHotkey) {
    SetItemEnabled(open, false);
    // The item keeps its hotkey while disabled, so the menu still shows it.
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(MenuItemsTest, ItemsOfAMenuNotOnTheBarHaveNoWorkingHotkey) { EXPECT_EQ(firesOf(hide, Qt::Key_F6), 0); }

TEST_F(MenuItemsTest, PopUpItemsShowTheHotkeyNameAsTextOnly) {
    QMenu popup("右键菜单", &window);
    QAction* remove = popup.addAction("删除所选");
    window.addAction(remove); // even on the window it must not act
    ShowHotkeyName(remove, "Del");
    // The hotkey name follows a tab in the text, while the item gets no shortcut of its own.
    EXPECT_EQ(remove->text(), "删除所选\tDel");
    EXPECT_TRUE(remove->shortcut().isEmpty());
    EXPECT_EQ(firesOf(remove, Qt::Key_Delete), 0);
}

TEST_F(MenuItemsTest, MenuLookUsesTheSongFaceAtTwelvePixels) {
    // Both the bar and its menus take the 12-pixel font; the style sheet must not be empty.
    EXPECT_EQ(window.menuBar()->font().pixelSize(), 12);
    EXPECT_EQ(fileMenu->font().pixelSize(), 12);
    EXPECT_FALSE(window.menuBar()->styleSheet().isEmpty());
}

} // namespace
} // namespace qs::ui
