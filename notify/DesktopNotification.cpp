/*
 * Shows a desktop notification through the freedesktop Notifications service on the session D-Bus
 * and, when an action label is given, runs a callback once the user picks it.
 * ShowDesktopNotification calls Notify synchronously and takes the notification's id from the
 * reply. A NotificationWatch, parented to the caller's context, then hears every ActionInvoked and
 * NotificationClosed signal, keeps only those for its id, and deletes itself after the first that
 * counts.
 */
#include "notify/DesktopNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace qs::notify {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kActionKey = QStringLiteral("default-action");

// Waits for the service's ActionInvoked (and NotificationClosed) of one
// notification, then deletes itself.
class NotificationWatch : public QObject {
    Q_OBJECT
public:
    NotificationWatch(QObject* context, uint id, std::function<void()> onAction)
        : QObject(context), id_(id), onAction_(std::move(onAction)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
    }

public slots:
    void actionInvoked(uint id, const QString& action) {
        if (id != id_ || action != kActionKey) return;
        // Only once, even if the service sends it twice.
        std::function<void()> run = std::move(onAction_);
        onAction_ = nullptr;
        deleteLater();
        if (run) run();
    }
    void closed(uint id, uint) {
        // Services send the action before the close, so nothing is lost.
        if (id != id_ || !onAction_) return;
        onAction_ = nullptr;
        deleteLater();
    }

private:
    uint id_;
    std::function<void()> onAction_;
};

} // namespace

bool ShowDesktopNotification(QObject* context, const QString& title, const QString& text, const QString& actionText,
                             std::function<void()> onAction) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions = actionText.isEmpty() ? QStringList() : QStringList{kActionKey, actionText};
    // Notify's arguments in the specification's order: application name, replaces id 0 for a new
    // notification, no icon, summary, body, actions as key-label pairs, no hints, and timeout -1
    // for the server's default.
    call << QCoreApplication::applicationName() << uint(0) << QString() << title << text << actions << QVariantMap()
         << int(-1);
    // Blocks for at most 5000 ms; a timeout or error reply makes the function return false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Without actions nothing can be invoked, so no watch is made; the watch is owned by context
    // and is destroyed with it, dropping the callback unrun.
    if (!actions.isEmpty())
        new NotificationWatch(context, reply.arguments().constFirst().toUInt(), std::move(onAction));
    return true;
}

} // namespace qs::notify

#include "DesktopNotification.moc"
