/*
 * Options are registered with addOption, then parse reads one argument vector and queries read the
 * result. values_ and set_ are indexed by an option's position in options_ and are sized only when
 * parse starts, so every addOption must come before parse. parse sorts each word into plain words,
 * the `--` switch or an option, and hands options to take, which may also consume the following
 * word as the value.
 */
#include "cli/Arguments.h"

#include <utility>

namespace qs::cli {

void Arguments::addOption(Known option) { options_.push_back(std::move(option)); }

// Linear search over every name of every option; if a name is registered twice, the first option
// holding it wins.
int Arguments::optionOf(std::string_view name) const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        for (const std::string& known : options_[i].names)
            if (known == name) return static_cast<int>(i);
    return -1;
}

bool Arguments::take(std::string_view name, const std::string& argument, std::size_t& next,
                     const std::vector<std::string>& arguments) {
    const int option = optionOf(name);
    if (option < 0) {
        // The failure is returned, but parse keeps reading the remaining words.
        unknown_.emplace_back(name);
        return false;
    }
    // Recorded as written (e.g. "h" rather than "help") before the value is checked, so an option
    // whose value then fails still shows as found and set.
    found_.emplace_back(name);
    set_[option] = true;
    const std::size_t equals = argument.find('=');
    // A standalone option fails only when written with "=", e.g. "--replace=x".
    if (options_[option].value.empty()) return equals == std::string::npos;
    if (equals != std::string::npos) {
        values_[option].push_back(argument.substr(equals + 1));
        return true;
    }
    // An option needing a value as the last word, e.g. a trailing "--date", fails but stays set
    // with no value.
    if (next >= arguments.size()) return false;
    // The next word is taken whatever it is, even "--x", and next advances so parse skips it.
    values_[option].push_back(arguments[next++]);
    return true;
}

bool Arguments::parse(const std::vector<std::string>& arguments) {
    // Every per-parse state is reset here, so a second parse starts fresh.
    values_.assign(options_.size(), {});
    set_.assign(options_.size(), false);
    words_.clear();
    found_.clear();
    unknown_.clear();
    bool parsed = true;
    bool wordsOnly = false;
    std::size_t next = 1; // past the program's name
    while (next < arguments.size()) {
        const std::string& argument = arguments[next++];
        const std::string_view view = argument;
        // Words shorter than two characters, such as "-", are plain words.
        if (wordsOnly || view.size() < 2 || view[0] != '-') {
            words_.push_back(argument);
        } else if (view == "--") {
            wordsOnly = true;
        } else {
            // One or two dashes are stripped, so "---x" looks up "-x"; the name ends at the first
            // '='.
            const std::string_view named = view.substr(view.starts_with("--") ? 2 : 1);
            if (!take(named.substr(0, named.find('=')), argument, next, arguments)) parsed = false;
        }
    }
    return parsed;
}

bool Arguments::isSet(std::string_view name) const {
    const int option = optionOf(name);
    // The bounds check covers calls made before parse, when set_ is still empty.
    return option >= 0 && static_cast<std::size_t>(option) < set_.size() && set_[option];
}

std::vector<std::string> Arguments::values(std::string_view name) const {
    const int option = optionOf(name);
    if (option < 0 || static_cast<std::size_t>(option) >= values_.size()) return {};
    return values_[option];
}

std::string Arguments::value(std::string_view name) const {
    const std::vector<std::string> given = values(name);
    return given.empty() ? std::string() : given.back();
}

} // namespace qs::cli
