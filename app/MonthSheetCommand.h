#pragma once
// A command given to the windows' executable: `qingsong` hands it every
// command but punch and status (and those too while the windows hold the
// folder), with the arguments it was given. It runs as the command line, with the month
// sheet drawn here as 工时统计 draws it, on the offscreen platform: no
// display is needed, and none is touched.
namespace qs {

int RunCommandLine(int argc, char* argv[]);

} // namespace qs
