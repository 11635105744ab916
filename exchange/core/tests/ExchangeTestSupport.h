#pragma once
// Helpers for the exchange tests: a scratch folder, a work-log file in it
// on a store of its own, records written in UTF-8, and the independent
// readers (readers.py) that check the files the exports write.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/core/ExportRecords.h"
#include "store/RecordStore.h"
#include "store/testing/ScratchFolder.h"

namespace qs::exchange::testing {

using qs::testing::ScratchFolder;

// A work-log record from UTF-8 texts; the dates as YYYY-MM-DD, the stamp
// as YYYY-MM-DD HH:MM:SS.
struct Day {
    std::string name = "王小明", company = "青松机械厂", address = "江苏省南京市", joined = "2008-03-01",
                workDate = "2010-05-24", clockIn = "08:00", clockOut = "17:30", overtimeStart = "", overtimeEnd = "",
                notes = "", stamp = "2010-05-24 18:02:07";
};
WorkLogValues Values(const Day& day);

// A fresh work-log file (MRK.edb, with the access password) in `folder`,
// open and current on `store`.
void OpenNewWorkLog(RecordStore& store, const ScratchFolder& folder, const std::string& fileName = "MRK.edb");

// Every record of the current file, in order.
std::vector<WorkLogValues> ReadRecords(RecordStore& store);

// Runs readers.py on a file: what it read, key to value as JSON text (see
// readers.py), or a failure of the test.
using Readout = std::map<std::string, std::string>;
Readout ReadWith(const std::string& reader, const std::string& path);

// A UTF-8 text as a JSON string, as the readers print it.
std::string Json(const std::string& utf8);

std::string FileText(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace qs::exchange::testing
