// Where the records live when no folder is given: a program folder keeps
// them beside its executables, the system layout in the user's data folder;
// that folder is made this user's alone at the first start.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/ProgramLocation.h"
#include "store/RecordFiles.h"
#include "store/testing/ScratchFolder.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// Makes the file at path, with any folders above it, so each case can lay out an executable tree
// below the scratch folder. The file holds a one-line shell script.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
}

// Sets or removes an environment variable for the life of the object.
class Variable {
public:
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied at once, because the pointer getenv returns may not survive the
        // setenv or unsetenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null optional removes the variable, while an empty string sets it to empty; the
        // data-folder cases need the two kept apart.
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // Puts back whatever was there at construction, or removes the variable if it was absent.
    ~Variable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Kept as the pointer given, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramLocation, OnlyTheSystemLayoutKeepsTheRecordsElsewhere) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // below the scratch folder
        std::string executable;
        bool system;
    };
    // The system layout needs bin/qingsong together with libexec/qingsong-worklog/qingsong-windows
    // beside its parent folder. Either file alone counts as a program folder, and so does another
    // command name. A command with qingsong-windows beside it is a program folder even when the
    // libexec pair is present too, as in the p/ case.
    const std::vector<Case> cases = {
        {"a program folder", {"f/qingsong", "f/qingsong-windows"}, "f/qingsong", false},
        {"a program folder's windows", {"f/qingsong", "f/qingsong-windows"}, "f/qingsong-windows", false},
        {"a copy of the command alone", {"f/qingsong"}, "f/qingsong", false},
        {"the command in bin/",
         {"usr/bin/qingsong", "usr/libexec/qingsong-worklog/qingsong-windows"},
         "usr/bin/qingsong",
         true},
        {"the windows in libexec/",
         {"usr/bin/qingsong", "usr/libexec/qingsong-worklog/qingsong-windows"},
         "usr/libexec/qingsong-worklog/qingsong-windows",
         true},
        {"bin/ without the windows", {"usr/bin/qingsong"}, "usr/bin/qingsong", false},
        {"libexec/ without the command",
         {"usr/libexec/qingsong-worklog/qingsong-windows"},
         "usr/libexec/qingsong-worklog/qingsong-windows",
         false},
        {"a program folder that has both and a folder named bin/",
         {"p/bin/qingsong", "p/bin/qingsong-windows", "p/libexec/qingsong-worklog/qingsong-windows"},
         "p/bin/qingsong",
         false},
        {"another program's name",
         {"usr/bin/other", "usr/libexec/qingsong-worklog/qingsong-windows"},
         "usr/bin/other",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh scratch folder, so files left by one case never make another look
        // like a system layout.
        testing::ScratchFolder scratch;
        for (const std::string& file : c.files) touch(scratch.path(file));
        EXPECT_EQ(InSystemLayout(scratch.path(c.executable)), c.system);
    }
}

TEST(ProgramLocation, TheCommandFindsTheWindowsInEitherLayout) {
    testing::ScratchFolder scratch;
    touch(scratch.path("f/qingsong"));
    touch(scratch.path("f/qingsong-windows"));
    touch(scratch.path("usr/bin/qingsong"));
    touch(scratch.path("usr/libexec/qingsong-worklog/qingsong-windows"));
    // In a program folder, the windows executable sits beside the command. From a bin/ command, it
    // is found in the sibling libexec/qingsong-worklog folder.
    EXPECT_EQ(WindowsExecutableFor(scratch.path("f/qingsong")), fs::path(scratch.path("f/qingsong-windows")));
    EXPECT_EQ(WindowsExecutableFor(scratch.path("usr/bin/qingsong")),
              fs::path(scratch.path("usr/libexec/qingsong-worklog/qingsong-windows")));
}

TEST(ProgramLocation, TheUsersDataFolderFollowsTheEnvironment) {
    struct Case {
        const char* what;
        std::optional<std::string> qingsongHome, dataHome, home;
        std::string folder;
    };
    // The order of choice: a non-empty QINGSONG_HOME is the folder itself; otherwise an absolute
    // XDG_DATA_HOME gets qingsong-worklog appended; otherwise HOME/.local/share/qingsong-worklog
    // is used. For example, XDG_DATA_HOME=/data gives /data/qingsong-worklog.
    const std::vector<Case> cases = {
        {"the default", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/qingsong-worklog"},
        {"XDG_DATA_HOME", std::nullopt, "/data", "/home/u", "/data/qingsong-worklog"},
        {"an empty XDG_DATA_HOME", std::nullopt, "", "/home/u", "/home/u/.local/share/qingsong-worklog"},
        {"a relative XDG_DATA_HOME is ignored", std::nullopt, "data", "/home/u",
         "/home/u/.local/share/qingsong-worklog"},
        {"QINGSONG_HOME chooses another", "/records", "/data", "/home/u", "/records"},
        {"an empty QINGSONG_HOME does not", "", "/data", "/home/u", "/data/qingsong-worklog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three overrides last one iteration and are undone in reverse order at its end, so
        // the test's own environment comes back afterwards.
        Variable qingsongHome("QINGSONG_HOME", c.qingsongHome);
        Variable dataHome("XDG_DATA_HOME", c.dataHome);
        Variable home("HOME", c.home);
        EXPECT_EQ(UserRecordFolder(), fs::path(c.folder));
    }
}

TEST(ProgramLocation, TheFirstStartMakesTheFolderAndItsParentsPrivate) {
    testing::ScratchFolder scratch;
    const fs::path folder = scratch.path("data/share/qingsong-worklog");
    SetProgramDirectory(folder.string());
    ::umask(022);
    // A umask of 022 would leave new folders at 0755, so the 0700 checked below shows the modes
    // are set outright rather than left to the umask.
    EXPECT_TRUE(MakeProgramDirectory());
    // The folder and both of the parents it had to make must be 0700; the scratch folder above
    // them is not checked.
    for (const fs::path& made : {folder, folder.parent_path(), folder.parent_path().parent_path()}) {
        struct stat info;
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
    }
    // A folder that is there is used as it is; a link to nothing is never
    // followed to make one.
    EXPECT_TRUE(MakeProgramDirectory());
    fs::remove(folder);
    // The folder is replaced by a link to a path that does not exist. Making the folder through
    // that link must fail and must not create the target.
    fs::create_symlink(scratch.path("missing"), folder);
    EXPECT_FALSE(MakeProgramDirectory());
    EXPECT_FALSE(fs::exists(scratch.path("missing")));
    // Clears the setting so that later tests fall back to the default location.
    SetProgramDirectory({});
}

} // namespace
} // namespace qs
