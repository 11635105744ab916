// The reminder as a desktop notification: a small notification service on
// the tests' private session bus, in a thread of its own as a desktop's
// would be in a process of its own. Its 下班打卡 action punches the clock-out
// into today's record, which the main window then shows.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QVariantMap>
#include <functional>

#include "editor/tests/MainWindowDriver.h"
#include "reports/HoursSettings.h"
#include "ui/SystemTray.h"

namespace qs::testing {
namespace {

// What the service was asked to show.
struct Shown {
    QString summary, body;
    QStringList actions;
};

class Notifications : public QObject {
    Q_OBJECT
public:
    QMutex mutex;
    QList<Shown> shown;
};

class NotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsAdaptor(Notifications* service) : QDBusAbstractAdaptor(service), service_(service) {}

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        QMutexLocker lock(&service_->mutex);
        service_->shown.append({summary, body, actions});
        return 7;
    }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    Notifications* service_;
};

class MainWindowNotification : public MainWindowTest {
protected:
    MainWindowNotification() {
        ui::SetSystemTrayAvailability([] { return false; });
        adaptor = new NotificationsAdaptor(&service);
        thread.start();
        service.moveToThread(&thread);
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service);
        EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    ~MainWindowNotification() override {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        thread.quit();
        thread.wait();
        ui::SetSystemTrayAvailability({});
    }
    // Runs the event loop until `done` holds, three seconds at most.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 150 && !done(); ++i) QTest::qWait(20);
        return done();
    }
    QList<Shown> shown() {
        QMutexLocker lock(&service.mutex);
        return service.shown;
    }
    void sendAction(uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus.send(signal);
    }

    // The service's own connection, as another process's would be.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    QThread thread;
    Notifications service;
    NotificationsAdaptor* adaptor = nullptr;
};

TEST_F(MainWindowNotification, TheActionOfTheNotificationPunchesTheClockOut) {
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(reports::SaveReminderMinute(18 * 60));
    browse(3, 1);
    trigger("上班打卡");
    clock.set(MakeDateTime(2011, 7, 10, 18, 0, 0));
    ASSERT_TRUE(waitFor([&] { return shown().size() == 1; }));
    EXPECT_EQ(shown()[0].summary, QStringLiteral("下班提醒"));
    EXPECT_EQ(shown()[0].body, QStringLiteral("今天上班 09:05，还没有下班打卡。"));
    ASSERT_EQ(shown()[0].actions.size(), 2);
    EXPECT_EQ(shown()[0].actions[1], QStringLiteral("下班打卡"));
    EXPECT_TRUE(boxes.boxes().empty());

    // Another notification's action does nothing; this one's punches.
    sendAction(8, shown()[0].actions[0]);
    QTest::qWait(200);
    EXPECT_EQ(ReadBack(4).clockOut, "");
    clock.set(MakeDateTime(2011, 7, 10, 18, 2, 0));
    sendAction(7, shown()[0].actions[0]);
    EXPECT_TRUE(waitFor([&] { return text("下班时间编辑框") == QStringLiteral("18:02"); }));
    EXPECT_EQ(ReadBack(4).clockOut, "18:02");
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
} // namespace qs::testing

#include "MainWindowNotificationTest.moc"
