/*
 * Points the program directory at a fresh temporary folder for the object's lifetime. The previous
 * directory is saved before the switch and restored in the destructor. After that, the
 * QTemporaryDir member is destroyed and removes the folder.
 */
#include "ui/testing/TemporaryProgramDirectory.h"

#include "store/RecordFiles.h"

#include <gtest/gtest.h>

namespace qs::ui::testing {

TemporaryProgramDirectory::TemporaryProgramDirectory() : previous_(ProgramDirectory()) {
    // A folder that could not be made fails the test, but construction carries on and still sets
    // the directory.
    if (!folder_.isValid()) ADD_FAILURE() << "cannot make a temporary program directory";
    SetProgramDirectory(path());
}

TemporaryProgramDirectory::~TemporaryProgramDirectory() { SetProgramDirectory(previous_); }

std::string TemporaryProgramDirectory::path() const { return folder_.path().toStdString(); }

std::string TemporaryProgramDirectory::filePath(const std::string& fileName) const {
    return folder_.filePath(QString::fromStdString(fileName)).toStdString();
}

} // namespace qs::ui::testing
