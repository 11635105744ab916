#pragma once
// Installing the record files on the first start, or when one has gone
// missing: ask, create the file with its fields and access password, let the
// user set the login account (or write the initial one), and report.
//
// The installation's message boxes have an owner only once the work-log
// question has been asked in this run: then it is the splash window.
class QWidget;

namespace qs {

// Create one record file with its fields and access password, whole or not
// at all; the user file holds the initial account "rowan" / "rowan" from the
// start. False when the file exists already or cannot be made; the store's
// last error says why.
bool CreateWorkLogFile();
bool CreateUserFile();

// The initial account "rowan" / "rowan" in the user file, which must be the
// current file. True when both fields were written.
bool WriteDefaultAccount();

enum class InstallResult {
    Ended,     // the user refused: the program has been told to end
    Installed, // the file is there and usable
    Failed,    // the failure message has been shown
};

// The work-log file is missing. Its question is owned by `splash`.
InstallResult InstallWorkLogFile(QWidget* splash);

// The work-log file is there and the user file is missing. On success the
// login account is set (in the account window, or the initial one) and the
// user file is closed again.
InstallResult InstallUserFile(QWidget* messageOwner);

} // namespace qs
