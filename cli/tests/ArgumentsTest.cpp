// The reader of the command line's arguments: what it takes as options, as
// their values and as plain words, and what fails the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCommandLineParser>
#include <QStringList>

#include "cli/Arguments.h"

namespace qs::cli {
namespace {

// Builds a fresh parser for each case: help, also reachable as "h", and replace are flags because
// their value name is empty, while date and head each take a value.
Arguments reader() {
    Arguments arguments;
    arguments.addOption({{"h", "help"}, ""});
    arguments.addOption({{"date"}, "date"});
    arguments.addOption({{"replace"}, ""});
    arguments.addOption({{"head"}, "hash"});
    return arguments;
}

TEST(Arguments, OptionsValuesAndWordsInAnyOrder) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> words;
        std::string date;
        bool replace;
    };
    // The first word, "q", stands for the program's name and is never returned as a word, so the
    // first case leaves just "punch" and "in".
    const Case cases[] = {
        {{"q", "punch", "in", "--date", "2026-03-04"}, {"punch", "in"}, "2026-03-04", false},
        {{"q", "--date", "2026-03-04", "punch", "--replace", "in"}, {"punch", "in"}, "2026-03-04", true},
        {{"q", "punch", "--date=2026-03-04"}, {"punch"}, "2026-03-04", false},
        {{"q", "punch", "--date="}, {"punch"}, "", false},
        // A value is the word after its option, whatever it looks like.
        {{"q", "punch", "--date", "--replace"}, {"punch"}, "--replace", false},
        // After `--`, and a lone `-`, are plain words.
        {{"q", "-", "--", "--replace", "-h"}, {"-", "--replace", "-h"}, "", false},
    };
    for (const Case& c : cases) {
        // Two cases share "punch" and a length of 3, so this trace narrows the failing case down
        // without always naming it exactly.
        SCOPED_TRACE(c.given[1] + " … (" + std::to_string(c.given.size()) + ")");
        Arguments arguments = reader();
        ASSERT_TRUE(arguments.parse(c.given));
        EXPECT_EQ(arguments.positionalArguments(), c.words);
        EXPECT_EQ(arguments.value("date"), c.date);
        EXPECT_EQ(arguments.isSet("replace"), c.replace);
        // Help stays unset in every case, even the last one, where "-h" comes after "--" and is
        // read as a plain word.
        EXPECT_FALSE(arguments.isSet("help"));
    }
}

TEST(Arguments, AnOptionByAnyOfItsNamesAndEveryValueOfARepeatedOne) {
    Arguments arguments = reader();
    ASSERT_TRUE(arguments.parse({"q", "-h", "verify", "--head", "a1", "--head=b2"}));
    EXPECT_TRUE(arguments.isSet("help"));
    EXPECT_TRUE(arguments.isSet("h"));
    EXPECT_EQ(arguments.values("head"), (std::vector<std::string>{"a1", "b2"}));
    // When an option is repeated, value gives the last of its values: here "b2", while values
    // keeps both in the order they were given.
    EXPECT_EQ(arguments.value("head"), "b2");
    // optionNames lists each use in order, under the name it was written with: "-h" appears as
    // "h", not "help", and head appears twice.
    EXPECT_EQ(arguments.optionNames(), (std::vector<std::string>{"h", "head", "head"}));
    EXPECT_FALSE(arguments.isSet("date"));
    // An option that was never declared reads as an empty string, not as a failure.
    EXPECT_EQ(arguments.value("nothing"), "");
}

TEST(Arguments, UnknownOptionsMissingValuesAndValuesOfFlagsFail) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> unknown;
    };
    // The first two cases fail on unknown names, which are listed without their dashes and in the
    // order they appear; the last two fail with no unknown name, because --date ends the line
    // without a value and --replace is a flag that takes no "=yes".
    const Case cases[] = {
        {{"q", "--verbose", "status", "-x", "--replace"}, {"verbose", "x"}},
        {{"q", "--verbose=1"}, {"verbose"}},
        {{"q", "punch", "--date"}, {}},
        {{"q", "punch", "--replace=yes"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given[1]);
        Arguments arguments = reader();
        EXPECT_FALSE(arguments.parse(c.given));
        EXPECT_EQ(arguments.unknownOptionNames(), c.unknown);
    }
}

// The command line was read by the toolkit's parser (long options after one
// dash too, options anywhere) before: the words, options and failures are
// the same as it found.
TEST(Arguments, ReadsAsTheToolkitsParserRead) {
    // These lines test the edges where two readers could disagree: a long option after one dash,
    // empty names such as "--=" and "-=", three dashes, and "--" repeated.
    const std::vector<std::vector<std::string>> cases = {
        {"q", "punch", "in", "--date", "2026-03-04", "--replace"},
        {"q", "--date=x", "-h", "status", "-", "--", "--head", "-x"},
        {"q", "--head", "a", "--head", "b", "--head=c"},
        {"q", "--verbose", "--date", "--nope", "-q", "--replace=1"},
        {"q", "punch", "--date"},
        {"q", "-date", "2026-03-04", "--=", "-="},
        {"q", "---x", "--", "--"},
    };
    for (const std::vector<std::string>& given : cases) {
        QStringList list;
        for (const std::string& word : given) list << QString::fromStdString(word);
        SCOPED_TRACE(list.join(' ').toStdString());
        QCommandLineParser toolkit;
        // In this mode "-date" is read as the long option date, not as four single-letter options,
        // which matches how the reader treats it.
        toolkit.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        toolkit.addOptions({{{"h", "help"}, ""}, {"date", "", "date"}, {"replace", ""}, {"head", "", "hash"}});
        Arguments ours = reader();
        // The two parsers must agree on whether parsing succeeds, and also on the words, the
        // unknown names and every option's values, even when parsing fails.
        EXPECT_EQ(ours.parse(given), toolkit.parse(list));
        QStringList words, unknown;
        for (const std::string& word : ours.positionalArguments()) words << QString::fromStdString(word);
        for (const std::string& name : ours.unknownOptionNames()) unknown << QString::fromStdString(name);
        EXPECT_EQ(words, toolkit.positionalArguments());
        EXPECT_EQ(unknown, toolkit.unknownOptionNames());
        for (const char* name : {"help", "date", "replace", "head"}) {
            EXPECT_EQ(ours.isSet(name), toolkit.isSet(name)) << name;
            QStringList values;
            for (const std::string& value : ours.values(name)) values << QString::fromStdString(value);
            EXPECT_EQ(values, toolkit.values(name)) << name;
        }
    }
}

} // namespace
} // namespace qs::cli
