// A desktop notification service (org.freedesktop.Notifications), reduced to
// what the end-to-end runs need: it prints every notification it is asked
// to show, one a line ("<id>\t<summary>\t<body>\t<action keys and names>"),
// and invokes an action when told so on standard input ("invoke <id> <key>"),
// as a person clicking the notification's button does.
//
//   e2e_notification_service        runs until killed
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <string>
#include <unistd.h>

// Stands in for the desktop's notification server on the session bus. An empty Service object
// carries a NotificationsAdaptor, whose slots answer the bus calls. Notify prints each request and
// hands back a fresh id. Lines read from standard input drive invoke, which emits the signals that
// a clicked action would.
class Service : public QObject {
    Q_OBJECT
};

class NotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsAdaptor(Service* service) : QDBusAbstractAdaptor(service) {}

    // The action is emitted before the close, and the close gives reason 2, dismissed by the user,
    // as the notification specification defines it.
    void invoke(uint id, const QString& key) {
        emit ActionInvoked(id, key);
        emit NotificationClosed(id, 2);
    }

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("e2e");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("e2e_notification_service");
    }
    // Ids start at 1 and rise by one with each call, and the replaced id is ignored, so every call
    // gets a new id. The actions list, keys alternating with names, is joined with '|'.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        const uint id = ++last_;
        std::printf("%u\t%s\t%s\t%s\n", id, summary.toUtf8().constData(), body.toUtf8().constData(),
                    actions.join(u'|').toUtf8().constData());
        std::fflush(stdout);
        return id;
    }
    // Reason 3 marks a close asked for through this call; nothing is printed.
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint last_ = 0;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Service service;
    // The service becomes the adaptor's parent and owns it, so it is not deleted here.
    auto* adaptor = new NotificationsAdaptor(&service);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fputs("cannot own org.freedesktop.Notifications\n", stderr);
        return 1;
    }
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Input comes in arbitrary chunks, so bytes gather in pending and only complete lines are
    // handled and erased. Only a line of exactly three words starting with "invoke" acts. End of
    // input or a read error disables the notifier.
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const QStringList words = QString::fromStdString(pending.substr(0, end)).split(u' ');
            if (words.size() == 3 && words[0] == QStringLiteral("invoke")) adaptor->invoke(words[1].toUInt(), words[2]);
        }
    });
    // Printed only once the name is owned, so a run can wait for it.
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}

#include "NotificationService.moc"
