#pragma once
// Runs another program for a test and takes what it printed; and the few
// small helpers the tests that read their files with it share.
#include <memory>
#include <string>

namespace qs::testing {
class ScratchFolder;
} // namespace qs::testing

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

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string HexDigest(const std::string& bytes);

// The digest a request stamps, from what `openssl ts -query -text` prints
// of it (its message data's dump), as hexadecimal digits.
std::string RequestDigest(const std::string& queryText);

// The openssl tool, or empty when it is not installed.
std::string OpenSslTool();

// A time-stamp service for tests: `openssl ts -reply` with an EC key and a
// time-stamping certificate (critical extended key use timeStamping) of its
// own, in a scratch folder of its own.
class TestTimeStampService {
public:
    TestTimeStampService(); // made() says whether the key and certificate could be made
    ~TestTimeStampService();
    TestTimeStampService(const TestTimeStampService&) = delete;
    TestTimeStampService& operator=(const TestTimeStampService&) = delete;

    bool made() const { return made_; }
    // Its reply (DER) to `request`; empty when openssl refused it.
    std::string stamp(const std::string& request) const;
    std::string certificatePath() const;
    // Its folder, and a file in it.
    std::string folder() const;
    std::string path(const std::string& name) const;

private:
    std::unique_ptr<qs::testing::ScratchFolder> folder_;
    bool made_ = false;
};
void PutFile(const std::string& path, const std::string& bytes);

} // namespace qs::evidence::testing
