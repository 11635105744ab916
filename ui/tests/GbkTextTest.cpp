// Texts at the widget/store boundary and the input policy of the boxes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QLabel>

#include "ui/GbkText.h"
#include "ui/Notice.h"

namespace qs::ui {
namespace {

TEST(GbkTextTest, ConvertsBothWaysAndCountsTwoBytesPerChineseCharacter) {
    const std::string gbk = ToGbk("姓名ab");
    EXPECT_EQ(gbk,
              "\xD0\xD5\xC3\xFB"
              "ab");
    EXPECT_EQ(FromGbk(gbk), "姓名ab");
    // Five Chinese characters take 2 bytes each (10), and " V1.1" takes 5 one-byte characters, for
    // 15.
    EXPECT_EQ(GbkByteLength("青松记事簿 V1.1"), 15);
}

TEST(GbkTextTest, ACharacterCutAtTheFieldEndIsDroppedNotShownAsGarbage) {
    // The first 3 bytes hold both bytes of 青 and only the first byte of 松, which must be dropped.
    const std::string cut = ToGbk("青松").substr(0, 3); // 青 and half of 松
    EXPECT_EQ(FromGbk(cut), "青");
}

TEST(GbkTextTest, CharactersWithoutAGbkCodeAreRecognised) {
    EXPECT_TRUE(IsGbkText("工作备注：加班 overtime 12:30"));
    EXPECT_FALSE(IsGbkText("😀"));
    EXPECT_FALSE(IsGbkText("a\U00020000b")); // a CJK extension B character
}

// A maxBytes of 0 sets no width, as the ascii_no_limit and emoji cases show.
struct PolicyCase {
    const char* name;
    QString text;
    int maxBytes;
    bool accepted;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.name; }

class GbkValidatorTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(GbkValidatorTest, AcceptsWhatGbkHoldsWithinTheWidth) {
    const PolicyCase& c = GetParam();
    GbkValidator validator(c.maxBytes);
    QString text = c.text;
    int pos = 0;
    // Only Acceptable counts as accepted; Intermediate and Invalid both count as refused.
    EXPECT_EQ(validator.validate(text, pos) == QValidator::Acceptable, c.accepted);
}

// For example, "青松记事簿a" needs 5 × 2 + 1 = 11 bytes against 10, and "abc青" needs 3 + 2 = 5 against
// 4. Each case is named in the output by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, GbkValidatorTest,
                         ::testing::Values(PolicyCase{"ascii_no_limit", "abc", 0, true},
                                           PolicyCase{"ten_ascii_in_ten", "abcdefghij", 10, true},
                                           PolicyCase{"eleven_ascii_in_ten", "abcdefghijk", 10, false},
                                           PolicyCase{"five_chinese_in_ten", "青松记事簿", 10, true},
                                           PolicyCase{"chinese_over_by_one_byte", "青松记事簿a", 10, false},
                                           PolicyCase{"odd_width_cannot_take_half_a_character", "abc青", 4, false},
                                           PolicyCase{"emoji", "a😀", 0, false}, PolicyCase{"empty", "", 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GbkValidatorTest, LowerCaseOptionTurnsOnlyAtoZIntoLowerCase) {
    GbkValidator validator(0, LetterCase::Lower);
    QString text = "AdMin Ä 名";
    int pos = 0;
    // validate rewrites the text in place; Ä is outside A to Z and 名 has no case, so both stay.
    validator.validate(text, pos);
    EXPECT_EQ(text, "admin Ä 名");
}

TEST(LimitGbkInputTest, LineEditRefusesTypingBeyondTheWidthAndUnencodableCharacters) {
    QLineEdit edit;
    // 青 and 松 fill the 4 bytes, so the later "a" is refused.
    LimitGbkInput(&edit, 4);
    edit.insert("青");
    edit.insert("松");
    edit.insert("a");
    EXPECT_EQ(edit.text(), "青松");
    edit.clear();
    // keyClicks types one character at a time, so e and f are each refused whole.
    QTest::keyClicks(&edit, "abcdef");
    EXPECT_EQ(edit.text(), "abcd");
    edit.clear();
    edit.insert("😀");
    EXPECT_EQ(edit.text(), "");
}

TEST(LimitGbkInputTest, LineEditLowerCasesTypedLetters) {
    QLineEdit edit;
    LimitGbkInput(&edit, 0, LetterCase::Lower);
    QTest::keyClicks(&edit, "AdMIN");
    EXPECT_EQ(edit.text(), "admin");
}

template <typename Edit>
void checkMultiLinePolicy() {
    Edit edit;
    // 工作 takes 4 of the 6 bytes and ab the other 2, leaving no room for c.
    LimitGbkInput(&edit, 6);
    edit.insertPlainText("工作");
    edit.insertPlainText("😀");
    EXPECT_EQ(edit.toPlainText(), "工作");
    edit.insertPlainText("ab");
    edit.insertPlainText("c");
    EXPECT_EQ(edit.toPlainText(), "工作ab");
    // Typing goes on at the same place after a refused change.
    QTextCursor cursor = edit.textCursor();
    // Position 2 lies right after 工作; a refused insertion must leave the cursor there.
    cursor.setPosition(2);
    edit.setTextCursor(cursor);
    edit.insertPlainText("💥");
    EXPECT_EQ(edit.textCursor().position(), 2);
}

// A paste is not lost whole: it keeps what fits, on a character boundary,
// and only the characters GBK cannot hold are dropped.
TEST(FitInsertionTest, APasteKeepsWhatFitsAndDropsOnlyWhatGbkCannotHold) {
    // Each case gives the box's text before and after the change, the width, and what must be
    // kept. For "ab青松记" with 5 bytes: ab takes 2 and 青 2 more, 松 would make 6, so 2 characters are
    // cut and the cursor sits at 3. Drops are counted in characters, so 😀 and 𠀀 count 1 each.
    struct Case {
        const char* name;
        QString before, after;
        int maxBytes;
        QString text;
        int cursor, cut, dropped;
    } cases[] = {
        {"cut at the width", "", "abcdefgh", 5, "abcde", 5, 3, 0},
        {"cut before a character that would be halved", "ab", "ab青松记", 5, "ab青", 3, 2, 0},
        {"inserted in the middle", "[]", "[0123456789]", 6, "[0123]", 5, 6, 0},
        {"replacing a selection", "a__b", "aXYZb", 4, "aXYb", 3, 1, 0},
        {"dropped without a width", "", "工😀作𠀀", 0, "工作", 2, 0, 2},
        {"dropped and cut", "", "a😀bcd", 3, "abc", 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fitted = FitInsertion(c.before, c.after, c.maxBytes);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->text, c.text);
        EXPECT_EQ(fitted->cursor, c.cursor);
        EXPECT_EQ(fitted->cutCharacters, c.cut);
        EXPECT_EQ(fitted->droppedCharacters, c.dropped);
    }
    // One character is typing: taken or refused whole.
    EXPECT_FALSE(FitInsertion("abc", "abcd", 3));
    EXPECT_FALSE(FitInsertion("abc", "ab😀c", 0));
}

TEST(LimitGbkInputTest, PastesIntoEveryKindOfBoxAreFittedWithANotice) {
    QLineEdit line;
    LimitGbkInput(&line, 6);
    line.setText("ab");
    // ab uses 2 of the 6 bytes and 青松 the other 4, so 记事 is cut and the notice reports 2
    // characters.
    line.insert("青松记事");
    EXPECT_EQ(line.text(), "ab青松");
    EXPECT_EQ(line.cursorPosition(), 4);
    // Lets pending events run, so the notice is shown before the check.
    QTest::qWait(0);
    ASSERT_NE(ShownNotice(&line), nullptr);
    EXPECT_EQ(ShownNotice(&line)->text(), "粘贴的内容超出了此栏的长度，末尾 2 个字符没有粘贴进来。");

    QPlainTextEdit notes;
    LimitGbkInput(&notes, 8);
    notes.insertPlainText("工作");
    // 😀 is dropped; after 工作's 4 bytes, xyz1 fills the other 4, so 2345 (4 characters) is cut. The
    // cursor lands at 6, after 1.
    notes.insertPlainText("x😀yz12345");
    EXPECT_EQ(notes.toPlainText(), "工作xyz1");
    EXPECT_EQ(notes.textCursor().position(), 6);
    ASSERT_NE(ShownNotice(&notes), nullptr);
    EXPECT_EQ(ShownNotice(&notes)->text(),
              "粘贴的内容超出了此栏的长度，末尾 4 个字符没有粘贴进来。有 1 个字符无法保存，已去掉。");
    // Typing goes on being refused beyond the width.
    notes.insertPlainText("z");
    EXPECT_EQ(notes.toPlainText(), "工作xyz1");
}

TEST(LimitGbkInputTest, MultiLineBoxesTakeBackChangesThatBreakThePolicy) {
    // The same policy must hold for both multi-line box types.
    checkMultiLinePolicy<QTextEdit>();
    checkMultiLinePolicy<QPlainTextEdit>();
}

} // namespace
} // namespace qs::ui
