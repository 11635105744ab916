#pragma once
// A program directory of its own with a user file in it, the salt the
// program derives at start-up, and message boxes answered from a script.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "store/RecordStore.h"
#include "ui/testing/ScriptedMessageBoxes.h"
#include "ui/testing/TemporaryProgramDirectory.h"

namespace qs::testing {

struct StoredAccount {
    int records = 0;
    std::string name;
    std::string digest;
};

class UserFileFixture : public ::testing::Test {
protected:
    UserFileFixture();
    ~UserFileFixture() override;

    RecordStore& store() { return RecordStore::Shared(); }

    // A new user file with the access password and no record.
    void createUserFile();
    // The account as an installation or the account window stores it.
    void storeAccount(const std::string& name, const std::string& password);
    // A work-log file with `records` records, opened and current.
    void openWorkLogFile(int records);
    // What the user file holds, read through a store of its own.
    StoredAccount storedAccount();
    // Whether the user file is open in the shared store.
    bool userFileOpen();

    ui::testing::TemporaryProgramDirectory directory_;
    ui::testing::ScriptedMessageBoxes boxes_;
};

// Closes every file the shared store still has open.
void CloseAllFiles(RecordStore& store);

// The box of the stop on a value of the wrong kind: no owner, "错误", the
// error icon and the fixed runtime-error text.
void ExpectFatalStop(const ui::MessageBoxRequest& box);

} // namespace qs::testing
