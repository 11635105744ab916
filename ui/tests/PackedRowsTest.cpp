// Rows of texts packed into shared blocks: every cell reads back as
// written, whatever its length and whatever happens to the rows around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/PackedRows.h"

namespace qs::ui {
namespace {

using Cells = std::vector<QString>;

Cells cellsOf(const PackedRows& rows, int row) {
    Cells cells;
    for (int c = 0; c < rows.cellCount(row); ++c) cells.push_back(rows.cell(row, c));
    return cells;
}

TEST(PackedRowsTest, CellsReadBackAsWrittenAcrossEveryLengthForm) {
    // Lengths from empty to beyond what one code unit counts, the escape
    // value itself included, and a row larger than a block.
    const QString longest(0x12345, QChar(u'长'));
    const Cells cells{"",
                      "0001",
                      QStringLiteral("2010年5月24日"),
                      QString(0xFFFE, 'a'),
                      QString(0xFFFF, 'b'),
                      longest,
                      QStringLiteral("备注")};
    PackedRows rows;
    rows.append(Cells{"before"});
    rows.append(cells);
    rows.append(Cells{"after", "x"});
    EXPECT_EQ(cellsOf(rows, 1), cells);
    EXPECT_EQ(cellsOf(rows, 0), Cells{"before"});
    EXPECT_EQ(cellsOf(rows, 2), (Cells{"after", "x"}));
    EXPECT_EQ(rows.cell(1, 7), "");
    EXPECT_EQ(rows.cell(1, -1), "");
    EXPECT_EQ(rows.cell(3, 0), "");
    EXPECT_EQ(rows.cell(-1, 0), "");
}

TEST(PackedRowsTest, ChangingARowKeepsItsCellsAndTheOtherRows) {
    const QString big(0x10000, 'x');
    struct Case {
        const char* what;
        std::function<void(PackedRows&)> change;
        std::vector<Cells> expected;
    } cases[] = {
        {"grow a middle cell",
         [](PackedRows& r) { r.setCell(1, 1, u"长一些的文字"); },
         {{"a", "b"}, {"c", QStringLiteral("长一些的文字"), "e"}, {"f"}}},
        {"empty a cell", [](PackedRows& r) { r.setCell(1, 1, u""); }, {{"a", "b"}, {"c", "", "e"}, {"f"}}},
        {"a cell in the long form", [&](PackedRows& r) { r.setCell(1, 0, big); }, {{"a", "b"}, {big, "d", "e"}, {"f"}}},
        {"beyond the row's end",
         [](PackedRows& r) { r.setCell(2, 3, u"z"); },
         {{"a", "b"}, {"c", "d", "e"}, {"f", "", "", "z"}}},
        {"outside the rows",
         [](PackedRows& r) {
             r.setCell(3, 0, u"n");
             r.setCell(0, -1, u"n");
         },
         {{"a", "b"}, {"c", "d", "e"}, {"f"}}},
        {"insert first", [](PackedRows& r) { r.insert(0, {"new"}); }, {{"new"}, {"a", "b"}, {"c", "d", "e"}, {"f"}}},
        {"insert last", [](PackedRows& r) { r.insert(3, {"new"}); }, {{"a", "b"}, {"c", "d", "e"}, {"f"}, {"new"}}},
        {"remove the middle", [](PackedRows& r) { r.remove(1); }, {{"a", "b"}, {"f"}}},
        {"clear, then append",
         [](PackedRows& r) {
             r.clear();
             r.append(Cells{"g"});
         },
         {{"g"}}},
    };
    for (const Case& c : cases) {
        PackedRows rows;
        for (const Cells& cells : std::vector<Cells>{{"a", "b"}, {"c", "d", "e"}, {"f"}}) rows.append(cells);
        c.change(rows);
        std::vector<Cells> got;
        for (int row = 0; row < rows.rowCount(); ++row) got.push_back(cellsOf(rows, row));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Changed rows leave their old texts behind only until those outweigh the
// live ones: a list edited many times does not grow without end.
TEST(PackedRowsTest, LeftBehindTextsAreReclaimed) {
    PackedRows rows;
    for (int i = 0; i < 100; ++i) rows.append(Cells{QString::number(i), QString(100, 'r')});
    const std::size_t held = rows.heldUnits();
    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 100; ++i) rows.setCell(i, 1, QString(100, QChar('a' + round % 26)));
    EXPECT_LE(rows.heldUnits(), 2 * held + 32 * 1024);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(cellsOf(rows, i), (Cells{QString::number(i), QString(100, 'x')})) << i;
}

// Cells written in place may come out shorter than the room asked for,
// across the change of length form too; the builder is reused per row.
TEST(PackedRowsTest, BuiltRowsEqualRowsOfTheSameCells) {
    PackedRows rows;
    PackedRowBuilder builder;
    for (int round = 0; round < 2; ++round) {
        builder.clear();
        builder.append(u"0001");
        char16_t* at = builder.beginCell(0x10000); // room in the long form, used short
        at[0] = u'备';
        at[1] = u'注';
        builder.endCell(2);
        at = builder.beginCell(0x10005);
        std::fill(at, at + 0x10000, u'x');
        builder.endCell(0x10000);
        builder.beginCell(3);
        builder.endCell(0);
        rows.append(builder);
    }
    const Cells expected{"0001", QStringLiteral("备注"), QString(0x10000, 'x'), ""};
    EXPECT_EQ(cellsOf(rows, 0), expected);
    EXPECT_EQ(cellsOf(rows, 1), expected);
    PackedRows same;
    same.append(expected);
    EXPECT_EQ(rows.heldUnits(), 2 * same.heldUnits());
}

} // namespace
} // namespace qs::ui
