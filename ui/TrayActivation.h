#pragma once
// What a click on the notification-area icon asks for. Two kinds of
// notification area exist on Linux desktops: the embedding kind, which
// passes single and double clicks on, and StatusNotifierItem hosts (KDE
// Plasma, GNOME with the AppIndicator extension, Xfce, LXQt), where a left
// click arrives as one activation and never as a double click. There that
// activation is what the double click is elsewhere.
#include <QSystemTrayIcon>

namespace qs::ui {

enum class TrayKind { Embedding, StatusNotifier };

enum class TrayRequest { Nothing, Show, Menu };

// The kind of notification area the tray icon lives in now: a
// StatusNotifierItem host when one is registered on the session bus.
TrayKind CurrentTrayKind();

TrayRequest TrayRequestOf(QSystemTrayIcon::ActivationReason reason, TrayKind kind);

} // namespace qs::ui
