// hours.ini as a person may have edited it, read by the one reader the
// windows and the command line share, and the text a saving writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "reports/core/HoursIni.h"
#include "store/testing/ScratchFolder.h"

namespace qs::reports {
namespace {

// Settings with only the break and the standard day set, and the rest as HoursSettings{} gives
// them.
HoursSettings withHours(int breakMinutes, int standardMinutes) {
    HoursSettings settings;
    settings.hours = {breakMinutes, standardMinutes};
    return settings;
}

// Across these cases, a left-out break reads as 0 and a left-out standard day as 480. Keys are
// matched with case, only inside their own section. Spaces, quotes, a trailing ";" or "#" comment,
// CRLF, a byte-order mark and a leading "+" are all accepted.
TEST(HoursIni, ReadsHandEditedLines) {
    HoursSettings everything;
    everything.hours = {45, 500};
    everything.leave = {true, 10};
    everything.reminderMinute = 17 * 60 + 45;
    const struct {
        const char* what;
        std::string text;
        HoursSettings settings;
    } cases[] = {
        {"as the program writes it", "[hours]\nbreakMinutes=30\nstandardMinutes=450\n", withHours(30, 450)},
        {"every section",
         "[hours]\nbreakMinutes=45\nstandardMinutes=500\n\n[reminder]\nclockOutMinute=1065\n\n[leave]\n"
         "restDayWorkPaid=1\nannualLeaveDays=10\n",
         everything},
        {"no file text", "", {}},
        {"a quoted value", "[hours]\nstandardMinutes=\"420\"\n", withHours(0, 420)},
        {"spaces and quotes", "[hours]\n  breakMinutes =  \" 30 \"  \nstandardMinutes\t=\t420\n", withHours(30, 420)},
        {"a comment after the value", "[hours]\nstandardMinutes = 420 ; seven hours\n", withHours(0, 420)},
        {"a # comment after the value", "[hours]\nbreakMinutes=30# half an hour\n", withHours(30, 480)},
        {"a comment after a quoted value", "[hours]\nstandardMinutes=\"420\" ; seven hours\n", withHours(0, 420)},
        {"comment lines",
         "; the hours window's settings\n# edited by hand\n[hours]\n;breakMinutes=30\n  # standardMinutes=300\n"
         "standardMinutes=420\n",
         withHours(0, 420)},
        {"CRLF line ends", "[hours]\r\nbreakMinutes=30\r\nstandardMinutes=450\r\n", withHours(30, 450)},
        {"a byte-order mark", "\xEF\xBB\xBF[hours]\nstandardMinutes=420\n", withHours(0, 420)},
        {"a byte-order mark and CRLF", "\xEF\xBB\xBF[hours]\r\nbreakMinutes=15\r\n", withHours(15, 480)},
        {"no line end at the end", "[hours]\nbreakMinutes=30", withHours(30, 480)},
        {"a sign", "[hours]\nbreakMinutes=+30\n", withHours(30, 480)},
        {"spaces in the section", "[ hours ] ; the day\nbreakMinutes=30\n", withHours(30, 480)},
        {"unknown keys and sections",
         "colour=blue\nbreakMinutes=30\n[General]\nstandardMinutes=300\n[hours]\nbreakminutes=20\nstandard=300\n"
         "standardMinutes=420\nnote=a = b\n[other]\nbreakMinutes=45\n",
         withHours(0, 420)},
        {"the section whose key is last read",
         "[hours]\nbreakMinutes=30\n[leave]\nannualLeaveDays=7\n[hours]\n"
         "breakMinutes=45\n",
         [] {
             // Reopening [hours] lets its later key win, while the [leave] value read between the
             // two openings is kept.
             HoursSettings s = withHours(45, 480);
             s.leave.annualLeaveDays = 7;
             return s;
         }()},
        {"a key given twice", "[hours]\nbreakMinutes=30\nbreakMinutes=45\n", withHours(45, 480)},
        {"a bad value after a good one", "[hours]\nbreakMinutes=30\nbreakMinutes=thirty\n", {}},
        {"lines that are neither", "[hours]\n[leave\nbreakMinutes 30\n=45\nstandardMinutes=420\n", withHours(0, 420)},
        {"the edges of the ranges",
         "[hours]\nbreakMinutes=720\nstandardMinutes=1\n[reminder]\nclockOutMinute=0\n[leave]\nannualLeaveDays=365\n",
         [] {
             // Every value sits at an end of its accepted range, and each is kept.
             HoursSettings s = withHours(720, 1);
             s.reminderMinute = 0;
             s.leave.annualLeaveDays = 365;
             return s;
         }()},
    };
    // The message names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(ReadHoursIni(c.text), c.settings) << c.what;
}

// Anything but plain ASCII digits in range is rejected. That covers decimals, trailing text, hex,
// any minus, a lone or doubled sign, overflow, unbalanced quotes and digits from other scripts.
// One such value makes the whole read give the defaults.
TEST(HoursIni, ABadNumberGivesTheDefault) {
    for (const char* value : {"", "abc", "4.5", "420x", "4 20", "0x1a", "-5", "--5", "+-5", "+", "-", "100000",
                              "99999999999999999999", "\"420", "\"420\" and more", "\"\"", "٤٢٠", "４２０"}) {
        EXPECT_EQ(ReadHoursIni("[hours]\nbreakMinutes=" + std::string(value) + "\nstandardMinutes=" + value +
                               "\n[reminder]\nclockOutMinute=" + value + "\n[leave]\nrestDayWorkPaid=" + value +
                               "\nannualLeaveDays=" + value + "\n"),
                  HoursSettings{})
            << value;
    }
    // Out of each value's range.
    EXPECT_EQ(ReadHoursIni("[hours]\nbreakMinutes=721\nstandardMinutes=0\n[reminder]\nclockOutMinute=1440\n"
                           "[leave]\nrestDayWorkPaid=2\nannualLeaveDays=366\n"),
              HoursSettings{});
    // A single value past its range is enough: breakMinutes=30 elsewhere would be lost too, as the
    // bad-value-after-a-good-one case shows.
    EXPECT_EQ(ReadHoursIni("[hours]\nstandardMinutes=1441\n"), HoursSettings{});
}

// What a saving writes is byte for byte the file the program always wrote,
// and reads back as the settings it was written from.
TEST(HoursIni, WhatASavingWritesReadsBackTheSame) {
    HoursSettings everything;
    everything.hours = {45, 500};
    everything.leave = {true, 10};
    everything.reminderMinute = 17 * 60 + 45;
    // Only the sections that differ from the defaults appear, each followed by a blank line before
    // the next.
    EXPECT_EQ(HoursIniText(withHours(30, 450)), "[hours]\nbreakMinutes=30\nstandardMinutes=450\n");
    EXPECT_EQ(HoursIniText(everything),
              "[hours]\nbreakMinutes=45\nstandardMinutes=500\n\n[reminder]\nclockOutMinute=1065\n\n[leave]\n"
              "restDayWorkPaid=1\nannualLeaveDays=10\n");
    HoursSettings leaveOnly;
    leaveOnly.leave = {false, 0};
    HoursSettings edges = withHours(720, 1);
    edges.reminderMinute = 0;
    edges.leave = {true, 365};
    // Each text must read back as the settings it came from. The failure message prints that text.
    for (const HoursSettings& settings : {HoursSettings{}, withHours(30, 450), everything, leaveOnly, edges})
        EXPECT_EQ(ReadHoursIni(HoursIniText(settings)), settings) << HoursIniText(settings);
}

TEST(HoursIni, NoFileOrAFolderGivesTheDefaults) {
    qs::testing::ScratchFolder folder;
    const std::filesystem::path path = std::filesystem::path(folder.folder()) / "hours.ini";
    // No file at the path yet.
    EXPECT_EQ(LoadHoursIni(path.string()), HoursSettings{});
    // A folder sitting in the file's place must also give the defaults.
    std::filesystem::create_directory(path);
    EXPECT_EQ(LoadHoursIni(path.string()), HoursSettings{});
    // The folder goes first so a file can take its place.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "[hours]\r\nstandardMinutes = 420 ; seven hours\r\n";
    EXPECT_EQ(LoadHoursIni(path.string()), withHours(0, 420));
}

// Whatever lies in the settings' place, reading it ends: a pipe with no
// writer, and a file far larger than settings can be, give the defaults.
TEST(HoursIni, APipeOrAHugeFileInItsPlaceGivesTheDefaults) {
    qs::testing::ScratchFolder folder;
    const std::filesystem::path path = std::filesystem::path(folder.folder()) / "hours.ini";
    // A FIFO with no writer would block a plain open for reading. The read passing this check
    // shows that loading returns anyway.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(LoadHoursIni(path.string()), HoursSettings{});
    std::filesystem::remove(path);
    {
        std::ofstream out(path, std::ios::binary);
        out << "[hours]\nstandardMinutes=420\n";
        // About 200 KB in all. The valid line at the top is still ignored, so a file past the size
        // limit is dropped whole rather than read in part.
        for (int i = 0; i < 20000; ++i) out << "; padding\n";
    }
    EXPECT_EQ(LoadHoursIni(path.string()), HoursSettings{});
}

// Until the break or the standard day is given, 工时统计 asks for them: a
// readable value of either in [hours] counts, nothing else does; a saving of
// the other settings leaves [hours] out.
TEST(HoursIni, TheBreakAndStandardDayCountAsGivenOnlyWhenTheFileGivesThem) {
    const struct {
        const char* text;
        bool given;
    } cases[] = {
        {"", false},
        {"[hours]\nbreakMinutes=30\n", true},
        {"[hours]\nstandardMinutes = 420 ; seven hours\n", true},
        {"[hours]\nbreakMinutes=0\n", true},
        {"[hours]\nbreakMinutes=thirty\nstandardMinutes=\n", false},
        {"[reminder]\nclockOutMinute=1050\n[leave]\nannualLeaveDays=7\n", false},
        {"[leave]\nbreakMinutes=30\n", false},
    };
    // A break of 0 counts as given, but values that fail to read do not, and neither do hours keys
    // under another section.
    for (const auto& c : cases) EXPECT_EQ(HoursRuleGiven(c.text), c.given) << c.text;

    HoursSettings settings;
    settings.reminderMinute = 1050;
    settings.leave.annualLeaveDays = 7;
    // Passing false leaves [hours] out. Reading the text back still gives the settings, since
    // their break and standard day are the defaults.
    const std::string others = HoursIniText(settings, false);
    EXPECT_FALSE(HoursRuleGiven(others)) << others;
    EXPECT_EQ(ReadHoursIni(others), settings);
    // By default [hours] is written even when it holds the defaults, and that counts as given.
    EXPECT_TRUE(HoursRuleGiven(HoursIniText(settings)));

    qs::testing::ScratchFolder folder;
    const std::string path = (std::filesystem::path(folder.folder()) / "hours.ini").string();
    // A missing file gives no rule.
    EXPECT_FALSE(HoursRuleInFile(path));
    std::ofstream(path) << HoursIniText(settings);
    EXPECT_TRUE(HoursRuleInFile(path));
}

} // namespace
} // namespace qs::reports
