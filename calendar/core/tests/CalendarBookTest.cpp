// The calendar book as a file: what is set survives a reopening, a change
// that cannot be written leaves the file and the book as they were, and the
// book refuses a file that is not its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "calendar/core/CalendarBook.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "store/testing/SampleWorkLog.h"
#include "store/testing/ScratchFolder.h"

namespace qs::calendar {
namespace {

namespace fs = std::filesystem;

// The book's contents as one text, to compare a book with another.
std::string Contents(const CalendarBook& book) {
    // Parts go in a fixed order: leave marks, then hand kinds, then overtime notes, then the
    // imported arrangement. Two books compare equal only when every part matches. This is why the
    // expected texts list a hand kind on 7 March after a leave on 9 March.
    std::ostringstream out;
    for (const auto& [date, mark] : book.leaveMarks())
        out << IsoText(date) << ' ' << LeaveMachineName(mark.kind) << ' ' << mark.minutes << ' ' << mark.note << '\n';
    // A hand kind prints only its date and machine name. A date with both a leave and a hand kind
    // gives two lines, such as "2026-04-08 sick 90 b" and "2026-04-08 holiday".
    for (const auto& [date, kind] : book.handKinds()) out << IsoText(date) << ' ' << MachineName(kind) << '\n';
    // A note line has the word "note" and the channel, then the arranger and the work joined by
    // '|'.
    for (const auto& [date, note] : book.overtimeNotes())
        out << IsoText(date) << " note " << OvertimeChannelMachineName(note.channel) << ' ' << note.arranger << '|'
            << note.work << '\n';
    out << ArrangementText(book.imported());
    return out.str();
}

// A text that does not parse fails the current test with the problem and its line. An empty
// Arrangement comes back so the test can still run to its end.
Arrangement Parsed(std::string_view text) {
    ArrangementParse parse = ParseArrangementText(text);
    EXPECT_TRUE(parse.arrangement) << parse.problem << " at line " << parse.line;
    return parse.arrangement ? *parse.arrangement : Arrangement();
}

class CalendarBookTest : public ::testing::Test {
protected:
    // Each test sets the program directory to its own scratch folder before any book is opened.
    // TearDown sets it back to an empty path.
    void SetUp() override { SetProgramDirectory(scratch.folder()); }
    void TearDown() override { SetProgramDirectory({}); }

    // This is the file a plain Open() uses, as the stat and RecordStore checks below confirm.
    std::string path() const { return CalendarBookPath(); }

    testing::ScratchFolder scratch;
};

// Open on a missing file makes it and starts empty. The new file's permission bits must be exactly
// 0600, and no work log file may appear beside it.
TEST_F(CalendarBookTest, MadeWhenMissingEmptyAndOwnersAlone) {
    CalendarBook book;
    ASSERT_TRUE(book.Open()) << book.lastError();
    EXPECT_TRUE(book.IsOpen());
    EXPECT_TRUE(book.leaveMarks().empty());
    EXPECT_TRUE(book.handKinds().empty());
    EXPECT_TRUE(book.imported().Empty());
    struct stat info;
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    // Masking st_mode with 07777 drops the file-type bits and keeps the permission, setuid, setgid
    // and sticky bits, so 0600 is matched exactly.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(WorkLogFilePath()));
}

TEST_F(CalendarBookTest, EveryKindOfEntrySurvivesAReopening) {
    // A 1500-character note is longer than the note field. Only 1024 characters are expected back.
    const std::string longNote(1500, 'x');
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // The leaves cover every leave kind, with minutes both 0 and not 0, and notes that are
        // empty, Chinese or over-long.
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 2), LeaveKind::InLieu, 0, "调休一天"}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 3), LeaveKind::InLieu, 150, ""}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 4), LeaveKind::Annual, 0, "回老家"}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 5), LeaveKind::Sick, 240, longNote}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 6), LeaveKind::Personal, 60, "办证"}));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 3, 9), LeaveKind::Other, 0, "婚假"}));
        ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 3, 7), DayKind::MakeupWorkday));
        ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 3, 10), DayKind::HolidayBreak));
        // A note longer than the field is kept to what the field holds, and
        // the book says so at once, not only after a reopening.
        EXPECT_EQ(book.leaveMarks().at(MakeDate(2026, 3, 5)).note, std::string(1024, 'x'));
    }
    // This book is new on the same path. Everything it shows comes from the file, not from the
    // first book's memory.
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(Contents(book),
              "2026-03-02 in_lieu 0 调休一天\n"
              "2026-03-03 in_lieu 150 \n"
              "2026-03-04 annual 0 回老家\n"
              "2026-03-05 sick 240 " +
                  std::string(1024, 'x') +
                  "\n"
                  "2026-03-06 personal 60 办证\n"
                  "2026-03-09 other 0 婚假\n"
                  "2026-03-07 makeup_workday\n"
                  "2026-03-10 holiday_break\n");
    // MakeCalendar lays the hand kinds over the packaged arrangement. Saturday 7 March becomes
    // MakeupWorkday, Sunday 8 March stays Weekend, and 17 February keeps its packaged 春节 kind
    // because no hand kind covers it.
    const WorkingCalendar calendar = book.MakeCalendar();
    EXPECT_EQ(calendar.KindOf(MakeDate(2026, 3, 7)), DayKind::MakeupWorkday); // a Saturday worked
    EXPECT_EQ(calendar.KindOf(MakeDate(2026, 3, 10)), DayKind::HolidayBreak);
    EXPECT_EQ(calendar.KindOf(MakeDate(2026, 3, 8)), DayKind::Weekend);
    EXPECT_EQ(calendar.KindOf(MakeDate(2026, 2, 17)), DayKind::Holiday); // 春节, packaged
}

// Setting a date twice keeps only the second value. Clearing a date that holds nothing still
// succeeds. At the end only the 8 April sick leave is left, in exactly one record.
TEST_F(CalendarBookTest, SettingReplacesAndClearingRemovesWithoutGrowingTheFile) {
    const Date day = MakeDate(2026, 4, 8);
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({day, LeaveKind::InLieu, 0, "a"}));
        ASSERT_TRUE(book.SetLeave({day, LeaveKind::Sick, 90, "b"}));
        ASSERT_TRUE(book.SetHandKind(day, DayKind::Weekend));
        ASSERT_TRUE(book.SetHandKind(day, DayKind::Holiday));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 4, 9), LeaveKind::Annual, 0, ""}));
        ASSERT_TRUE(book.ClearLeave(MakeDate(2026, 4, 9)));
        // Clearing a date that holds nothing still returns true, so callers need not check first.
        ASSERT_TRUE(book.ClearLeave(MakeDate(2026, 4, 10))); // nothing there: nothing to do
        ASSERT_TRUE(book.ClearHandKind(MakeDate(2026, 4, 10)));
    }
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        EXPECT_EQ(Contents(book), "2026-04-08 sick 90 b\n2026-04-08 holiday\n");
        ASSERT_TRUE(book.ClearHandKind(day));
        // With the hand kind cleared, 8 April 2026 is a Wednesday and goes back to Workday. The
        // sick leave on that date does not change its kind.
        EXPECT_EQ(book.MakeCalendar().KindOf(day), DayKind::Workday);
    }
    // A RecordStore opened with the book's alias and AccessPassword counts the records under the
    // book directly.
    RecordStore store;
    ASSERT_TRUE(store.Open(path(), kCalendarBookAlias, AccessPassword()));
    EXPECT_EQ(store.RecordCount(), 1);
}

TEST_F(CalendarBookTest, AnImportReplacesTheYearsItCoversAndKeepsTheOthers) {
    // Each year names the file it came from, not every file imported.
    const auto expectSources = [](const CalendarBook& book) {
        EXPECT_EQ(book.sourceOf(2027), "second 2");
        EXPECT_EQ(book.sourceOf(2028), "first 1");
        EXPECT_EQ(book.sourceOf(2029), "second 2");
        EXPECT_EQ(book.sourceOf(2026), "");
    };
    // The first import covers 2027 and 2028.
    const Arrangement first = Parsed(
        "source first 1\n"
        "2027 元旦 off 0101-0103\n"
        "2027 春节 off 0205-0213 work 0131 0220\n"
        "2028 元旦 off 0101\n");
    // 2027 again, differently; 2028 untouched; 2029 new.
    const Arrangement second = Parsed(
        "source second 2\n"
        "2027 春节 off 0206-0214 work 0130\n"
        "2029 元旦 off 0101\n");
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // The second import replaces 2027 as a whole, so the first import's 2027 元旦 is gone, not
        // merged. It keeps 2028 and adds 2029.
        ASSERT_TRUE(book.ImportArrangement(first));
        ASSERT_TRUE(book.ImportArrangement(second));
        // The combined source joins each import's source with "; " in the order of import.
        EXPECT_EQ(ArrangementText(book.imported()),
                  "source first 1; second 2\n"
                  "2027 春节 off 0206-0214 work 0130\n"
                  "2028 元旦 off 0101\n"
                  "2029 元旦 off 0101\n");
        expectSources(book);
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(ArrangementText(book.imported()),
              "source first 1; second 2\n"
              "2027 春节 off 0206-0214 work 0130\n"
              "2028 元旦 off 0101\n"
              "2029 元旦 off 0101\n");
    expectSources(book);
    const WorkingCalendar calendar = book.MakeCalendar();
    // 2026 was never imported, yet it has an arrangement: the packaged years stay under the
    // imported ones.
    EXPECT_TRUE(calendar.HasArrangement(2027));
    EXPECT_TRUE(calendar.HasArrangement(2026)); // the packaged years stay
    // 30 January is a workday only in the second import. 31 January, a Sunday, was a workday only
    // in the first import and is Weekend again. Saturday 13 February lies inside the days off
    // 0206-0214.
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 1, 30)), DayKind::MakeupWorkday);
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 1, 31)), DayKind::Weekend);
    EXPECT_EQ(calendar.KindOf(MakeDate(2027, 2, 13)), DayKind::HolidayBreak);

    // Only the years that changed were written again: one record a year.
    RecordStore store;
    ASSERT_TRUE(store.Open(path(), kCalendarBookAlias, AccessPassword()));
    // There are three records, one each for 2027, 2028 and 2029. The second import replaced the
    // 2027 record instead of adding one.
    EXPECT_EQ(store.RecordCount(), 3);
}

// From day number 1 January up to 31 December in steps of 2 gives 183 days. Each has its own name,
// so the text runs past 3000 bytes.
TEST_F(CalendarBookTest, AYearLongerThanTheFieldIsKeptInSeveralRecords) {
    // Every other day of 2027 a break of its own: several kilobytes of lines.
    Arrangement big;
    big.source = "long";
    for (int day = DayNumber(MakeDate(2027, 1, 1)); day <= DayNumber(MakeDate(2027, 12, 31)); day += 2)
        big.AddDayOff(DateOfDayNumber(day), "假期" + std::to_string(day));
    ASSERT_GT(ArrangementText(big).size(), 3000u);
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.ImportArrangement(big));
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    // The year reads back identical, so its pieces are joined again in order. The record count
    // below shows there are more than two.
    EXPECT_EQ(ArrangementText(book.imported()), ArrangementText(big));
    RecordStore store;
    ASSERT_TRUE(store.Open(path(), kCalendarBookAlias, AccessPassword()));
    EXPECT_GT(store.RecordCount(), 2);
}

// Each case fills the path in a different wrong way. Open must then fail with the listed code and
// leave the book closed. A SetLeave must be refused, and the file size must not change.
TEST_F(CalendarBookTest, RefusesAFileThatIsNotItsOwn) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        int code;
    };
    const Case cases[] = {
        {"another password",
         [](const std::string& p) {
             RecordStore store;
             // The file has the book's own fields but the password "other", which AccessPassword
             // does not match.
             ASSERT_TRUE(store.Create(p, CalendarBookFields(), "other"));
         },
         err::kWrongPassword},
        {"not a record file", [](const std::string& p) { std::ofstream(p) << "just some text\n"; },
         err::kNotRecordFile},
        {"a record file of other fields",
         [](const std::string& p) {
             RecordStore store;
             // A record file built from the user fields under the user alias, not the book's
             // fields.
             ASSERT_TRUE(CreateRecordFile(store, p, UserFields(), kUserAlias));
         },
         err::kFieldNotFound},
    };
    for (const Case& c : cases) {
        // Each case starts from no file, so only its own make writes the contents.
        fs::remove(path());
        c.make(path());
        // The size is taken before the book touches the file. This proves that neither the failed
        // Open nor the refused SetLeave wrote anything.
        const auto bytes = fs::file_size(path());
        CalendarBook book;
        EXPECT_FALSE(book.Open()) << c.what;
        EXPECT_EQ(book.lastError(), c.code) << c.what;
        EXPECT_FALSE(book.IsOpen()) << c.what;
        EXPECT_FALSE(book.SetLeave({MakeDate(2026, 1, 5), LeaveKind::Annual, 0, ""})) << c.what;
        EXPECT_EQ(fs::file_size(path()), bytes) << c.what;
    }
}

TEST_F(CalendarBookTest, LeavesTheWorkLogFileAndTheSharedCursorAlone) {
    // A work log of three sample days. The shared store then stays open on it at record 2 while a
    // book writes.
    testing::MakeWorkLogFile(3, [](int k) { return testing::ValuesOf(testing::SampleDay(k), 0); });
    const auto before = fs::last_write_time(WorkLogFilePath());
    const auto bytes = fs::file_size(WorkLogFilePath());
    RecordStore& shared = RecordStore::Shared();
    ASSERT_TRUE(OpenWorkLogFile(shared));
    ASSERT_TRUE(shared.GoTo(2));
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 1, 5), LeaveKind::Annual, 0, ""}));
        ASSERT_TRUE(book.ImportArrangement(Parsed("2027 元旦 off 0101\n")));
    }
    // The shared store must still point at the canonical path of the work log, at the same record.
    // The book used its own store.
    EXPECT_EQ(shared.CurrentFilePath(), fs::weakly_canonical(WorkLogFilePath()).string());
    EXPECT_EQ(shared.RecordNumber(), 2);
    shared.Close();
    // The work log keeps its write time and size: the book wrote nothing into it.
    EXPECT_EQ(fs::last_write_time(WorkLogFilePath()), before);
    EXPECT_EQ(fs::file_size(WorkLogFilePath()), bytes);
}

// A restore puts a backup's copy in place of the book: a book still open
// makes its next change to the file that is there now.
TEST_F(CalendarBookTest, AChangeAfterTheFileWasReplacedGoesToTheNewFile) {
    // A second book file in the scratch folder stands for the backup.
    const std::string other = scratch.path("other.edb");
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open(other));
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 6, 1), LeaveKind::Sick, 0, "备份里的"}));
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    ASSERT_TRUE(book.SetLeave({MakeDate(2026, 6, 2), LeaveKind::Annual, 0, "被替换的"}));
    // The rename puts the backup's copy in place of the open book's file. The 2 June leave goes
    // away with the replaced file.
    fs::rename(other, path());
    ASSERT_TRUE(book.SetLeave({MakeDate(2026, 6, 3), LeaveKind::InLieu, 0, "之后的"}));
    const std::string expected = "2026-06-01 sick 0 备份里的\n2026-06-03 in_lieu 0 之后的\n";
    // The open book now shows the backup's 1 June leave plus the 3 June change, not its own
    // earlier 2 June. A newly opened book agrees.
    EXPECT_EQ(Contents(book), expected);
    CalendarBook again;
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(Contents(again), expected);
}

// Runs `work` in a child whose files may not grow at all (a full disk), and
// hands back what it printed.
std::string OnAFullDisk(const std::function<std::string()>& work) {
    // The pipe brings back the text that work returns in the child.
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    // The child ignores SIGXFSZ, so a write past the limit fails with an error instead of killing
    // it. A soft RLIMIT_FSIZE of 0 stops any file from growing by even one byte.
    if (child == 0) {
        ::close(ends[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{0, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &full);
        const std::string text = work();
        // A short write to the pipe exits with 3, which the parent reports as a failure.
        if (::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
        // _exit ends the child without running exit handlers or flushing the stdio buffers it
        // copied from the parent.
        _exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Anything other than a clean exit 0 adds "child failed: " in front. The comparison then fails
    // and shows what was printed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed: " + text;
}

// The test first builds a book with one entry of each kind and records its contents. Each change
// below then runs in a child on a full disk.
TEST_F(CalendarBookTest, AChangeThatCannotBeWrittenLeavesFileAndBookAsTheyWere) {
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.SetLeave({MakeDate(2026, 5, 6), LeaveKind::InLieu, 0, "旧"}));
        ASSERT_TRUE(book.SetHandKind(MakeDate(2026, 5, 9), DayKind::MakeupWorkday));
        ASSERT_TRUE(book.ImportArrangement(Parsed("source a\n2027 元旦 off 0101\n")));
        ASSERT_TRUE(book.SetOvertimeNote({MakeDate(2026, 5, 9), "张经理", OvertimeChannel::WeChat, "旧"}));
    }
    std::string expected;
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        expected = Contents(book);
    }
    // One change for each setter and clearer, on dates that already hold an entry and on new ones.
    const std::pair<const char*, std::function<bool(CalendarBook&)>> changes[] = {
        {"replace a note",
         [](CalendarBook& b) {
             return b.SetOvertimeNote({MakeDate(2026, 5, 9), "李主管", OvertimeChannel::Email, "新"});
         }},
        {"add a note",
         [](CalendarBook& b) {
             return b.SetOvertimeNote({MakeDate(2026, 5, 11), "李主管", OvertimeChannel::Spoken, "新"});
         }},
        {"clear a note by a blank one",
         [](CalendarBook& b) {
             return b.SetOvertimeNote({MakeDate(2026, 5, 9), " ", OvertimeChannel::Spoken, ""});
         }},
        {"clear a note", [](CalendarBook& b) { return b.ClearOvertimeNote(MakeDate(2026, 5, 9)); }},
        {"replace a mark",
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 6), LeaveKind::Sick, 30, "新"});
         }},
        {"add a mark",
         [](CalendarBook& b) {
             return b.SetLeave({MakeDate(2026, 5, 7), LeaveKind::Annual, 0, ""});
         }},
        {"clear a mark", [](CalendarBook& b) { return b.ClearLeave(MakeDate(2026, 5, 6)); }},
        {"mark a date", [](CalendarBook& b) { return b.SetHandKind(MakeDate(2026, 5, 10), DayKind::Workday); }},
        {"clear a date", [](CalendarBook& b) { return b.ClearHandKind(MakeDate(2026, 5, 9)); }},
        {"import", [](CalendarBook& b) { return b.ImportArrangement(Parsed("2027 元旦 off 0101-0102\n")); }},
    };
    for (const auto& [what, change] : changes) {
        // A structured binding cannot be captured directly before C++20, so change is copied in by
        // an init-capture.
        const std::string report = OnAFullDisk([&, change = change] {
            CalendarBook book;
            // Open must still work with the limit at 0, since the file already exists and only has
            // to be read.
            if (!book.Open()) return "no open " + std::to_string(book.lastError());
            const bool done = change(book);
            std::string text = done ? std::string("done") : "failed " + std::to_string(book.lastError());
            // Whatever failed, the book still holds what the file holds, and
            // a later change that can be written does not make it come true.
            text += "\n" + Contents(book);
            return text;
        });
        // Each change must fail with kDiskFull in the child and leave that book's contents as they
        // were. A reopened book in the parent must show the same.
        EXPECT_EQ(report, "failed " + std::to_string(err::kDiskFull) + "\n" + expected) << what;
        CalendarBook book;
        ASSERT_TRUE(book.Open()) << what;
        EXPECT_EQ(Contents(book), expected) << what;
    }
}

// A year whose stored text does not read (damaged, or what an earlier
// version wrote for a name it could not keep) is said and left out; the
// other years stay, and importing the year again mends it.
TEST_F(CalendarBookTest, AStoredYearThatDoesNotReadIsSaidAndTheOthersStay) {
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // The import writes the years 2027, 2028 and 2029, and then the leave is added.
        ASSERT_TRUE(book.ImportArrangement(Parsed("2027 元旦 off 0101\n2028 元旦 off 0101\n2029 元旦 off 0101\n")));
        ASSERT_TRUE(book.SetLeave({MakeDate(2027, 3, 1), LeaveKind::Annual, 0, ""}));
    }
    const char* const damages[] = {
        "2028 x off 9999\n", // nonsense from another program
        "2028  off 0101\n",  // a name that was dropped on the way into the file
        "0 ab off 0101\n",   // a year the text cannot hold
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        {
            RecordStore store;
            ASSERT_TRUE(store.Open(path(), kCalendarBookAlias, AccessPassword()));
            // The 2028 year is the second record, so overwriting record 2 damages that year alone.
            ASSERT_TRUE(store.GoTo(2));
            // A value list sized for every field, with only Content given the damaged text.
            FieldValues values(calendarbook::field::Count);
            values[calendarbook::field::Content] = FieldValue::OfText(damage);
            ASSERT_TRUE(store.Modify(values));
        }
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // 2028 is left out and reported in unreadableYears. The other two years and the leave mark
        // still load.
        EXPECT_EQ(ArrangementText(book.imported()), "2027 元旦 off 0101\n2029 元旦 off 0101\n");
        EXPECT_EQ(book.unreadableYears(), std::vector<int>{2028});
        EXPECT_EQ(book.leaveMarks().size(), 1u);
        const WorkingCalendar calendar = book.MakeCalendar();
        EXPECT_TRUE(calendar.HasArrangement(2027));
        EXPECT_FALSE(calendar.HasArrangement(2028));
        EXPECT_TRUE(calendar.HasArrangement(2029));
    }
    {
        // A change of another year keeps them as they are.
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // Importing 2030 neither repairs nor drops the unreadable 2028.
        ASSERT_TRUE(book.ImportArrangement(Parsed("2030 元旦 off 0101\n")));
        EXPECT_EQ(book.unreadableYears(), std::vector<int>{2028});
        EXPECT_EQ(book.imported().Years(), (std::vector<int>{2027, 2029, 2030}));
    }
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // Importing 2028 again replaces the damaged record, and the year reads once more.
        ASSERT_TRUE(book.ImportArrangement(Parsed("2028 元旦 off 0101-0102\n")));
        EXPECT_TRUE(book.unreadableYears().empty());
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_TRUE(book.unreadableYears().empty());
    EXPECT_EQ(book.imported().Years(), (std::vector<int>{2027, 2028, 2029, 2030}));
    // The new 2028 has days off only on 0101-0102, so Monday 3 January is a Workday.
    EXPECT_EQ(book.MakeCalendar().KindOf(MakeDate(2028, 1, 3)), DayKind::Workday);
}

// An arrangement made in the program rather than read passes the same check
// before the book writes anything: a name the file cannot hold would leave
// a year that never reads again, and the other years with it.
TEST_F(CalendarBookTest, AnArrangementThatWouldNotReadBackIsRefusedBeforeAnythingIsWritten) {
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.ImportArrangement(Parsed("source a\n2027 元旦 off 0101\n")));
    }
    std::string expected;
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        expected = Contents(book);
    }
    const auto bytes = fs::file_size(path());
    struct Case {
        const char* what;
        Date date;
        std::string name;
    };
    // Each case pairs a good 2029 day off with one entry the text form cannot hold. The good day
    // shows that the whole import is refused, not just the bad year.
    const Case cases[] = {
        {"a name that is no UTF-8", MakeDate(2028, 1, 1), "\xff"},
        {"a name with a newline and a line after it", MakeDate(2028, 1, 1), "元旦\n2026 假 off 0101-1231"},
        {"a name with a space", MakeDate(2028, 1, 1), "元 旦"},
        {"an empty name", MakeDate(2028, 1, 1), ""},
        {"year 0000 with a name of two bytes", MakeDate(0, 1, 1), "ab"},
        {"a year past the texts' four digits", MakeDate(12028, 1, 1), "元旦"},
    };
    for (const Case& c : cases) {
        Arrangement bad;
        bad.AddDayOff(MakeDate(2029, 1, 1), "元旦");
        bad.AddDayOff(c.date, c.name);
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        // Each refusal reports kKindMismatch. The book keeps its contents and its imported 2027.
        EXPECT_FALSE(book.ImportArrangement(bad)) << c.what;
        EXPECT_EQ(book.lastError(), err::kKindMismatch) << c.what;
        EXPECT_EQ(Contents(book), expected) << c.what;
        EXPECT_TRUE(book.MakeCalendar().HasArrangement(2027)) << c.what;
    }
    // The file size is the same after all six refusals, so nothing was written.
    EXPECT_EQ(fs::file_size(path()), bytes);
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(Contents(book), expected);
}

// The file's name becomes the source of an import: whatever it holds, it is
// kept as data and never read as a line of the arrangement.
TEST_F(CalendarBookTest, TheSourceIsKeptAsDataWhateverItHolds) {
    // The source starts with a space, holds a newline followed by something shaped like an
    // arrangement line, and ends with '#' and backslashes.
    const std::string source = " 假期.json\n2026 假 off 0101-1231\n# \\x0a \\ ";
    Arrangement arrangement = Parsed("2027 元旦 off 0101\n");
    arrangement.source = source;
    {
        CalendarBook book;
        ASSERT_TRUE(book.Open());
        ASSERT_TRUE(book.ImportArrangement(arrangement));
        // The source comes back byte for byte, and 2027 stays the only imported year.
        EXPECT_EQ(book.imported().source, source);
        EXPECT_EQ(book.imported().Years(), std::vector<int>{2027});
    }
    CalendarBook book;
    ASSERT_TRUE(book.Open());
    EXPECT_EQ(book.imported().source, source);
    EXPECT_EQ(book.imported().Years(), std::vector<int>{2027});
    // Tuesday 3 March 2026 is still a Workday. The "2026 假 off 0101-1231" inside the source made
    // no days off.
    EXPECT_EQ(book.MakeCalendar().KindOf(MakeDate(2026, 3, 3)), DayKind::Workday); // a Tuesday, as packaged
    RecordStore store;
    ASSERT_TRUE(store.Open(path(), kCalendarBookAlias, AccessPassword()));
    // One record for the single imported year: the source added no year of its own.
    EXPECT_EQ(store.RecordCount(), 1);
}

} // namespace
} // namespace qs::calendar
