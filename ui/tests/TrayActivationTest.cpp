// Clicks on the notification-area icon, as each kind of notification area
// passes them on.
#include <gtest/gtest.h>

#include "ui/TrayActivation.h"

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

} // namespace
} // namespace qs::ui
