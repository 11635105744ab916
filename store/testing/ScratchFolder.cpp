/*
 * mkdtemp fills in the XXXXXX in place with a unique name and creates the folder; the destructor
 * removes it recursively and ignores any error.
 */
#include "store/testing/ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace qs::testing {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace qs::testing
