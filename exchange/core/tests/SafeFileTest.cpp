// An export never leaves a half-written file, and a failure leaves an older
// file of the same name as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "exchange/core/tests/ExchangeTestSupport.h"
#include "exchange/core/CsvExport.h"
#include "exchange/core/IcsExport.h"
#include "exchange/core/XlsxExport.h"

namespace qs::exchange::testing {
namespace {

using Writer = Outcome (*)(const std::vector<WorkLogValues>&, const std::string&);

struct Format {
    const char* name;
    Writer write;
};
const Format kFormats[] = {{"csv", &WriteCsv}, {"xlsx", &WriteWorkbook}, {"ics", &WriteCalendar}};

// Records whose notes do not compress, so that every format writes much.
std::vector<WorkLogValues> ManyRecords(int count) {
    std::vector<WorkLogValues> records;
    unsigned seed = 1;
    for (int n = 0; n < count; ++n) {
        Day day;
        day.notes.clear();
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245 + 12345;
            day.notes += static_cast<char>('a' + (seed >> 16) % 26);
        }
        records.push_back(Values(day));
    }
    return records;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(SafeFile, WritesReplaceTheTargetWhole) {
    ScratchFolder folder;
    for (const Format& format : kFormats) {
        const std::string target = folder.path(std::string("old.") + format.name);
        WriteFile(target, "older content");
        ASSERT_TRUE(format.write({Values(Day{})}, target).ok()) << format.name;
        EXPECT_NE(FileText(target), "older content");
    }
    EXPECT_EQ(FilesIn(folder.folder()).size(), 3u) << "no file is left beside the targets";
}

// The written file holds the work log: it is its owner's alone, also where
// the umask is open and an older file of the name was readable by all.
TEST(SafeFile, WrittenFileIsReadableByItsOwnerAlone) {
    ScratchFolder folder;
    const mode_t savedMask = ::umask(0);
    for (const Format& format : kFormats) {
        const std::string target = folder.path(std::string("shared.") + format.name);
        WriteFile(target, "older content");
        ::chmod(target.c_str(), 0666);
        ASSERT_TRUE(format.write({Values(Day{})}, target).ok()) << format.name;
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << format.name;
    }
    ::umask(savedMask);
}

TEST(SafeFile, FolderThatCannotHoldTheFileIsReportedAndNothingWritten) {
    ScratchFolder folder;
    WriteFile(folder.path("plain-file"), "x");
    for (const Format& format : kFormats) {
        const Outcome missing = format.write({Values(Day{})}, folder.path("missing/out.x"));
        EXPECT_NE(missing.error.find("文件夹不存在"), std::string::npos) << missing.error;
        const Outcome notFolder = format.write({Values(Day{})}, folder.path("plain-file/out.x"));
        EXPECT_FALSE(notFolder.ok()) << format.name;
    }
    EXPECT_EQ(FilesIn(folder.folder()), std::vector<std::string>{"plain-file"});
}

// A file-size limit makes writes fail the way a full disk does.
TEST(SafeFile, FailedWriteKeepsTheOlderFileAndLeavesNoHalfFile) {
    ScratchFolder folder;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    for (const Format& format : kFormats) {
        const std::string target = folder.path(std::string("log.") + format.name);
        WriteFile(target, "older content");
        rlimit small = saved;
        small.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        const Outcome outcome = format.write(ManyRecords(2000), target);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(outcome.ok()) << format.name;
        EXPECT_TRUE(FileText(target) == "older content") << format.name;
        EXPECT_EQ(FilesIn(folder.folder()).size(), 1u) << format.name;
        std::filesystem::remove(target);
    }
}

} // namespace
} // namespace qs::exchange::testing
