// The program killed in the middle of a backup or a restore: on the next
// start the record files open whole and nothing acknowledged is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "backup/core/BackupFolder.h"
#include "backup/core/Removal.h"
#include "backup/core/tests/BackupTestFiles.h"

namespace qs::backup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::At;
using testing::ProgramFolder;

// Runs `work` in a child process that reports each acknowledged step
// through a pipe, kills it after `delay`, and returns the last step it
// acknowledged (0 for none).
int killedDuring(const std::function<void(const std::function<void(int)>&)>& work, milliseconds delay) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        work([&](int step) {
            if (write(pipeEnds[1], &step, sizeof step) != sizeof step) _exit(2);
        });
        _exit(0);
    }
    close(pipeEnds[1]);
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    int last = 0, step;
    while (read(pipeEnds[0], &step, sizeof step) == sizeof step) last = step;
    close(pipeEnds[0]);
    return last;
}

TEST(BackupFaults, KilledWhileBackingUpLosesNoAcknowledgedRecord) {
    ProgramFolder program(1);
    std::mt19937 random(15);
    int acknowledged = 1;
    for (int round = 0; round < 12; ++round) {
        const int from = acknowledged + 1;
        const int last = killedDuring(
            [&](const std::function<void(int)>& acknowledge) {
                BackupFolder folder(program.path());
                for (int n = from;; ++n) {
                    program.addRecords(n, n);
                    acknowledge(n);
                    folder.take(At(2026, 1, 1) + seconds(n));
                }
            },
            milliseconds(5 + random() % 60));
        acknowledged = std::max(acknowledged, last);

        // The next start.
        FinishInterruptedRestore(program.path());
        ASSERT_TRUE(program.filesReadWhole()) << "round " << round;
        const int count = program.recordCount();
        ASSERT_GE(count, acknowledged) << "round " << round;
        acknowledged = count;
    }
    BackupFolder folder(program.path());
    const TakeResult after = folder.take(At(2027, 1, 1));
    ASSERT_TRUE(after.outcome.ok()) << after.outcome.detail;
    for (const BackupEntry& entry : folder.list()) {
        Summary read;
        EXPECT_TRUE(VerifyBackup(entry.folder, read).ok()) << entry.name;
    }
    // What the rounds cut short is removed in the background.
    WaitForRemovals(folder.location());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.location()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(BackupFaults, KilledWhileRestoringLeavesTheOldFilesOrTheRestoredOnes) {
    ProgramFolder program(3);
    BackupFolder folder(program.path());
    const std::string three = folder.take(At(2026, 1, 1)).name;
    program.addRecords(4, 6);
    const std::string six = folder.take(At(2026, 1, 2)).name;

    std::mt19937 random(16);
    for (int round = 0; round < 10; ++round) {
        const int last = killedDuring(
            [&](const std::function<void(int)>& acknowledge) {
                BackupFolder restorer(program.path());
                for (int n = 1;; ++n) {
                    const bool toThree = (n + round) % 2 == 0;
                    if (restorer.restore(toThree ? three : six, At(2026, 2, 1) + minutes(round) + seconds(n)).ok())
                        acknowledge(toThree ? 3 : 6);
                }
            },
            milliseconds(5 + random() % 80));

        FinishInterruptedRestore(program.path());
        ASSERT_TRUE(program.filesReadWhole()) << "round " << round;
        const int count = program.recordCount();
        EXPECT_TRUE(count == 3 || count == 6) << "round " << round << ": " << count;
        // The last restore reported done is in place unless another one
        // had begun to put the other backup there.
        if (last != 0) {
            EXPECT_TRUE(count == last || count == 9 - last);
        }
        for (const char* leftover : {"MRK.edb.restoring", "DLK.edb.restoring", ".restore-ready"})
            EXPECT_FALSE(fs::exists(program.path() / leftover)) << leftover;
    }
}

} // namespace
} // namespace qs::backup
