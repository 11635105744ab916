/*
 * Checks the skin resources at three levels. The raw files are read through QImageReader for
 * format, size and palette size. The accessors' pixmaps are checked for size. Specific pixels the
 * windows rely on are checked too: icon transparency, strip and border colours, and the exit
 * button's white surround. One table of files drives the first test, and a second table pairs each
 * accessor with its expected size.
 */
#include "ui/skin/SkinPictures.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <set>

using namespace qs::ui;

namespace {

// One expected resource: its file name under ":/skin/", the format name QImageReader reports, its
// pixel size, and a cap on its distinct colours.
struct PictureFile {
    const char* name;
    const char* format;
    QSize size;
    // A value of 0 skips the colour check. For example, 4 for button-disabled.gif means its
    // decoded image may hold at most four different ARGB values.
    int maxColours; // for pictures with a palette; 0 otherwise
};

// A plain read of program-icon.ico takes only one of its images, so the size listed for it here is
// that image's size, 48 x 48.
const PictureFile pictureFiles[] = {
    {"window-background.jpg", "jpeg", {612, 228}, 0}, {"login-background.jpg", "jpeg", {299, 151}, 0},
    {"button-normal.gif", "gif", {69, 24}, 256},      {"button-hot.gif", "gif", {69, 24}, 256},
    {"button-disabled.gif", "gif", {70, 25}, 4},      {"program-icon.ico", "ico", {48, 48}, 0},
    {"program-icon.png", "png", {48, 48}, 0},         {"title-strip.gif", "gif", {3, 63}, 256},
    {"left-border.gif", "gif", {5, 220}, 256},        {"right-border.gif", "gif", {5, 220}, 256},
    {"bottom-border.gif", "gif", {220, 5}, 256},      {"close-normal.gif", "gif", {16, 16}, 64},
    {"close-hot.gif", "gif", {16, 16}, 64},           {"exit-normal.bmp", "bmp", {72, 72}, 0},
    {"exit-pressed.bmp", "bmp", {72, 72}, 0},
};

// Converting to ARGB32 first makes palette and true-colour images comparable. Alpha counts as part
// of a colour, so opaque white and transparent white count as two colours.
int distinctColours(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) colours.insert(argb.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Builds the path by the same rule the accessors use.
QString resource(const char* name) { return QStringLiteral(":/skin/") + QLatin1String(name); }

} // namespace

TEST(SkinPictures, EveryResourceLoadsInItsFormatAndSize) {
    for (const auto& file : pictureFiles) {
        QImageReader reader(resource(file.name));
        EXPECT_EQ(reader.format(), QByteArray(file.format)) << file.name;
        const QImage image = reader.read();
        // Asserts rather than expects, so the test stops at the first file that fails to read. The
        // reader's error text is added to the failure.
        ASSERT_FALSE(image.isNull()) << file.name << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), file.size) << file.name;
        if (file.maxColours > 0) {
            EXPECT_LE(distinctColours(image), file.maxColours) << file.name;
        }
    }
}

TEST(SkinPictures, AccessorsHandOutThePictures) {
    const std::pair<QPixmap (*)(), QSize> accessors[] = {
        {WindowBackgroundPicture, {612, 228}}, {LoginBackgroundPicture, {299, 151}},
        {ButtonNormalPicture, {69, 24}},       {ButtonHotPicture, {69, 24}},
        {ButtonDisabledPicture, {70, 25}},     {TitleStripPicture, {3, 63}},
        {LeftBorderPicture, {5, 220}},         {RightBorderPicture, {5, 220}},
        {BottomBorderPicture, {220, 5}},       {CloseNormalPicture, {16, 16}},
        {CloseHotPicture, {16, 16}},           {ExitButtonNormalPicture, {72, 72}},
        {ExitButtonPressedPicture, {72, 72}},
    };
    // Goes through the accessors rather than the files. A wrong file name in an accessor shows up
    // as a null pixmap whose size is 0 x 0.
    for (const auto& [picture, size] : accessors) EXPECT_EQ(picture().size(), size);
}

TEST(SkinPictures, ProgramIconHoldsThreeSizesWithTransparentCorners) {
    const QIcon icon = ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // For each side it checks three things: that size is among the icon's sizes, the top-left
    // pixel is fully transparent, and the point at half width, three quarters down, is fully
    // opaque.
    for (int side : {48, 32, 16}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side)) << side;
        EXPECT_TRUE(image.hasAlphaChannel()) << side;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side * 3 / 4)), 255) << side; // the chest
    }
}

TEST(SkinPictures, ColoursTheWindowsDependOn) {
    const QImage strip = TitleStripPicture().toImage();
    // Column 1 is the middle of the 3-pixel strip. Row 62 is its last row, where the GIF's
    // transparent colour must decode to alpha 0.
    EXPECT_EQ(strip.pixelColor(1, 0), QColor(27, 155, 232));
    EXPECT_EQ(qAlpha(strip.pixel(1, 62)), 0) << "white is the strip's transparent colour";

    // Each border strip is sampled at the middle of its length, on its outer edge: column 0 of the
    // left strip, column 4 of the right and row 4 of the bottom.
    EXPECT_EQ(LeftBorderPicture().toImage().pixelColor(0, 100), QColor(82, 161, 212));
    EXPECT_EQ(RightBorderPicture().toImage().pixelColor(4, 100), QColor(82, 161, 212));
    EXPECT_EQ(BottomBorderPicture().toImage().pixelColor(100, 4), QColor(82, 161, 212));

    const QImage disabled = ButtonDisabledPicture().toImage();
    // (35, 12) is near the centre of the 70 x 25 face, while its corner must stay plain white.
    EXPECT_EQ(disabled.pixelColor(35, 12), QColor(160, 216, 249));
    EXPECT_EQ(disabled.pixelColor(0, 0), QColor(Qt::white));

    // The exit button's surroundings must be exactly white: that colour is
    // cut out when the button is drawn.
    for (const QPixmap& exit : {ExitButtonNormalPicture(), ExitButtonPressedPicture()}) {
        const QImage image = exit.toImage();
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(71, 71), QColor(Qt::white));
        // (36, 60) lies inside the round button, below its centre. It must not be white, or it
        // would be cut out along with the surround.
        EXPECT_NE(image.pixelColor(36, 60), QColor(Qt::white));
    }
}
