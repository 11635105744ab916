#pragma once
// Record files for the backup tests: a real work-log file and user file in
// a scratch program folder, with day records that tell themselves apart.
#include <filesystem>
#include <string>

#include "backup/core/Moment.h"
#include "store/RecordStore.h"

namespace qs::backup::testing {

class ProgramFolder {
public:
    // Creates both record files, the work log holding records 1 to `records`.
    explicit ProgramFolder(int records = 3);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    std::filesystem::path workLog() const { return folder_ / "MRK.edb"; }
    std::filesystem::path calendarBook() const { return folder_ / "CAL.edb"; }

    // Appends records `first` to `last` to the work log, in one commit.
    void addRecords(int first, int last) const;
    // The number of records the work log opens with; -1 when it does not open.
    int recordCount() const;
    // Appends `count` records to the calendar book, made when missing.
    void addBookRecords(int count) const;
    // The number of records the calendar book opens with; -1 when it does not open.
    int bookRecordCount() const;
    // Whether both files open with the access password and read whole.
    bool filesReadWhole() const;

private:
    std::filesystem::path folder_;
};

FieldValues WorkDay(int n);
DateTime WorkDateOf(int n);

// A moment on a given day and time.
Moment At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

} // namespace qs::backup::testing
