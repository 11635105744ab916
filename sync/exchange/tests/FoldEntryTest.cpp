// The fold's reading of an entry against the entry decoded whole: the same
// entries refused, the same values where the fold looks, and the sync part
// read as a message only when it holds a message alone.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "history/core/Entry.h"
#include "store/Gbk.h"
#include "store/StoreErrors.h"
#include "store/Vocabulary.h"
#include "store/testing/ScratchFolder.h"
#include "sync/exchange/FoldEntry.h"
#include "sync/exchange/tests/ExchangeTesting.h"

namespace qs::sync {
namespace {

using history::Action;
using history::SourceKind;

// A head line of an entry of this number and action.
std::string Head(const char* action = "M", const char* source = "T") {
    // Only the action letter and the source letter vary; every other field of the head line is
    // fixed, so a test that needs a synced entry passes "N" and "Y" as the join tests below do,
    // and each test appends its JSON body after the newline.
    return std::string("qsh1 7 7 ") + action + " 42 " + source + " 0 " + std::string(history::kNoHash) + " - -\n";
}

void ExpectSameAsWhole(const std::string& bytes, const FoldEntry& light) {
    const std::optional<history::Entry> whole = history::DecodeEntry(bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(light.entry.number, whole->number);
    EXPECT_EQ(light.entry.action, whole->action);
    EXPECT_EQ(light.entry.identity, whole->identity);
    EXPECT_EQ(light.entry.moment, whole->moment);
    EXPECT_EQ(light.entry.source.kind, whole->source.kind);
    EXPECT_EQ(light.entry.source.machine, whole->source.machine);
    EXPECT_EQ(light.entry.source.restores, whole->source.restores);
    EXPECT_EQ(light.entry.before, whole->before);
    EXPECT_EQ(light.entry.after, whole->after);
    EXPECT_EQ(light.entry.uid, whole->uid);
}

TEST(FoldEntryTest, ReadsWhatTheWholeDecodingReads) {
    history::Entry typed;
    typed.number = 12;
    typed.change = 11;
    typed.action = Action::Modify;
    typed.identity = 5;
    typed.previousHash = std::string(history::kNoHash);
    typed.moment = "2026-12-13T09:05:03+08:00";
    typed.source = history::Source(SourceKind::Undone);
    typed.source.target = 3;
    typed.source.restores = 9;
    // The before note holds a quote, a backslash and a newline, so the fold must undo JSON escapes
    // exactly as the whole decoding does.
    typed.before = {{"下班时间", "18:00"}, {"备注", "引号\" 反斜杠\\ 换行\n"}};
    typed.after = {{"下班时间", "19:00"}, {"备注", ""}};
    typed.uid = "0123456789abcdef0123456789abcdef";

    // The synced entry starts as a copy of the typed one and changes only its action, source kind,
    // machine and sync part. This keeps every other field the same across the two passes of the
    // loop.
    history::Entry synced = typed;
    synced.action = Action::Add;
    synced.source = history::Source(SourceKind::Synced);
    synced.source.machine = "家里";
    // A sync part holding a message alone is the one shape the fold reads itself. That is why
    // `whole` stays false for both entries, and `message` is "00ff" only for this one.
    synced.source.sync = R"({"message":"00ff"})";

    for (const history::Entry& entry : {typed, synced}) {
        const std::string bytes = history::EncodeEntry(entry);
        const std::optional<FoldEntry> light = ReadFoldEntry(bytes);
        ASSERT_TRUE(light) << bytes;
        ExpectSameAsWhole(bytes, *light);
        EXPECT_FALSE(light->whole);
        EXPECT_EQ(light->message,
                  entry.source.kind == SourceKind::Synced ? std::optional<std::string>("00ff") : std::nullopt);
    }
}

TEST(FoldEntryTest, KeepsOnlyPairsOfTextsAndTheLastOfAKeyGivenTwice) {
    // The first "at" is overridden by the second. Of the after list, only ["a","1"] and ["j","4"]
    // are pairs of two texts: a one-element pair, a number, a nested array, a triple, a bare text
    // and an object are all dropped. The odd restores, before and uid values only need to read the
    // way the whole decoding reads them.
    const std::string bytes =
        Head() +
        R"({"at": "a", "at": "2026-12-13T09:05:03+08:00", "source": {"kind": "录入", "restores": 1.5},)"
        R"( "after": [["a", "1"], ["b"], ["c", 2], [["d"], "e"], ["f", "3", "x"], "g", {"h": "i"}, ["j", "4"]],)"
        R"( "before": {"a": "1"}, "uid": 7, "record": 3})";
    const std::optional<FoldEntry> light = ReadFoldEntry(bytes);
    ASSERT_TRUE(light);
    ExpectSameAsWhole(bytes, *light);
    EXPECT_EQ(light->entry.after, (history::RecordTexts{{"a", "1"}, {"j", "4"}}));
    EXPECT_EQ(light->entry.moment, "2026-12-13T09:05:03+08:00");
}

TEST(FoldEntryTest, RefusesWhatTheWholeDecodingRefuses) {
    const std::string source = R"("source": {"kind": "录入"})";
    for (const std::string& bytes : {
             std::string("qsh1 7 7 M 42 T 0 short - -\n{") + source + "}", // a head line that does not read
             Head() + "[" + source + "]",                                  // a body that is no object
             Head() + "{" + source + "} {}",                               // more than one value
             Head() + "{" + source + ",",                                  // cut short
             Head() + R"({"source": {"kind": "未知"}})",                   // a source of no known kind
             Head() + R"({"source": "录入"})",                             // a source that is no object
             Head() + R"({"at": "x"})",                                    // no source
         }) {
        // Both readers are checked separately, so a failure shows which of the two accepted the
        // bytes.
        EXPECT_FALSE(history::DecodeEntry(bytes)) << bytes;
        EXPECT_FALSE(ReadFoldEntry(bytes)) << bytes;
    }
}

// Entries are read fast where they are written plainly and by the JSON
// parser otherwise: both ways must keep and refuse what the whole decoding
// does, at every turn of the JSON grammar.
TEST(FoldEntryTest, ReadsOddlyWrittenJsonAsTheWholeDecoding) {
    // The source object is left open after "restores": each case supplies that number and closes
    // the source with "}", then adds any further keys and closes the outer object.
    const std::string source = R"("source": {"kind": "录入", "machine": "家里", "restores": )";
    // Seventy empty arrays nested inside one another, so deep nesting must be read the same way by
    // both readers.
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    struct Case {
        std::string body;
        bool read;
    };
    // For example, a number beyond any 64-bit integer (123456789012345678901234) still reads,
    // while a leading zero ("01"), a trailing comma, a bare "-" or a misspelt literal are refused.
    // The invalid UTF-8 forms must be refused wherever they appear inside a text.
    const Case cases[] = {
        {"{" + source + R"(12}, "at": "2026-12-13T09:05:03+08:00", "after": [["备注", "😀 \u00e9\n"]]})", true},
        {"\xef\xbb\xbf{" + source + "3}}", true}, // a byte order mark
        {" \t\r\n{ " + source + " 3 } ,\"uid\" : \"x\" } \n", true},
        {"{" + source + R"(-0}, "uid": "a\"b", "at": "\ud83d\ude00"})", true},
        {"{" + source + "-5}}", true},
        {"{" + source + "1.5}}", true},
        {"{" + source + "1e2}}", true},
        {"{" + source + "123456789012345678901234}}", true},
        {"{" + source + "3}, \"x\": [true, false, null, {}, [], " + deep + "]}", true},
        {"{" + source + "01}}", false},
        {"{" + source + "3},}", false},
        {"{" + source + "3}, \"x\": trux}", false},
        {"{" + source + "3}, \"x\": -}", false},
        {"{" + source + "3}, \"at\": \"\x01\"}", false},             // a control character
        {"{" + source + "3}, \"at\": \"\xff\"}", false},             // no UTF-8
        {"{" + source + "3}, \"at\": \"\xc0\xaf\"}", false},         // an overlong form
        {"{" + source + "3}, \"at\": \"\xed\xa0\x80\"}", false},     // a surrogate
        {"{" + source + "3}, \"at\": \"\xe5\xae\"}", false},         // cut short
        {"{" + source + "3}, \"at\": \"\xf4\x90\x80\x80\"}", false}, // beyond U+10FFFF
        {"{" + source + "3}, \"at\": \"2026}", false},
        {"{" + source + "3}} x", false},
    };
    for (const Case& c : cases) {
        const std::string bytes = Head() + c.body;
        const std::optional<FoldEntry> light = ReadFoldEntry(bytes);
        // The whole decoding and the fold must each match the expected outcome, not just match
        // each other. Fields are compared only when the fold has read the entry.
        EXPECT_EQ(history::DecodeEntry(bytes).has_value(), c.read) << c.body;
        EXPECT_EQ(light.has_value(), c.read) << c.body;
        if (light && c.read) ExpectSameAsWhole(bytes, *light);
        // ReadJson, given only the body without the head line, must fail exactly where the
        // library's non-throwing parse returns a discarded value, and must produce an equal JSON
        // value wherever both succeed.
        const nlohmann::json parsed = nlohmann::json::parse(c.body, nullptr, false), read = ReadJson(c.body);
        EXPECT_EQ(read.is_discarded(), parsed.is_discarded()) << c.body;
        if (!parsed.is_discarded()) {
            EXPECT_EQ(read, parsed) << c.body;
        }
    }
}

TEST(FoldEntryTest, ASyncPartOfMoreThanAMessageIsLeftToTheWholeDecoding) {
    struct Case {
        const char* sync;
        bool whole;
        std::optional<std::string> message;
    };
    // `whole` means the fold leaves the sync part to the full decoding. A message beside other
    // keys, or a message that is not a text, counts as whole. An empty object, or a bare text with
    // no object at all, is not whole and yields no message.
    const Case cases[] = {
        {R"({"message": "abcd"})", false, "abcd"},
        {R"({"join": []})", true, std::nullopt},
        {R"({"choice": {"record": "r", "fields": []}})", true, std::nullopt},
        {R"({"message": "abcd", "join": []})", true, "abcd"},
        {R"({"message": 12})", true, std::nullopt},
        {R"({"message": {"x": "y"}})", true, std::nullopt},
        {R"({})", false, std::nullopt},
        {R"("message")", false, std::nullopt}, // no object: no sync part at all
    };
    for (const Case& c : cases) {
        const std::string bytes =
            Head("N", "Y") + R"({"source": {"kind": "同步", "machine": "家里", "sync": )" + c.sync + "}}";
        const std::optional<FoldEntry> light = ReadFoldEntry(bytes);
        ASSERT_TRUE(light) << c.sync;
        ExpectSameAsWhole(bytes, *light);
        // When the fold defers to the whole decoding, its message is not checked.
        if (c.whole) {
            EXPECT_TRUE(light->whole) << c.sync;
            continue;
        }
        EXPECT_FALSE(light->whole) << c.sync;
        EXPECT_EQ(light->message, c.message) << c.sync;
        // What the whole decoding keeps of the sync part agrees.
        const nlohmann::json sync = nlohmann::json::parse(history::DecodeEntry(bytes)->source.sync, nullptr, false);
        EXPECT_EQ(sync.is_object() && sync.contains("message"), c.message.has_value()) << c.sync;
    }
}

// The records a joining lists as the fold reads them from the decoded JSON
// (nothing when the entry holds no list).
std::optional<std::vector<JoinedRecord>> DecodedJoin(const std::string& bytes) {
    // A missing entry, a sync part that is not an object, no "join" key, or a "join" that is not
    // an array all give nothing. Otherwise the array is read with the same JoinedRecords the fold
    // uses.
    const std::optional<history::Entry> whole = history::DecodeEntry(bytes);
    if (!whole) return std::nullopt;
    const nlohmann::json sync = nlohmann::json::parse(whole->source.sync, nullptr, false);
    if (!sync.is_object() || !sync.contains("join") || !sync["join"].is_array()) return std::nullopt;
    return JoinedRecords(sync["join"]);
}

// A joining read from its bytes gives the records the decoded JSON gives,
// or nothing, and the fold then reads the decoded JSON: never others.
TEST(FoldEntryTest, AJoiningReadFromItsBytesListsWhatTheDecodedJsonLists) {
    const std::string record = R"({"identity": 3, "uid": "u1", "values": [["姓名", "张三"], ["备注", "x"]]})";
    struct Case {
        const char* what;
        std::string sync;
        bool read; // from the bytes
    };
    // A false `read` means ReadJoin must return nothing. Duplicated keys are refused from the
    // bytes, even though a JSON parser would keep the last value; a huge identity is the largest
    // unsigned 64-bit value and still reads.
    const Case cases[] = {
        {"as a joining writes it", R"({"join": [)" + record + R"(, {"identity": 4, "uid": "u2", "values": []}]})",
         true},
        {"an escape in a value", R"({"join": [{"identity": 3, "uid": "u1", "values": [["备注", "引号\"\n"]]}]})", true},
        {"an empty list", R"({"join": []})", true},
        {"other keys beside it", R"({"message": "ab", "join": [)" + record + R"(], "x": {"join": 1}})", true},
        {"keys a record has not", R"({"join": [{"uid": "u1", "extra": [1, {"a": 2}]}]})", true},
        {"a huge identity", R"({"join": [{"identity": 18446744073709551615, "uid": "u1"}]})", true},
        {"a key given twice", R"({"join": [{"identity": 3, "identity": 4, "uid": "u1"}]})", false},
        {"a list given twice", R"({"join": [], "join": [)" + record + "]}", false},
        {"an identity that is a text", R"({"join": [{"identity": "3", "uid": "u1"}]})", false},
        {"an identity with a fraction", R"({"join": [{"identity": 3.5, "uid": "u1"}]})", false},
        {"values that are no pairs of texts", R"({"join": [{"uid": "u1", "values": [["a", 1], ["b"]]}]})", false},
        {"values that are an object", R"({"join": [{"uid": "u1", "values": {"a": ["b", "c"]}}]})", false},
        {"a record that is no object", R"({"join": [7, )" + record + "]}", false},
        {"a list that is no list", R"({"join": {"a": 1}})", false},
        {"no joining", R"({"choice": {"record": "r", "fields": []}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Head("N", "Y") +
                                  R"({"at": "2026-12-13T09:05:03+08:00", "source": {"kind": "同步", "sync": )" +
                                  c.sync + "}}";
        const std::optional<std::vector<JoinedRecord>> read = ReadJoin(bytes);
        EXPECT_EQ(read.has_value(), c.read);
        if (read) {
            // Comparing the optionals also requires the decoded side to hold a list whenever the
            // bytes yield one.
            EXPECT_EQ(read, DecodedJoin(bytes));
        }
    }
}

// Every entry of two real histories that joined, exchanged, met a conflict,
// removed a record and settled the conflict reads as the whole decoding
// reads it.
TEST(FoldEntryTest, EveryEntryOfExchangedHistoriesReadsAsDecodedWhole) {
    // The order of the steps matters: each machine writes record 1 before any exchange, and the
    // office also removes record 2. Home's run, which follows the office's, must then report
    // exactly one new conflict. Resolving that conflict and running both machines again puts a
    // choice into the histories.
    qs::testing::ScratchFolder root;
    const testing::fs::path at(root.folder());
    testing::fs::create_directories(at / "同步");
    testing::Program office(at / "办公室", 2), home(at / "家里", 0);
    ASSERT_TRUE(office.join(at / "同步", "办公室").ok());
    ASSERT_TRUE(home.join(at / "同步", "家里").ok());
    office.exchange().run();
    home.exchange().run();
    const auto write = [](testing::Program& program, const std::string& notes) {
        // Only the Notes slot of the Count-long list is filled; the text goes in through Gbk.
        FieldValues values(worklog::field::Count);
        values[worklog::field::Notes] = FieldValue::OfText(Gbk(notes));
        // An ASSERT failure inside the lambda returns only from the lambda.
        ASSERT_TRUE(program.store().GoTo(1));
        ASSERT_TRUE(history::ModifyCurrent(program.store(), values, history::Source(history::SourceKind::Typed)));
    };
    write(office, "办公室写的");
    write(home, "家里写的");
    ASSERT_TRUE(office.store().GoTo(2));
    ASSERT_TRUE(history::RemoveCurrent(office.store(), history::Source(history::SourceKind::Typed)));
    office.exchange().run();
    const ExchangeReport report = home.exchange().run();
    ASSERT_EQ(report.newConflicts.size(), 1u);
    ASSERT_TRUE(home.exchange().resolve(report.newConflicts.front(), Side::Second));
    home.exchange().run();
    office.exchange().run();

    // Collects the top-level keys of every sync part across both journals. The check at the end
    // requires exactly a joining, a message and a choice, so changes to the scenario above must
    // keep all three.
    std::set<std::string> kinds;
    for (testing::Program* program : {&office, &home})
        ASSERT_TRUE(program->store().ReadJournal({}, [&](const JournalRead& read) {
            EXPECT_EQ(read.code, err::kNone);
            const std::optional<history::Entry> whole = history::DecodeEntry(read.entry.bytes);
            const std::optional<FoldEntry> light = ReadFoldEntry(read.entry.bytes);
            EXPECT_EQ(light.has_value(), whole.has_value());
            if (!light || !whole) return true;
            ExpectSameAsWhole(read.entry.bytes, *light);
            const nlohmann::json sync = nlohmann::json::parse(whole->source.sync, nullptr, false);
            // A non-object sync part, including one that fails to parse, must give the fold no
            // message.
            if (!sync.is_object()) {
                EXPECT_FALSE(light->message);
                return true;
            }
            for (const auto& [key, value] : sync.items()) kinds.insert(key);
            if (sync.contains("join")) {
                EXPECT_EQ(ReadJoin(read.entry.bytes), DecodedJoin(read.entry.bytes));
            }
            if (sync.contains("message") && sync.size() == 1) {
                EXPECT_EQ(light->message, sync["message"].get<std::string>());
                // Written as the JSON library writes it, to the byte.
                EXPECT_NE(read.entry.bytes.find("\"sync\":" + sync.dump()), std::string::npos) << read.entry.bytes;
            } else {
                // Every other sync object met in these histories must be left to the whole
                // decoding.
                EXPECT_TRUE(light->whole);
            }
            return true;
        }));
    EXPECT_EQ(kinds, (std::set<std::string>{"choice", "join", "message"}));
}

} // namespace
} // namespace qs::sync
