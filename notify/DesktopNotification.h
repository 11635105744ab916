#pragma once
// A desktop notification through the desktop's notification service on the
// session bus (org.freedesktop.Notifications), with one action button or
// none. Qt Core and Qt D-Bus alone: the windows' reminder and the command
// line's punches both show theirs through it.
#include <functional>

class QObject;
class QString;

namespace qs::notify {

// Shows the notification; `onAction` runs when the user chooses the action
// (while `context` lives). Without an action text it has no button (and
// needs no context). False when no notification service answered: the
// caller then tells the user another way, or not at all.
bool ShowDesktopNotification(QObject* context, const QString& title, const QString& text, const QString& actionText,
                             std::function<void()> onAction);

} // namespace qs::notify
