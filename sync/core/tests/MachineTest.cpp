// The machine's identity in the program folder, and the key of the sync
// folder from the account password.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "sync/core/Machine.h"
#include "sync/core/SyncKey.h"
#include "sync/core/tests/SyncTesting.h"

namespace qs::sync {
namespace {

using namespace testing;

// ReadMachine on an empty program folder gives nothing with an ok outcome, so a missing identity
// is told apart from a failed read; only NameMachine writes the file.
TEST(MachineTest, IsNamedOnceAndKeepsItsIdInAPrivateFile) {
    ScratchFolder program;
    Outcome outcome;
    EXPECT_FALSE(ReadMachine(program.path(), outcome));
    EXPECT_TRUE(outcome.ok()) << "no machine yet is no failure";

    auto office = NameMachine(program.path(), "办公室", outcome);
    ASSERT_TRUE(office) << Text(outcome);
    EXPECT_TRUE(IsId(office->id));
    struct stat info;
    // Masking st_mode with 0777 keeps the permission bits alone; 0600 means only the owner may
    // read or write the identity file.
    ASSERT_EQ(::stat((program / kMachineFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Named once: a later name does not rename it, and it reads back the same.
    auto again = NameMachine(program.path(), "家里", outcome);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, office->id);
    EXPECT_EQ(again->name, "办公室");
    auto read = ReadMachine(program.path(), outcome);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, office->id);

    // A second program folder given the same name gets another id, so the id does not come from
    // the name.
    ScratchFolder otherProgram;
    EXPECT_NE(NameMachine(otherProgram.path(), "办公室", outcome)->id, office->id);
}

TEST(MachineTest, RefusesANameItCannotKeepAndADamagedFile) {
    // An empty name, 33 characters, a line break and a tab are each refused, and nothing is left
    // in the folder for any of them.
    for (const std::string& name : {std::string(), std::string(33, 'x'), std::string("家\n里"), std::string("a\tb")}) {
        ScratchFolder program;
        Outcome outcome;
        EXPECT_FALSE(NameMachine(program.path(), name, outcome)) << name;
        EXPECT_EQ(outcome.problem, Problem::NoMachineName);
        EXPECT_FALSE(fs::exists(program / kMachineFileName)) << "nothing written for " << name;
    }
    // The limit counts characters, not UTF-8 bytes: 32 of "家" take 96 bytes yet pass.
    std::string longest;
    for (int i = 0; i < 32; ++i) longest += "家";
    EXPECT_TRUE(IsMachineName(longest)) << "32 Chinese characters are 32, not 96";

    ScratchFolder program;
    // The id line fails IsId, so NameMachine reports MachineFileFailed instead of making a fresh
    // id over the damaged file.
    WriteBytes(program / kMachineFileName, "id=not-an-id\nname=家里\n");
    Outcome outcome;
    EXPECT_FALSE(NameMachine(program.path(), "家里", outcome));
    EXPECT_EQ(outcome.problem, Problem::MachineFileFailed) << "a damaged identity is never replaced by a new one";
}

TEST(SyncKeyTest, TheFirstMachineMakesTheSaltAndAnotherPasswordReadsNothing) {
    ScratchFolder folder;
    Outcome outcome;
    auto first = OpenSyncKey(folder.path(), kPassword, outcome);
    ASSERT_TRUE(first) << Text(outcome);
    // The key file holds the salt, parameters and check value; the password text itself must not
    // appear in it.
    const std::string keyFile = ReadBytes(folder / kKeyFileName);
    EXPECT_EQ(keyFile.find(kPassword), std::string::npos);

    // The second machine finds the salt and derives the same key.
    auto second = OpenSyncKey(folder.path(), kPassword, outcome);
    ASSERT_TRUE(second) << Text(outcome);
    // The same salt and password give the same seal, which is how every machine of the folder
    // reaches one key.
    EXPECT_EQ(second->seal, first->seal);

    // The check value beside the salt does not match this password, so OpenSyncKey stops before
    // writing anything.
    auto other = OpenSyncKey(folder.path(), "另一个密码", outcome);
    EXPECT_FALSE(other);
    EXPECT_EQ(outcome.problem, Problem::OtherPassword);
    EXPECT_NE(Text(outcome).find("另一个账户密码"), std::string::npos) << Text(outcome);
    EXPECT_EQ(ReadBytes(folder / kKeyFileName), keyFile) << "a wrong password changes nothing";

    // Another folder, another salt: another key from the same password.
    ScratchFolder otherFolder;
    auto elsewhere = OpenSyncKey(otherFolder.path(), kPassword, outcome);
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere->seal, first->seal);
}

TEST(SyncKeyTest, RefusesADamagedOrWeakenedKeyFileAndAMissingFolder) {
    ScratchFolder folder;
    Outcome outcome;
    ASSERT_TRUE(OpenSyncKey(folder.path(), kPassword, outcome));
    const std::string good = ReadBytes(folder / kKeyFileName);
    // The helper edits the first occurrence of `from` in the good file text, for one damaged field
    // at a time.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // A host that lowered the cost would have the next machine seal under a
    // cheap key: refused before anything is derived.
    for (const std::string& text : {std::string("garbage"), replaced("memory=65536", "memory=8"),
                                    replaced("passes=3", "passes=1"), replaced("salt=", "salt=zz"), std::string()}) {
        // Each text is written over the good file in turn: garbage, 8 KiB of memory, one pass, a
        // longer salt, and an empty file; every one is KeyFileDamaged.
        WriteBytes(folder / kKeyFileName, text);
        EXPECT_FALSE(OpenSyncKey(folder.path(), kPassword, outcome)) << text;
        EXPECT_EQ(outcome.problem, Problem::KeyFileDamaged) << text;
    }
    // A path that does not exist gives FolderMissing, and OpenSyncKey does not create it.
    EXPECT_FALSE(OpenSyncKey(folder / "offline", kPassword, outcome));
    EXPECT_EQ(outcome.problem, Problem::FolderMissing);
    EXPECT_FALSE(fs::exists(folder / "offline"));
}

} // namespace
} // namespace qs::sync
