#pragma once
// A desktop notification through the desktop's notification service on the
// session bus (org.freedesktop.Notifications), with one action button.
#include <functional>

class QObject;
class QString;

namespace qs::ui {

// Shows the notification; `onAction` runs when the user chooses the action
// (while `context` lives). False when no notification service answered: the
// caller then tells the user another way.
bool ShowDesktopNotification(QObject* context, const QString& title, const QString& text, const QString& actionText,
                             std::function<void()> onAction);

} // namespace qs::ui
