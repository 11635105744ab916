#pragma once
// A new, empty folder under the system's temporary folder for one test,
// removed with everything in it when the test ends.
#include <filesystem>
#include <string>

namespace qs::testing {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& fileName) const { return (folder_ / fileName).string(); }
    std::string folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

} // namespace qs::testing
