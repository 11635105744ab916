// The bytes of an entry are part of the chain: every entry's hash, each
// stored file and each check rest on them. The encoder writes the JSON by
// hand; these cases hold it to the bytes the JSON library writes for the
// same document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "history/core/Entry.h"
#include "history/core/EntryJson.h"

namespace qs::history {
namespace {

using nlohmann::json;

// The encoder as it was first written: the document built, then dumped.
std::string encodedByLibrary(const Entry& entry) {
    // Each field becomes a two-item array of name then value, all inside one outer array.
    const auto texts = [](const RecordTexts& texts) {
        json array = json::array();
        for (const FieldText& text : texts) array.push_back(json::array({text.field, text.value}));
        return array;
    };
    // Any action not listed, Note included, is written as 'N'.
    const char action = entry.action == Action::Start    ? 'S'
                        : entry.action == Action::Add    ? 'A'
                        : entry.action == Action::Modify ? 'M'
                        : entry.action == Action::Remove ? 'D'
                                                         : 'N';
    // The source letter is picked by using the SourceKind value as an index, so this string's
    // order must follow the enum's order.
    const std::string letters = "TPBIRUDOY";
    const char source = letters[static_cast<std::size_t>(entry.source.kind)];
    // Head line: tag, entry number, change, action letter, identity, source letter, target,
    // previous hash and both digests, single spaces between them, an empty digest written as "-",
    // then a newline; the JSON body follows directly.
    std::string bytes = "qsh1 " + std::to_string(entry.number) + " " + std::to_string(entry.change) + " " + action +
                        " " + std::to_string(entry.identity) + " " + source + " " +
                        std::to_string(entry.source.target) + " " + entry.previousHash + " " +
                        (entry.digestBefore.empty() ? "-" : entry.digestBefore) + " " +
                        (entry.digestAfter.empty() ? "-" : entry.digestAfter) + "\n";
    // nlohmann::json's default object keeps its keys sorted, so the body's keys come out in sorted
    // byte order and not in the order they are set here.
    json body;
    body["at"] = entry.moment;
    body["source"] = SourceJson(entry.source);
    body["record"] = entry.recordNumber;
    body["date"] = entry.workDate;
    // before and after are left out when empty, records appears only for Start and uid only when
    // set, so the hand encoder must skip exactly the same keys.
    if (!entry.before.empty()) body["before"] = texts(entry.before);
    if (!entry.after.empty()) body["after"] = texts(entry.after);
    if (entry.action == Action::Start) body["records"] = entry.startRecords;
    if (!entry.uid.empty()) body["uid"] = entry.uid;
    return bytes + body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Numbers and texts are fixed for every case, and only the action and source vary, so a mismatch
// points at how those two are written.
Entry entryOf(Action action, Source source) {
    Entry entry;
    entry.number = 12;
    entry.change = 11;
    entry.action = action;
    // Start and Note concern no record, hence identity 0.
    entry.identity = action == Action::Note || action == Action::Start ? 0 : 4711;
    entry.recordNumber = 3;
    entry.previousHash = std::string(kNoHash);
    // Add has no before value and Remove no after value, so those cases exercise the "-" written
    // for an empty digest.
    entry.digestBefore = action == Action::Add ? "" : std::string(64, 'a');
    entry.digestAfter = action == Action::Remove ? "" : std::string(64, 'b');
    entry.moment = "2026-12-13T09:05:03+08:00";
    entry.workDate = "2026-12-13";
    entry.source = std::move(source);
    return entry;
}

TEST(EntryBytesTest, EverySourceAndActionAsTheLibraryWritesThem) {
    std::vector<Entry> entries;
    Source typed(SourceKind::Typed);
    entries.push_back(entryOf(Action::Add, typed));
    entries.back().after = {{"上班日期", "2026-12-13"}, {"工作内容", "写报告"}, {"工时", "8"}};
    entries.back().uid = "0123456789abcdef0123456789abcdef";
    entries.push_back(entryOf(Action::Modify, Source(SourceKind::Punched, Surface::Tray)));
    entries.back().before = {{"下班时间", ""}};
    entries.back().after = {{"下班时间", "18:05"}};
    Source backdated(SourceKind::Backdated, Surface::Reminder);
    // The same source is used twice, first with the flag set and then cleared, so both forms are
    // compared.
    backdated.forgottenClockOut = true;
    entries.push_back(entryOf(Action::Modify, backdated));
    backdated.forgottenClockOut = false;
    entries.push_back(entryOf(Action::Add, backdated));
    Source imported(SourceKind::Imported);
    imported.fileName = "十二月.csv";
    imported.fileSha256 = std::string(64, 'c');
    imported.stamp = "2026-10-08 22:05:00";
    entries.push_back(entryOf(Action::Add, imported));
    Source restored(SourceKind::Restored, Surface::Window);
    restored.fileName = "备份 2026-12-01.qsb";
    restored.replacedHead = std::string(64, 'd');
    entries.push_back(entryOf(Action::Note, restored));
    Source undone(SourceKind::Undone);
    undone.target = 42;
    entries.push_back(entryOf(Action::Remove, undone));
    entries.back().before = {{"工作内容", "x"}};
    Source redone(SourceKind::Redone, Surface::CommandLine);
    redone.target = 43;
    // A negative restores value checks that signed numbers in the source come out with their minus
    // sign, as the library writes them.
    redone.restores = -9;
    entries.push_back(entryOf(Action::Add, redone));
    Entry start = entryOf(Action::Start, Source(SourceKind::Opening));
    // Records is a key only Start writes; the empty work date checks an empty string value in the
    // body.
    start.startRecords = 10000;
    start.workDate = "";
    entries.push_back(start);
    Source synced(SourceKind::Synced, Surface::HandOver);
    synced.machine = "家里";
    synced.origin = SourceKind::Punched;
    synced.originMoment = "2026-12-12T18:00:00-05:30";
    // The sync text here is already compact, the case where it can be written as it stands.
    synced.sync = R"({"message":"0a1b2c"})";
    entries.push_back(entryOf(Action::Add, synced));
    Source settles(SourceKind::Typed);
    // A nested sync with a non-ASCII string, a negative number, true, null and empty containers,
    // carried by a Typed source rather than a Synced one.
    settles.sync = R"({"settles":[{"id":"甲","n":-12,"ok":true,"x":null},[],{}]})";
    entries.push_back(entryOf(Action::Modify, settles));

    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.source.kind == SourceKind::Synced ? "同步" : SourceName(entry.source.kind));
        // Any one byte of difference fails, since every later hash of the chain rests on these
        // bytes.
        EXPECT_EQ(EncodeEntry(entry), encodedByLibrary(entry));
    }
}

// Texts that need escapes or replacement: the library escapes quotes,
// backslashes and control bytes, keeps UTF-8 and DEL as they are, and
// replaces ill-formed UTF-8.
TEST(EntryBytesTest, TextsEscapedAndReplacedAsTheLibraryDoes) {
    // The nul case passes its length so the string keeps the bytes after the zero byte. The
    // ill-formed cases are those the labels name: overlong, lone byte, surrogate, cut and past the
    // range, with a well-formed four-byte sequence as the contrast.
    const std::vector<std::string> texts = {
        "",
        "引号\"和\\反斜杠",
        std::string("控制\x01\x1f\b\f\n\r\t\x7f", 15),
        std::string("nul\0end", 7),
        "\xC0\x80 overlong",
        "lone \xFF byte",
        "surrogate \xED\xA0\x80",
        "cut \xE5\x86",
        "past \xF4\x90\x80\x80",
        "four \xF0\x9F\x98\x80 bytes",
        "\xE5\x86\x99 then bad \x80 then \"",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Each text goes into a field name and value, the work date, the uid and the machine, and
        // then into a Synced source's machine and origin moment, so every string slot of body and
        // source is escaped the same way.
        Entry entry = entryOf(Action::Add, Source(SourceKind::Typed));
        entry.after = {{text, text}};
        entry.workDate = text;
        entry.uid = text.empty() ? "" : text;
        entry.source.machine = text;
        EXPECT_EQ(EncodeEntry(entry), encodedByLibrary(entry));
        Source synced(SourceKind::Synced);
        synced.machine = text;
        synced.originMoment = text;
        entry.source = synced;
        EXPECT_EQ(EncodeEntry(entry), encodedByLibrary(entry));
    }
}

// A source's sync text is kept as it is only when it is already what the
// library writes; anything else is read and written again, or left out when
// it is not an object.
TEST(EntryBytesTest, SyncTextKeptOnlyWhenAlreadyCompact) {
    // The cases cover key order, duplicate keys, spacing, number forms, escapes, invalid UTF-8,
    // non-objects, truncated or trailing text and non-ASCII keys before and after ASCII ones. The
    // expected bytes are whatever the library makes of each case, so no case states its answer by
    // hand.
    const std::vector<std::string> syncs = {
        R"({})",
        R"({"message":"00ff"})",
        R"({"b":1,"a":2})",
        R"({"a":1,"a":2})",
        R"({ "a": 1 })",
        R"({"a":1.5})",
        R"({"a":1e3})",
        R"({"a":-0})",
        R"({"a":007})",
        R"({"a":12345678901234567890})",
        R"({"a":-123456789012345678})",
        R"({"a":"\u00e9\n"})",
        R"({"\u0062":1,"a":2})",
        R"({"a":[1,"x",{"z":false,"y":null}]})",
        "{\"a\":\"\xFF\"}",
        R"([1,2])",
        R"("text")",
        R"({"a":)",
        R"({"a":1} )",
        R"({"a":1}{})",
        R"({"a":tru})",
        "{\"甲\":1,\"a\":2}",
        "{\"a\":1,\"甲\":2}",
    };
    for (const std::string& sync : syncs) {
        SCOPED_TRACE(sync);
        Source source(SourceKind::Synced);
        source.machine = "公司";
        source.sync = sync;
        const Entry entry = entryOf(Action::Note, source);
        EXPECT_EQ(EncodeEntry(entry), encodedByLibrary(entry));
    }
}

// A record's digest is the SHA-256 of each field's name and value, each
// ended by a zero byte: every digest of every history rests on these bytes.
TEST(EntryBytesTest, ValuesDigestHashesEachNameAndValueEndedByAZeroByte) {
    const RecordTexts texts{
        {"上班日期", "2026-12-13 09:05:03"}, {"备注", "整理文档，\"开会\""}, {"加班时长", "0"}, {"空", ""}};
    // These fixed values pin the hashed bytes: a changed separator, order or text encoding changes
    // them, and they would no longer match the digests already stored in histories.
    EXPECT_EQ(ValuesDigest(texts), "21737be3ffcd247407cd26aae0b3648068ba5a048b87bb7b3a8b04a2b3db208a");
    EXPECT_EQ(ValuesDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A head line's three digests are read back only as 64 lower-case
// hexadecimal digits (or "-" for none): every byte tried in every digest, at
// either end of it.
TEST(EntryBytesTest, HeadLineDigestsAreLowerCaseHexOrADash) {
    const std::string good(64, '0');
    // Builds a Modify head line whose fields and empty body are all fixed; only the three digests
    // vary.
    const auto line = [](const std::string& previous, const std::string& before, const std::string& after) {
        return "qsh1 12 11 M 4711 T 0 " + previous + " " + before + " " + after + "\n{}";
    };
    // The before and after digests may both be "-" when none was recorded.
    ASSERT_TRUE(ReadHeadLine(line(good, "-", "-")));
    EXPECT_FALSE(ReadHeadLine(line("-", good, good))) << "the previous hash is always a digest";
    // Only a single dash stands for none.
    EXPECT_FALSE(ReadHeadLine(line(good, "--", good)));
    // Exactly 64 digits are accepted: 65 and 63 are refused.
    EXPECT_FALSE(ReadHeadLine(line(good, good + "0", good)));
    EXPECT_FALSE(ReadHeadLine(line(good, good.substr(1), good)));
    // Every byte value is tried at the first and the last digit of each of the three digests;
    // upper-case A to F must fail like any other byte that is not lower-case hex.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (c == ' ' || c == '\n') continue; // they end the word instead
        for (std::size_t at : {std::size_t{0}, std::size_t{63}}) {
            std::string digest = good;
            digest[at] = c;
            SCOPED_TRACE(::testing::Message() << "byte " << byte << " at " << at);
            EXPECT_EQ(ReadHeadLine(line(digest, good, good)).has_value(), hex);
            EXPECT_EQ(ReadHeadLine(line(good, digest, "-")).has_value(), hex);
            EXPECT_EQ(ReadHeadLine(line(good, "-", digest)).has_value(), hex);
        }
    }
}

// Decoding keeps a source's sync object as the text the library writes of
// it, whether that text is read apart (already compact) or parsed with the
// rest of the body: the cases hold it to the library's parse and dump.
TEST(EntryBytesTest, SyncDecodedAsTheLibraryReadsAndWritesIt) {
    // A Note head with identity 0, no previous entry and no digests, so only the body decides
    // whether the entry decodes and what it holds.
    const std::string head = "qsh1 1 1 N 0 Y 0 " + std::string(kNoHash) + " - -\n";
    // The bodies vary the form and place of sync, duplicate and escaped keys, strings that contain
    // sync-like text, outer whitespace, malformed or trailing text and an unknown kind.
    const std::vector<std::string> bodies = {
        R"({"at":"t","source":{"kind":"同步","machine":"家里","sync":{"join":[["a",1],{"b":null}]}}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"message":"00ff"},"via":"窗口"},"uid":"x"})",
        R"({"at":"t","source":{"kind":"同步","sync":{ "a": 1 }}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"b":1,"a":2}}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":"\n"}}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1},"sync":{"b":2}}})",
        R"({"at":"t","source":{"kind":"同步","\u0073ync":{"a":1}}})",
        R"({"at":"t","source":{"kind":"同步","\u0073ync":{"a":1},"sync":{"b":2}}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1}},"source":{"kind":"录入"}})",
        R"({"at":"t","source":{"kind":"同步","sync":"{\"a\":1}"}})",
        R"({"at":"t","source":{"kind":"同步","sync":[1]}})",
        R"({"at":"t","source":{"kind":"同步","sync":{}}})",
        R"({"date":"\"sync\":{\"x\":1}","source":{"kind":"同步","sync":{"y":2}}})",
        R"({"before":[["备注","a\"}],\\"]],"source":{"kind":"同步","sync":{"z":[{}]}}})",
        " { \"at\" : \"t\" , \"source\" : { \"kind\" : \"同步\" , \"sync\" : {\"a\":[1,2]} } } ",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1}}} x)",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1}})",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1}},})",
        R"({"at":"t","source":{"kind":"同步","sync":{"a":1}x}})",
        R"({"at":"t","source":{"kind":"无此来源","sync":{"a":1}}})",
        R"({"at":"t","source":{"sync":{"a":1},"kind":"同步"}})",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        // Parsing without exceptions gives a discarded value for bad input, which is not an
        // object, so every body the library cannot parse is expected to be refused.
        const json parsed = json::parse(body, nullptr, false);
        // A body is expected to decode only when it is an object whose source is an object and
        // whose kind is not the unknown one.
        const bool accepted = parsed.is_object() && parsed.contains("source") && parsed["source"].is_object() &&
                              parsed["source"].value("kind", "") != "无此来源";
        const std::optional<Entry> entry = DecodeEntry(head + body);
        ASSERT_EQ(entry.has_value(), accepted);
        if (!entry) continue;
        const json& source = parsed["source"];
        const auto sync = source.find("sync");
        // Sync must equal the library's compact dump of whatever the parse left under the key, or
        // be empty when that value is not an object, such as a string or an array.
        EXPECT_EQ(entry->source.sync, sync != source.end() && sync->is_object()
                                          ? sync->dump(-1, ' ', false, json::error_handler_t::replace)
                                          : "");
        EXPECT_EQ(entry->moment, parsed.value("at", ""));
        EXPECT_EQ(entry->source.machine, source.value("machine", ""));
    }
}

} // namespace
} // namespace qs::history
