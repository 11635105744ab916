// A notification area of the StatusNotifierItem kind, as KDE Plasma, GNOME's
// AppIndicator extension, Xfce and LXQt provide it, reduced to what the
// end-to-end runs need: it owns the watcher service on the session bus,
// says that a host is there, and prints the bus name of every item that
// registers, one a line. The run then clicks the item the way such a host
// does, by calling its Activate and ContextMenu methods.
//
//   e2e_tray_host        runs until killed
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <cstdio>

class Watcher : public QObject {
    Q_OBJECT
public:
    QStringList items;
};

class WatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    explicit WatcherAdaptor(Watcher* watcher) : QDBusAbstractAdaptor(watcher), watcher_(watcher) {}
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return watcher_->items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // An item may register by its object path; its bus name is the sender.
        const QString name = service.startsWith(u'/') ? message.service() : service;
        watcher_->items << name;
        std::printf("%s\n", name.toUtf8().constData());
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(name);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    Watcher* watcher_;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    new WatcherAdaptor(&watcher);
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fputs("cannot own org.kde.StatusNotifierWatcher\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "TrayHost.moc"
