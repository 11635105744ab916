// A record the window reported as added is on disk, even when the program is
// killed right after.
#include <QProcess>

#include "editor/tests/MainWindowDriver.h"

namespace qs::testing {
namespace {

TEST(MainWindowDurability, ARecordAddedBeforeSigkillIsThereOnTheNextStart) {
    ui::testing::TemporaryProgramDirectory directory;
    CreateWorkLog(2);

    QProcess child;
    child.start(QStringLiteral(QS_ADD_THEN_WAIT),
                {QString::fromStdString(directory.path()), QStringLiteral("杀掉之前添加的记录")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("ADDED") && child.waitForReadyRead(20000)) said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("ADDED")) << said.toStdString() << child.readAllStandardError().toStdString();

    child.kill(); // SIGKILL: no clean-up, no flush on the way out
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    int count = 0;
    const DayRecord added = ReadBack(3, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(added.notes, "杀掉之前添加的记录");
    EXPECT_EQ(added.name, SampleDay(1).name);
}

} // namespace
} // namespace qs::testing
