/*
 * Detects the tray kind over the session D-Bus and maps Qt's activation reasons to requests; a
 * single activation counts as Show only under a StatusNotifierItem host.
 */
#include "ui/TrayActivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>

namespace qs::ui {

TrayKind CurrentTrayKind() {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus or a registered watcher, only the embedding kind can be present.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher)) return TrayKind::Embedding;
    QDBusInterface watcherInterface(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    const QVariant host = watcherInterface.property("IsStatusNotifierHostRegistered");
    // A watcher can run with no host registered; a property that is missing or fails to read
    // converts to false, which gives Embedding.
    return host.toBool() ? TrayKind::StatusNotifier : TrayKind::Embedding;
}

TrayRequest TrayRequestOf(QSystemTrayIcon::ActivationReason reason, TrayKind kind) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            return TrayRequest::Show;
        case QSystemTrayIcon::Trigger:
            return kind == TrayKind::StatusNotifier ? TrayRequest::Show : TrayRequest::Nothing;
        case QSystemTrayIcon::Context:
            return TrayRequest::Menu;
        default:
            return TrayRequest::Nothing;
    }
}

} // namespace qs::ui
