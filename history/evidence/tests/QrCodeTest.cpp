// The QR matrix read back by zbarimg from a picture of it (its complaints
// about a missing system bus aside).
#include <string>

#include <gtest/gtest.h>

#include "history/evidence/QrCode.h"
#include "history/evidence/tests/ToolRun.h"
#include "store/testing/ScratchFolder.h"

namespace qs::evidence {
namespace {

using testing::Quoted;
using testing::RunTool;

// The code as a grey picture (PGM), 4 pixels a module, quiet zone included.
std::string PictureOf(const QrMatrix& code) {
    constexpr int kScale = 4;
    const int side = (code.size + 2 * kQrQuietZone) * kScale;
    std::string picture = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int mx = x / kScale - kQrQuietZone, my = y / kScale - kQrQuietZone;
            const bool inside = mx >= 0 && my >= 0 && mx < code.size && my < code.size;
            picture += static_cast<char>(inside && code.dark(mx, my) ? 0 : 255);
        }
    return picture;
}

TEST(QrCodeTest, ZbarimgReadsBackWhatWasEncoded) {
    if (std::string(QS_ZBARIMG).empty()) GTEST_SKIP() << "zbarimg is not installed";
    qs::testing::ScratchFolder folder;
    const std::string texts[] = {
        // A chain's head as the month sheet prints it.
        "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "a",
        std::string(600, '7'),
    };
    for (const std::string& text : texts) {
        const std::optional<QrMatrix> code = QrOf(text);
        ASSERT_TRUE(code) << text;
        ASSERT_EQ(code->modules.size(), static_cast<std::size_t>(code->size * code->size));
        const std::string path = folder.path("code.pgm");
        testing::PutFile(path, PictureOf(*code));
        const testing::ToolRun read =
            RunTool(std::string(QS_ZBARIMG) + " --quiet --raw " + Quoted(path) + " 2>/dev/null");
        EXPECT_EQ(read.code, 0) << read.output;
        EXPECT_EQ(read.output, text + "\n");
    }
}

TEST(QrCodeTest, NothingForATextNoCodeHolds) {
    EXPECT_FALSE(QrOf(""));
    EXPECT_FALSE(QrOf(std::string(4000, 'x')));
    // The longest hash-sized text needs only a small code.
    EXPECT_LE(QrOf(std::string(64, 'f'))->size, 41);
}

} // namespace
} // namespace qs::evidence
