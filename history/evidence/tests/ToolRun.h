#pragma once
// Runs another program for a test and takes what it printed.
#include <string>

namespace qs::evidence::testing {

struct ToolRun {
    int code = -1;      // the exit code; -1 when it did not end by itself
    std::string output; // standard output and standard error, together
};

// Runs `command` through the shell, in `folder` when one is given.
ToolRun RunTool(const std::string& command, const std::string& folder = {});

// A word for the shell, whatever it holds.
std::string Quoted(const std::string& word);

std::string FileBytes(const std::string& path);
void PutFile(const std::string& path, const std::string& bytes);

} // namespace qs::evidence::testing
