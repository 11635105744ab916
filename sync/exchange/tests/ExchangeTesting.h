#pragma once
// What the exchange's tests share: a program folder with a real work-log
// file, its store and its exchange, and the records it holds by id.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "history/core/History.h"
#include "history/core/Verify.h"
#include "store/RecordFiles.h"
#include "store/testing/SampleWorkLog.h"
#include "sync/exchange/Exchange.h"

namespace qs::sync::testing {

namespace fs = std::filesystem;

inline constexpr char kAccountPassword[] = "账户密码-123";

// A program folder: its work log (with `records` sample days), open in a
// store of its own, and the exchange of it.
class Program {
public:
    Program(const fs::path& folder, int records, const fs::path& copyOf = {}) : folder_(folder) {
        fs::create_directories(folder);
        SetProgramDirectory(folder.string());
        if (copyOf.empty())
            qs::testing::MakeWorkLogFile(records, [](int k) {
                qs::testing::DayRecord day = qs::testing::SampleDay(k);
                day.workDate = MakeDateTime(2026, 12, k);
                return qs::testing::ValuesOf(day, MakeDateTime(2026, 12, k, 18, 0, 0));
            });
        else
            fs::copy_file(copyOf, WorkLogFilePath());
        path_ = WorkLogFilePath();
        SetProgramDirectory("");
        open();
    }

    void open() {
        store_ = std::make_unique<RecordStore>();
        EXPECT_TRUE(store_->Open(path_, kWorkLogAlias, AccessPassword())) << LastErrorCode();
        exchange_ = std::make_unique<Exchange>(*store_, folder_, kAccountPassword);
    }
    // As a new process would start: the store and the exchange made anew.
    void restart() {
        exchange_.reset();
        store_.reset();
        open();
    }

    // A copy of the work log, taken with the file closed.
    void copyTo(const fs::path& copy) {
        exchange_.reset();
        store_.reset();
        fs::copy_file(path_, copy, fs::copy_options::overwrite_existing);
        open();
    }
    // The work log put back from a copy (a backup restored), as a new
    // process finds it.
    void restore(const fs::path& copy) {
        exchange_.reset();
        store_.reset();
        fs::copy_file(copy, path_, fs::copy_options::overwrite_existing);
        open();
    }

    Outcome join(const fs::path& syncFolder, const std::string& name, const std::string& password = kAccountPassword) {
        return Join(*store_, folder_, syncFolder, name, password);
    }

    RecordStore& store() { return *store_; }
    Exchange& exchange() { return *exchange_; }
    const fs::path& folder() const { return folder_; }
    const std::string& path() const { return path_; }

    // Every record's values (field: value, UTF-8) by its id.
    std::map<RecordId, std::map<std::string, std::string>> records() {
        std::map<RecordId, std::map<std::string, std::string>> records;
        const std::vector<FieldDefinition> fields = store_->Fields();
        std::map<int, RecordId> idOf;
        for (const auto& [id, number] : exchange_->recordIds()) idOf[number] = id;
        store_->ReadAll([&](const RecordStore::RecordRead& read) {
            auto& values = records[idOf.count(read.recordNumber) ? idOf[read.recordNumber]
                                                                 : "?" + std::to_string(read.recordNumber)];
            for (const history::FieldText& text : history::TextsOf(fields, read.values))
                values[text.field] = text.value;
            return true;
        });
        return records;
    }

    bool historyIntact() {
        const std::optional<history::Verdict> verdict = history::Verify(*store_);
        if (verdict && verdict->broken)
            ADD_FAILURE() << "entry " << verdict->broken->entry << ": " << verdict->broken->reason;
        return verdict && verdict->intact();
    }

private:
    fs::path folder_;
    std::string path_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<Exchange> exchange_;
};

} // namespace qs::sync::testing
