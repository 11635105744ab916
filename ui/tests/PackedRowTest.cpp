// One row's texts in one packed string: every cell reads back as written,
// whatever its length and whatever happens to its neighbours.
#include <gtest/gtest.h>

#include "ui/PackedRow.h"

#include <algorithm>

namespace qs::ui {
namespace {

std::vector<QString> cellsOf(const PackedRow& row) {
    std::vector<QString> cells;
    for (int c = 0; c < row.cellCount(); ++c) cells.push_back(row.cell(c));
    return cells;
}

TEST(PackedRowTest, CellsReadBackAsWrittenAcrossEveryLengthForm) {
    // Lengths from empty to beyond what one code unit can count, the
    // escape value itself included.
    const QString longest(0x12345, QChar(u'长'));
    const std::vector<QString> cells{"", "0001", QStringLiteral("2010年5月24日"), QString(0xFFFE, 'a'),
                                     QString(0xFFFF, 'b'), longest, QStringLiteral("备注")};
    PackedRow row(cells);
    EXPECT_EQ(row.cellCount(), 7);
    EXPECT_EQ(cellsOf(row), cells);
    EXPECT_EQ(row.cell(7), "");
    EXPECT_EQ(row.cell(-1), "");
}

TEST(PackedRowTest, SettingACellKeepsItsNeighbours) {
    const QString big(0x10000, 'x');
    struct Case {
        const char* what;
        int column;
        QString text;
        std::vector<QString> expected;
    } cases[] = {
        {"grow the middle", 1, QStringLiteral("长一些的文字"), {"a", QStringLiteral("长一些的文字"), "ccc"}},
        {"shrink the middle", 1, "", {"a", "", "ccc"}},
        {"middle to a long length", 1, big, {"a", big, "ccc"}},
        {"last", 2, "z", {"a", "bb", "z"}},
        {"beyond the end", 4, "e", {"a", "bb", "ccc", "", "e"}},
        {"negative column", -1, "n", {"a", "bb", "ccc"}},
    };
    for (const Case& c : cases) {
        PackedRow row(std::vector<QString>{"a", "bb", "ccc"});
        row.setCell(c.column, c.text);
        EXPECT_EQ(cellsOf(row), c.expected) << c.what;
    }
    // A long cell made short again frees its escape form.
    PackedRow row(std::vector<QString>{big, "tail"});
    row.setCell(0, u"s");
    EXPECT_EQ(cellsOf(row), (std::vector<QString>{"s", "tail"}));
    EXPECT_EQ(row.packedSize(), 2 + 1 + 4);
}

// Cells written in place may come out shorter than the room asked for,
// across the change of length form too; the builder is reused per row.
TEST(PackedRowTest, TheBuilderMakesTheSameRowsAsTheCellsGiven) {
    PackedRowBuilder builder;
    for (int round = 0; round < 2; ++round) {
        builder.clear();
        builder.append(u"0001");
        char16_t* at = builder.beginCell(0x10000);  // room in the long form, used short
        at[0] = u'备';
        at[1] = u'注';
        builder.endCell(2);
        at = builder.beginCell(0x10005);
        std::fill(at, at + 0x10000, u'x');
        builder.endCell(0x10000);
        builder.beginCell(3);
        builder.endCell(0);
        const PackedRow row = builder.row();
        EXPECT_EQ(cellsOf(row), (std::vector<QString>{"0001", QStringLiteral("备注"), QString(0x10000, 'x'), ""}));
        EXPECT_EQ(row.packedSize(), PackedRow(cellsOf(row)).packedSize());
    }
}

TEST(PackedRowTest, AnEmptyRowHasNoCells) {
    PackedRow row;
    EXPECT_EQ(row.cellCount(), 0);
    EXPECT_EQ(row.cell(0), "");
    row.setCell(2, u"c");
    EXPECT_EQ(cellsOf(row), (std::vector<QString>{"", "", "c"}));
}

} // namespace
} // namespace qs::ui
