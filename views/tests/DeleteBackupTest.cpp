// A delete from the list window or the detail window takes the connection's
// backup first, holding the record about to go.
#include <QAction>
#include <functional>

#include "backup/AutomaticBackups.h"
#include "backup/core/Verification.h"
#include "views/tests/ViewsFixture.h"

namespace qs::testing {
namespace {

using ui::Answer;

class DeleteBackupTest : public ViewsTest {
protected:
    // Opens the list on three records as a connected main window would have
    // them, deletes row 1 the given way answering OK to its `boxCount` message
    // boxes, and checks what was backed up.
    void expectBackupOfThreeRecordsAfter(int boxCount, const std::function<void()>& deleteRow1) {
        openListOn(3);
        backup::WorkLogConnected();
        for (int i = 0; i < boxCount; ++i) boxes.answerNext(Answer::Ok);
        deleteRow1();

        EXPECT_EQ(store().RecordCount(), 2);
        const auto backups = backup::ProgramBackups().list();
        ASSERT_EQ(backups.size(), 1u);
        backup::Summary read;
        ASSERT_TRUE(backup::VerifyBackup(backups.front().folder, read).ok());
        EXPECT_EQ(read.recordCount.value_or(-1), 3);
    }
};

TEST_F(DeleteBackupTest, DeletingFromTheListBacksUpFirst) {
    expectBackupOfThreeRecordsAfter(1, [this] {
        clickRow(1);
        listWindow().menuItem(QStringLiteral("删除所选"))->trigger();
    });
}

TEST_F(DeleteBackupTest, DeletingInTheDetailWindowBacksUpFirst) {
    expectBackupOfThreeRecordsAfter(2, [this] { // the question, then "deleted"
        EXPECT_TRUE(withDetailWindowOnRow(1, [](DetailWindow& window) { click(&window, "删除按钮"); }));
    });
}

} // namespace
} // namespace qs::testing
