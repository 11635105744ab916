// Commands handed to the running windows: the real main window (offscreen)
// serving on its socket, the real `qingsong` executable as the client, and
// clients of other kinds (garbage, too much, too slow) that must do no harm.
// The windows' clock is pinned to Sunday 10 July 2011, 09:05:03.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include "app/tests/HandOverFixture.h"
#include "cli/CommandLine.h"
#include "cli/HandOver.h"
#include "editor/MainWindow.h"
#include "views/ListWindow.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/testing/SampleWorkLog.h"
#include "ui/ReportList.h"

namespace qs::testing {
namespace {

class CommandServerTest : public HandOverTest {
protected:
    QString shown(const char* box) const { return window_->findChild<QLineEdit*>(QString::fromUtf8(box))->text(); }
};

TEST_F(CommandServerTest, APunchFromTheCommandLineIsTheWindowsOwn) {
    ASSERT_NE(server_, nullptr);
    struct Step {
        QStringList arguments;
        cli::Reply expected;
        const char* clockIn; // what the window shows afterwards
    };
    const Step steps[] = {
        {{"punch", "in"}, {0, "上班打卡 2011-07-10 09:05（新记录，第 4 条）\n", ""}, "09:05"},
        {{"status"}, {0, "2011-07-10（第 4 条记录）\n上班时间 09:05\n下班时间 \n加班开始 \n加班结束 \n", ""}, "09:05"},
        {{"punch", "in", "--at", "08:30"},
         {1, "", "2011-07-10 已有上班时间 09:05，没有改动；要换成 08:30 请加 --replace\n"},
         "09:05"},
        {{"punch", "in", "--at", "08:30", "--replace"},
         {0, "上班打卡 2011-07-10 08:30，替换了原来的 09:05（第 4 条记录）\n", ""},
         "08:30"},
        {{"punch", "out", "--date", "2011-04-04", "--at", "18:00", "--replace"},
         {0, "下班打卡 2011-04-04 18:00，替换了原来的 17:3（第 3 条记录）\n", ""},
         "08:3"},
        {{"status", "--date", "2011-13-01"},
         {2, "", "日期应写成 YYYY-MM-DD，例如 2026-03-04：2011-13-01\n用法见 qingsong --help\n"},
         nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments.join(' ').toStdString());
        const cli::Reply reply = run(step.arguments);
        EXPECT_EQ(reply, step.expected) << reply.out << reply.err;
        if (step.clockIn != nullptr) {
            EXPECT_EQ(shown("上班时间编辑框"), QString::fromUtf8(step.clockIn));
        }
    }
    EXPECT_EQ(RecordStore::Shared().RecordNumber(), 3) << "the shared cursor is on the record written last";
    EXPECT_EQ(ReadBack(4).clockIn, "08:30");
    EXPECT_EQ(ReadBack(3).clockOut, "18:00");
    EXPECT_EQ(shown("下班时间编辑框"), QStringLiteral("18:00")) << "the window shows the record written";
    EXPECT_TRUE(boxes_.boxes().empty()) << "a handed-over punch asks nothing";
}

TEST_F(CommandServerTest, ARecordBeingTypedIsLeftAlone) {
    ASSERT_NE(server_, nullptr);
    window_->EnterNewRecordMode();
    const cli::Reply reply = run({"punch", "in"});
    EXPECT_EQ(reply.code, 1);
    EXPECT_EQ(reply.err, "打卡失败：程序的主窗口中正有一条记录在输入：请先添加或取消它\n");
    int count = 0;
    ReadBack(1, &count);
    EXPECT_EQ(count, 3);
}

// Disconnected windows (断开数据库连接) refuse a punch and a status alike, in the same
// words, and take both again once connected.
TEST_F(CommandServerTest, DisconnectedWindowsRefusePunchAndStatusAlike) {
    ASSERT_NE(server_, nullptr);
    window_->menuItem(QStringLiteral("断开数据库连接"))->trigger();
    ASSERT_FALSE(window_->isConnected());
    const std::string refusal = "程序正在运行，但还没有打开记事簿：请先在窗口中登录并打开数据库\n";
    const cli::Reply punched = run({"punch", "in"});
    EXPECT_EQ(punched.code, 1);
    EXPECT_EQ(punched.err, "打卡失败：" + refusal);
    const cli::Reply status = run({"status"});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.err, "无法读取记事簿：" + refusal);
    EXPECT_EQ(status.out, "");
    window_->menuItem(QStringLiteral("打开数据库"))->trigger();
    ASSERT_TRUE(window_->isConnected());
    EXPECT_EQ(run({"status", "--date", "2011-04-04"}).code, 0);
}

// With the list window open (the main window hidden behind it), the list
// shows the punched day at once.
TEST_F(CommandServerTest, AnOpenListWindowIsFilledAgain) {
    ASSERT_NE(server_, nullptr);
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    MainWindow::SetListWindowRefill(&ListWindow::ShowChangeFromOutside);
    ListWindow* list = ListWindow::Open(window_.get());
    ASSERT_NE(list, nullptr);
    auto* rows = list->findChild<ui::ReportList*>(QStringLiteral("超级列表框1"));
    ASSERT_EQ(rows->rowCount(), 3);
    const cli::Reply reply = run({"punch", "in"});
    EXPECT_EQ(reply.code, 0) << reply.err;
    EXPECT_EQ(rows->rowCount(), 4);
    delete list;
    MainWindow::SetListWindowRefill({});
    MainWindow::SetListWindowHooks({});
}

// Windows that do not take a punch up in time (stopped, or busy in a long
// handler: here their event loop does not run for 11 s) never carry it out
// later: the command said it was not done, and it was not.
TEST_F(CommandServerTest, APunchTheClientGaveUpIsNeverCarriedOut) {
    ASSERT_NE(server_, nullptr);
    const QString before = shown("上班时间编辑框");
    QProcess process;
    start(process, {"punch", "in"});
    ASSERT_TRUE(process.waitForFinished(20000)) << "the command gives up";
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "正在等" + std::string(kProgramName) + "的窗口回答……\n" + kProgramName +
                  "的窗口 10 秒内没有接手这个命令：它没有执行，请稍后再试\n");
    QTest::qWait(1000);
    EXPECT_EQ(recordCount(), 3);
    EXPECT_EQ(shown("上班时间编辑框"), before);

    // A client that goes after the windows said they are ready, before its go.
    QLocalSocket client;
    client.connectToServer(server_->socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(cli::EncodeRequest({"punch", "in"}).c_str());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
    EXPECT_EQ(client.readLine().toStdString(), cli::kReadyLine);
    client.abort();
    QTest::qWait(500);
    EXPECT_EQ(recordCount(), 3);
}

// More clients than the windows serve at once: a fifth is told that they
// are busy, and a command asks again until one has gone (the silent ones go
// after their request time), then is answered.
TEST_F(CommandServerTest, BusyWindowsSaySoAndAreAskedAgain) {
    ASSERT_NE(server_, nullptr);
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < CommandServer::kMostClients; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(server_->socketPath());
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
    }
    QTest::qWait(200);
    QLocalSocket fifth;
    fifth.connectToServer(server_->socketPath());
    ASSERT_TRUE(fifth.waitForConnected(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fifth.canReadLine(); }, 5000));
    EXPECT_EQ(fifth.readLine().toStdString(), cli::kBusyLine);

    const cli::Reply reply = run({"status"});
    EXPECT_EQ(reply.code, 0) << reply.err;
    EXPECT_EQ(reply.out, "2011-07-10 没有记录\n");
    EXPECT_EQ(reply.err, "正在等" + std::string(kProgramName) + "的窗口回答……\n");
}

// Garbage is answered as wrong usage, a request that never ends is cut
// off, and a client that sends nothing neither holds up another nor stays.
TEST_F(CommandServerTest, OtherClientsDoNoHarm) {
    ASSERT_NE(server_, nullptr);
    const QString path = server_->socketPath();
    QLocalSocket garbage;
    garbage.connectToServer(path);
    ASSERT_TRUE(garbage.waitForConnected(5000));
    garbage.write("{\"arguments\": [1, 2]}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return garbage.canReadLine(); }, 5000));
    EXPECT_EQ(garbage.readLine().toStdString(),
              "{\"code\":2,\"err\":\"交给正在运行的程序的命令无法读懂\\n\",\"out\":\"\"}\n");

    QLocalSocket endless;
    endless.connectToServer(path);
    ASSERT_TRUE(endless.waitForConnected(5000));
    endless.write(QByteArray(64 * 1024, 'x'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return endless.state() == QLocalSocket::UnconnectedState; }, 5000));

    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    const cli::Reply reply = run({"punch", "in"});
    EXPECT_EQ(reply.code, 0) << reply.err;
    EXPECT_EQ(shown("上班时间编辑框"), QStringLiteral("09:05"));
    EXPECT_LT(timer.elapsed(), 4000) << "served while the silent client waits";
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; },
                                static_cast<int>(CommandServer::kRequestTime.count()) + 3000));
}

} // namespace
} // namespace qs::testing
