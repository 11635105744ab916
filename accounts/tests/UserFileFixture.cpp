/*
 * Gives each test a shared record store with no files open and the salt set from the credit text,
 * converted to GBK, so PasswordDigest produces the program's digests. Accounts are written and
 * read through short-lived RecordStore objects of their own, while userFileOpen probes the shared
 * store without disturbing which file is current. The destructor closes the shared store's files
 * again, so no test leaves them open for the next.
 */
#include "UserFileFixture.h"

#include <QWidget>

#include "accounts/core/PasswordDigest.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/GbkText.h"

namespace qs::testing {

UserFileFixture::UserFileFixture() {
    CloseAllFiles(store());
    SetSaltMaterial(ui::ToGbk(QString::fromUtf8(kCreditText)));
}

UserFileFixture::~UserFileFixture() { CloseAllFiles(store()); }

void UserFileFixture::createUserFile() {
    ASSERT_TRUE(CreateRecordFile(store(), UserFilePath(), UserFields(), kUserAlias)) << LastErrorMessage();
}

void UserFileFixture::storeAccount(const std::string& name, const std::string& password) {
    RecordStore files;
    ASSERT_TRUE(OpenUserFile(files)) << LastErrorMessage();
    // Only an empty file gets a record; otherwise the current record is overwritten, so a second
    // call replaces the first account.
    if (files.RecordCount() == 0) files.AddBlankRecord();
    ASSERT_TRUE(files.WriteField(user::kUserName, FieldValue::OfText(name)));
    ASSERT_TRUE(files.WriteField(user::kPassword, FieldValue::OfText(PasswordDigest(password))));
}

void UserFileFixture::openWorkLogFile(int records) {
    ASSERT_TRUE(CreateRecordFile(store(), WorkLogFilePath(), WorkLogFields(), kWorkLogAlias));
    ASSERT_TRUE(OpenWorkLogFile(store()));
    for (int i = 1; i <= records; ++i)
        ASSERT_TRUE(store().AddRecord({FieldValue::OfText("name " + std::to_string(i))}));
    store().GoFirst();
}

StoredAccount UserFileFixture::storedAccount() {
    RecordStore files;
    StoredAccount account;
    // When the file cannot be opened, the account returned is empty, with 0 records.
    if (!OpenUserFile(files)) {
        ADD_FAILURE() << "the user file does not open: " << LastErrorMessage();
        return account;
    }
    account.records = files.RecordCount();
    account.name = files.ReadField(user::kUserName).text;
    account.digest = files.ReadField(user::kPassword).text;
    return account;
}

bool UserFileFixture::userFileOpen() {
    // Opening an open file fails with "already open" and changes nothing.
    const std::string current = store().CurrentFilePath();
    // Any failure other than "already open" counts as not open, including a missing file.
    if (!OpenUserFile(store())) return LastErrorCode() == err::kAlreadyOpen;
    // The probe opened the file, so it is closed again, and the file that was current before is
    // made current again.
    store().Close(kUserAlias);
    if (!current.empty()) store().MakeCurrent(current);
    return false;
}

void CloseAllFiles(RecordStore& store) {
    for (const char* alias : {kUserAlias, kWorkLogAlias}) {
        store.Close(alias);
        store.Close(alias);
    }
}

void ExpectFatalStop(const ui::MessageBoxRequest& box) {
    // The exact text of the fatal stop. The box has no owner window and is not owned.
    EXPECT_EQ(box.text, QStringLiteral("运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n"));
    EXPECT_EQ(box.title, QStringLiteral("错误"));
    EXPECT_EQ(box.icon, ui::Icon::Error);
    EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    EXPECT_FALSE(box.owned);
    EXPECT_EQ(box.owner, nullptr);
}

} // namespace qs::testing
