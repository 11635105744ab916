#include "cli/CommandLine.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace qs::cli {
namespace {

// The toolkit's own options, which the windows take, written with one dash
// or two: those followed by their value, those that stand alone, and those
// that carry it after "=".
const std::set<std::string, std::less<>> kToolkitOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
const std::set<std::string, std::less<>> kToolkitFlags = {"reverse", "widgetcount"};
const std::set<std::string, std::less<>> kToolkitOptionsWithEquals = {"style", "stylesheet", "qmljsdebugger"};

} // namespace

bool WantsCommandLine(int argc, char* argv[]) {
    // The windows are started only with the toolkit's options or none;
    // anything else (a command, an option of the command line, an unknown
    // option) is the command line's, which refuses what it does not know
    // before any window is made.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.size() < 2 || argument[0] != '-') return true;
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        const std::size_t equals = argument.find('=');
        if (equals != std::string_view::npos) {
            if (!kToolkitOptionsWithEquals.contains(argument.substr(0, equals))) return true;
        } else if (kToolkitOptionsWithValue.contains(argument) && i + 1 < argc) {
            ++i;
        } else if (!kToolkitFlags.contains(argument)) {
            return true;
        }
    }
    return false;
}

} // namespace qs::cli
