/*
 * Checks the record files the program keeps: their paths under the program directory, the access
 * password that protects them, and that files made through CreateRecordFile open only with that
 * password and keep values to their field widths. The RecordFilesTest fixture points the program
 * directory at a fresh scratch folder in SetUp and back to the empty setting in TearDown, so each
 * test's files land apart from every other test's. The path test sets and clears the directory
 * itself. A separate RC4 routine deciphers the password's cipher array, so the check does not
 * depend on the program's own cipher code.
 */
#include "store/RecordFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/testing/SampleWorkLog.h"
#include "store/tests/StoreTestSupport.h"

namespace qs {
namespace {

using namespace qs::testing;

// RC4 written out here, apart from the program's cipher library.
std::string rc4(const std::string& key, const unsigned char* data, std::size_t length) {
    // Key schedule: s starts as the identity permutation, and each of its 256 entries is swapped
    // with one picked by a running sum that adds the key bytes in turn, repeating the key through
    // i % key.size().
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    std::string out;
    // Keystream: each step advances i, moves j by s[i], swaps the two entries and XORs the data
    // byte with s[(s[i] + s[j]) % 256]. The same routine both enciphers and deciphers.
    for (std::size_t n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        out += static_cast<char>(data[n] ^ s[(s[i] + s[j]) % 256]);
    }
    return out;
}

TEST(RecordFilePaths, FollowTheProgramDirectory) {
    SetProgramDirectory("/opt/log");
    EXPECT_EQ(WorkLogFilePath(), "/opt/log/MRK.edb");
    EXPECT_EQ(UserFilePath(), "/opt/log/DLK.edb");
    // A root directory gives "/MRK.edb" with a single slash, not a doubled one.
    SetProgramDirectory("/");
    EXPECT_EQ(WorkLogFilePath(), "/MRK.edb");
    SetProgramDirectory("");
    // With no directory set, the paths follow the running executable's folder, read here from the
    // Linux /proc/self/exe link.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(UserFilePath(), (exe.parent_path() / "DLK.edb").string());
}

TEST(AccessPasswordText, IsTheCipherDecipheredUnderTheKeyText) {
    const std::string password = AccessPassword();
    // The whole cipher array is deciphered, its length taken with sizeof, so the password is
    // exactly as long as the array; the size check below pins that at 11.
    EXPECT_EQ(password, rc4("Qs7kLm", kAccessPasswordCipher, sizeof kAccessPasswordCipher));
    EXPECT_EQ(password, "qingsong#mk") << "as the cipher's own test deciphers it";
    EXPECT_EQ(password.size(), 11u);
    // Each byte must lie strictly between space and DEL, which is printable ASCII with no space.
    for (char c : password) EXPECT_TRUE(c > ' ' && c < 0x7F) << int(c);
}

class RecordFilesTest : public ::testing::Test {
protected:
    // folder.path("") is the scratch folder itself, so WorkLogFilePath and UserFilePath land
    // inside it for this test alone.
    void SetUp() override { SetProgramDirectory(folder.path("")); }
    void TearDown() override { SetProgramDirectory(""); }

    ScratchFolder folder;
    RecordStore store;
};

TEST_F(RecordFilesTest, CreatedFilesOpenOnlyWithTheAccessPassword) {
    ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias));
    // Creating the files leaves no file current, so creation does not hand back an open file.
    EXPECT_FALSE(store.HasCurrentFile());
    for (const std::string& path : {WorkLogFilePath(), UserFilePath()}) {
        // An empty password, a guess, and the right password with one character added are all
        // refused with -78.
        for (const std::string& wrong : {std::string(), std::string("guess"), AccessPassword() + "x"}) {
            EXPECT_FALSE(store.Open(path, "f", wrong));
            EXPECT_EQ(LastErrorCode(), -78);
        }
    }
    // The work-log and user helpers succeed where the wrong passwords failed, so they open with
    // the access password.
    ASSERT_TRUE(OpenWorkLogFile(store));
    ASSERT_TRUE(OpenUserFile(store));
    store.Close(kUserAlias);
    store.Close(kWorkLogAlias);
}

TEST_F(RecordFilesTest, AFileThatCannotBeFinishedIsRemoved) {
    // "1 bad alias" starts with a digit and holds spaces, so the alias check fails with -24 and no
    // file is left at the path.
    EXPECT_FALSE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), "1 bad alias"));
    EXPECT_EQ(LastErrorCode(), -24);
    EXPECT_FALSE(std::filesystem::exists(WorkLogFilePath()));
}

// A file made with its first records holds them from the start; values of
// the wrong kind are refused before anything is made.
TEST_F(RecordFilesTest, AFileMadeWithItsFirstRecordsHoldsThemFromTheStart) {
    // Int(1) where the user name takes text fails with -72, and no file exists afterwards, so
    // values are checked before anything is made.
    EXPECT_FALSE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias, {{Int(1)}}));
    EXPECT_EQ(LastErrorCode(), -72);
    EXPECT_FALSE(std::filesystem::exists(UserFilePath()));

    // The second record gives only its name. Its password and permission stay zero values, as the
    // permission read below shows.
    ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias,
                                 {{Text("rowan"), Text("digest")}, {Text("second")}}));
    ASSERT_TRUE(OpenUserFile(store));
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(store.ReadField(user::kUserName), Text("rowan"));
    EXPECT_EQ(store.ReadField(user::kPassword), Text("digest"));
    ASSERT_TRUE(store.AddRecord({Text("third")}));
    // AddRecord moved the cursor to the new third record, so GoTo(2) brings back the one made with
    // only a name.
    store.GoTo(2);
    EXPECT_EQ(store.ReadField(user::kUserName), Text("second"));
    EXPECT_EQ(store.ReadField(user::kPermission), Int(0));
}

TEST_F(RecordFilesTest, WorkLogFieldsHoldWhatTheirWidthsAllow) {
    using namespace worklog;
    // Eleven Chinese characters take 22 bytes in GBK. The name reads back cut to ten characters,
    // which is 20 bytes.
    const std::string elevenChinese = Gbk("一二三四五六七八九十百");
    // Six ASCII bytes, two Chinese characters of two bytes each and two more ASCII bytes make 12,
    // which the assertion holds to.
    const std::string twelveBytes = Gbk("08:30 早班ab");
    ASSERT_EQ(twelveBytes.size(), 12u);
    // Each case writes one value and reads back what the field's width keeps. Clock-in keeps all
    // 12 bytes. Clock-out and overtime-end keep 8: the six ASCII bytes plus the first Chinese
    // character. The company name keeps 100 bytes and the notes 512.
    const struct {
        const std::string& field;
        FieldValue written;
        FieldValue readBack;
    } cases[] = {
        {kName, Text(elevenChinese), Text(Gbk("一二三四五六七八九十"))},
        {kClockIn, Text(twelveBytes), Text(twelveBytes)},
        {kClockOut, Text(twelveBytes), Text(twelveBytes.substr(0, 8))},
        {kOvertimeEnd, Text(twelveBytes), Text(twelveBytes.substr(0, 8))},
        {kCompanyName, Text(std::string(101, 'c')), Text(std::string(100, 'c'))},
        {kNotes, Text(std::string(600, 'n')), Text(std::string(512, 'n'))},
        {kModified, Date(40322 + (14 * 3600 + 5 * 60 + 9) / 86400.0), Date(40322 + (14 * 3600 + 5 * 60 + 9) / 86400.0)},
        {kWorkDate, Date(40322), Date(40322)},
    };
    ASSERT_TRUE(CreateRecordFile(store, WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(OpenWorkLogFile(store));
    // One blank record gives the field writes a current record to land on.
    ASSERT_TRUE(store.AddBlankRecord());
    for (const auto& c : cases) {
        // The modified date is 40322 plus 50709 seconds (14:05:09) over 86400, about 0.587 of a
        // day. It must come back unchanged, so the time of day survives the field.
        EXPECT_TRUE(store.WriteField(c.field, c.written));
        EXPECT_EQ(store.ReadField(c.field), c.readBack) << GbkToUtf8(c.field).text;
    }
}

TEST_F(RecordFilesTest, AWorkLogFileGivesBackEveryDayAsWrittenInItsOrder) {
    // Builds a file of three sample days through the shared test support, all with the same
    // modified time, then reads each day back by its number.
    MakeWorkLogFile(3, [](int k) { return ValuesOf(SampleDay(k), MakeDateTime(2011, 7, 9, 12)); });
    for (int k = 1; k <= 3; ++k) {
        int count = 0;
        EXPECT_EQ(ReadBack(k, &count), SampleDay(k)) << k;
        // ReadBack also reports the file's record count, which must stay 3 for every day.
        EXPECT_EQ(count, 3);
    }
}

TEST_F(RecordFilesTest, UserRecordIsWrittenFieldByField) {
    ASSERT_TRUE(CreateRecordFile(store, UserFilePath(), UserFields(), kUserAlias));
    ASSERT_TRUE(OpenUserFile(store));
    ASSERT_EQ(store.RecordCount(), 0);
    // A new user file holds no records, so a blank one is added before any field can be written.
    ASSERT_TRUE(store.AddBlankRecord());
    ASSERT_TRUE(store.WriteField(user::kUserName, Text("admin")));
    ASSERT_TRUE(store.WriteField(user::kPassword, Text(std::string(30, 'f'))));
    // Closing and reopening shows the fields reached the file, not only the open store.
    store.Close(kUserAlias);
    ASSERT_TRUE(OpenUserFile(store));
    EXPECT_EQ(store.RecordNumber(), 1);
    EXPECT_EQ(store.ReadField(user::kUserName), Text("admin"));
    EXPECT_EQ(store.ReadField(user::kPassword), Text(std::string(30, 'f')));
    // The permission field was never written and reads as its zero value.
    EXPECT_EQ(store.ReadField(user::kPermission), Int(0));
}

} // namespace
} // namespace qs
