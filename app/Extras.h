#pragma once
// What the windows' executable loads when first needed, from its module
// beside it (qingsong-extras.so): the windows that draw, print and export
// (editor/ExtraWindows.h), and the command line, which writes those formats
// too: the commands `qingsong` hands over (all but punch and status), and a
// command handed over to running windows. None of their libraries (charts, printing, xlsx,
// iCalendar, CSV, zip, QR codes) is loaded at the start.
#include <QString>
#include <string>
#include <vector>

#include "calendar/core/ArrangementIcs.h"
#include "cli/CommandLine.h"
#include "editor/ExtraWindows.h"

namespace qs {

struct Extras {
    const ExtraWindows* windows;
    int (*runCommandLine)(int argc, char* argv[]);
    cli::Reply (*runHandedOver)(const std::vector<std::string>& arguments, const cli::Windows& windows);
    // The reader of holiday calendars in iCalendar files, imported in 节假日.
    calendar::ArrangementIcsReader readArrangementIcs;
};

// The table given by SetLinkedExtras, or else the module's, loaded once;
// nullptr with the reason in `error` when the module cannot be loaded.
const Extras* LoadExtras(QString& error);

// The module's iCalendar reader, the source of calendar::ParseArrangementIcs
// in the windows' executable: nullptr with the reason in `error` when the
// module cannot be loaded.
calendar::ArrangementIcsReader ArrangementIcsReaderOfExtras(std::string& error);

// A program with all of it linked in gives its own table (app/ExtrasLinked.cpp).
void SetLinkedExtras(const Extras* extras);

// The module's table, made of the code itself (app/ExtrasTable.cpp).
const Extras& ExtrasTable();

// The server of commands handed to the windows (app/CommandServer.h), from
// its own module beside the executable (qingsong-commands.so), loaded as
// the main window opens; nullptr with the reason in `error` when it cannot
// be loaded.
class CommandServer;
class MainWindow;
using ServeCommandsFunction = CommandServer* (*)(MainWindow* window);
ServeCommandsFunction LoadCommandServer(QString& error);

} // namespace qs

// The one symbol each module gives, by these names.
extern "C" const qs::Extras* qs_extras_table();
extern "C" qs::CommandServer* qs_serve_commands(qs::MainWindow* window);
