#pragma once
// The words of a command line read against the options it knows, without
// Qt. An option is written `--name`, `--name value` or `--name=value`, or
// with one dash (`-h`); it may stand before or after the other words, and
// `--` makes every word after it a plain word. An option with a value takes
// the word after it whatever that word is; one given twice keeps both
// values. A lone `-` is a plain word.
#include <string>
#include <string_view>
#include <vector>

namespace qs::cli {

class Arguments {
public:
    // An option: its names (`{"h", "help"}`), and the name of its value,
    // empty for one that stands alone.
    struct Known {
        std::vector<std::string> names;
        std::string value;
    };

    void addOption(Known option);

    // Reads `arguments`, the program's name first. False when one of them
    // is an option it does not know (unknownOptionNames), an option's value
    // is missing, or a value is given to an option that takes none; the
    // words read before and after are kept all the same.
    bool parse(const std::vector<std::string>& arguments);

    // Whether the option of that name (any of its names) was given.
    bool isSet(std::string_view name) const;
    // Its last value, and all of them in the order given; empty without one.
    std::string value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;

    // The plain words, in order.
    const std::vector<std::string>& positionalArguments() const { return words_; }
    // The options found, by the name each was written with, in order.
    const std::vector<std::string>& optionNames() const { return found_; }
    const std::vector<std::string>& unknownOptionNames() const { return unknown_; }

private:
    // The option of that name; -1 when none is.
    int optionOf(std::string_view name) const;
    // Takes the option `argument` names (`name` without its dashes and value);
    // false on a failure of the parse.
    bool take(std::string_view name, const std::string& argument, std::size_t& next,
              const std::vector<std::string>& arguments);

    std::vector<Known> options_;
    std::vector<std::vector<std::string>> values_;
    std::vector<bool> set_;
    std::vector<std::string> words_, found_, unknown_;
};

} // namespace qs::cli
