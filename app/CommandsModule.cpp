// The entry of the module of the server of handed-over commands,
// qingsong-commands.so (app/Extras.cpp finds it by this name).
#include "app/CommandServer.h"
#include "app/Extras.h"

extern "C" qs::CommandServer* qs_serve_commands(qs::MainWindow* window) { return qs::ServeCommands(window); }
