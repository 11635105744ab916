// Clicks on the notification-area icon, as each kind of notification area
// passes them on.
#include <gtest/gtest.h>

#include <QWidget>

#include "ui/SystemTray.h"
#include "ui/TrayActivation.h"
#include "ui/skin/SkinPictures.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TrayPresence.h"

namespace qs::ui {
namespace {

TEST(TrayActivationTest, TheOneActivationOfAStatusNotifierHostShowsTheWindow) {
    using R = QSystemTrayIcon::ActivationReason;
    struct Case {
        R reason;
        TrayRequest embedding;
        TrayRequest statusNotifier;
    } cases[] = {
        {R::DoubleClick, TrayRequest::Show, TrayRequest::Show},
        {R::Trigger, TrayRequest::Nothing, TrayRequest::Show}, // a single click; the only one a host sends
        {R::Context, TrayRequest::Menu, TrayRequest::Menu},
        {R::MiddleClick, TrayRequest::Nothing, TrayRequest::Nothing},
        {R::Unknown, TrayRequest::Nothing, TrayRequest::Nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrayRequestOf(c.reason, TrayKind::Embedding), c.embedding) << c.reason;
        EXPECT_EQ(TrayRequestOf(c.reason, TrayKind::StatusNotifier), c.statusNotifier) << c.reason;
    }
}

TEST(TrayActivationTest, WithoutASessionBusTheAreaIsTheEmbeddingKind) {
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!saved.isEmpty()) GTEST_SKIP() << "a session bus is there";
    EXPECT_EQ(CurrentTrayKind(), TrayKind::Embedding);
}

// A message that asks for nothing goes to the tray where there is one, and
// otherwise to a box over the window, so that it is never lost.
TEST(TrayActivationTest, AMessageWithoutANotificationAreaBecomesABox) {
    testing::ScriptedMessageBoxes boxes;
    testing::TrayPresence area(false);
    QWidget owner;
    QSystemTrayIcon tray(ProgramIcon());
    tray.show();
    const struct {
        bool area;
        bool iconShown;
        int boxes;
    } cases[] = {{false, true, 1}, {true, false, 2}, {true, true, 2}};
    for (const auto& c : cases) {
        area.set(c.area);
        tray.setVisible(c.iconShown);
        if (c.boxes > boxes.count()) boxes.answerNext(Answer::Ok);
        TellThroughTray(&tray, &owner, QStringLiteral("下班提醒"), QStringLiteral("今天还没有下班打卡。"));
        EXPECT_EQ(boxes.count(), c.boxes) << c.area << c.iconShown;
    }
    EXPECT_EQ(boxes.last().owner, &owner);
    EXPECT_EQ(boxes.last().title, "下班提醒");
    EXPECT_EQ(boxes.last().text, "今天还没有下班打卡。");
    EXPECT_EQ(boxes.last().icon, Icon::Information);
}

} // namespace
} // namespace qs::ui
