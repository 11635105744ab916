#pragma once
// TemporaryProgramDirectory: while it lives, the program directory (where the
// record files are looked for) is a fresh empty folder, removed with all its
// contents at the end; the previous program directory comes back.
//
//   TemporaryProgramDirectory dir;
//   CreateRecordFile(store, WorkLogFilePath(), ...);   // inside dir.path()
#include <QTemporaryDir>
#include <string>

namespace qs::ui::testing {

class TemporaryProgramDirectory {
public:
    TemporaryProgramDirectory();
    ~TemporaryProgramDirectory();
    TemporaryProgramDirectory(const TemporaryProgramDirectory&) = delete;
    TemporaryProgramDirectory& operator=(const TemporaryProgramDirectory&) = delete;

    std::string path() const;
    // The full path of `fileName` inside the folder.
    std::string filePath(const std::string& fileName) const;

private:
    QTemporaryDir folder_;
    std::string previous_;
};

} // namespace qs::ui::testing
