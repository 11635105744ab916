#pragma once
// Where the program keeps its records when no folder is given. A program
// folder (tools/run.sh) holds the two executables and the records side by
// side. An installation in the system layout (the command line in bin/, the
// windows in libexec/qingsong-worklog/, as the Debian package lays them
// out) keeps the records in the user's data folder instead,
// $XDG_DATA_HOME/qingsong-worklog: the folder tools/run.sh installs into by
// default, so both ways of installing find the same records.
#include <filesystem>
#include <string>

namespace qs {

// The file names of the two executables.
extern const char* const kCommandExecutable; // qingsong
extern const char* const kWindowsExecutable; // qingsong-windows

// The windows' executable that the command line `command` becomes: beside
// it in a program folder, at its place in the system layout otherwise.
std::filesystem::path WindowsExecutableFor(const std::filesystem::path& command);

// Whether `executable`, one of the two, lies in the system layout: the other
// one is not beside it but at its place in that layout. A program folder
// never has that shape, whatever its name or owner.
bool InSystemLayout(const std::filesystem::path& executable);

// The records' folder of a system installation: $QINGSONG_HOME when set,
// else qingsong-worklog in $XDG_DATA_HOME (when absolute, as the XDG rules
// say) or in ~/.local/share.
std::filesystem::path UserRecordFolder();

// The records' folder when none was given: the running executable's folder,
// or UserRecordFolder() in the system layout. Worked out once per process.
std::string DefaultProgramDirectory();

// Makes ProgramDirectory() at the first start when it is missing, with the
// folders above it, each this user's alone (0700). True when it is a folder
// now; otherwise errno says why.
bool MakeProgramDirectory();

} // namespace qs
