#pragma once
// Where the shared record store's cursor stands with respect to the user
// file. The login and account windows open the user file on the store that
// every window shares; before they read or write they make sure it is the
// user file they are on, and not a file some other window left current.
#include <string>

namespace qs {

class RecordStore;

// Whether `path` names the user file of the program directory.
bool IsUserFilePath(const std::string& path);

// Whether the user file is the store's current file.
bool IsUserFileCurrent(const RecordStore& store);

} // namespace qs
