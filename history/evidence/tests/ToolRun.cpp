#include "history/evidence/tests/ToolRun.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "crypto/Sha256.h"

namespace qs::evidence::testing {

ToolRun RunTool(const std::string& command, const std::string& folder) {
    const std::string line = (folder.empty() ? "" : "cd " + Quoted(folder) + " && ") + "(" + command + ") 2>&1";
    ToolRun run;
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return run;
    char block[4096];
    while (const std::size_t got = std::fread(block, 1, sizeof block, pipe)) run.output.append(block, got);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string HexDigest(const std::string& bytes) {
    Sha256 sha;
    sha.add(bytes);
    return sha.hexDigest();
}

std::string RequestDigest(const std::string& queryText) {
    // "    0000 - 58 91 b5 b5 22 d5 df 08-6d 0f f0 b1 10 fb d9 d2   X..."
    std::string dumped;
    for (std::size_t at = queryText.find(" - "); at != std::string::npos; at = queryText.find(" - ", at + 1))
        for (const char c : queryText.substr(at + 3, 48))
            if (std::isxdigit(static_cast<unsigned char>(c))) dumped += c;
    return dumped;
}

} // namespace qs::evidence::testing
