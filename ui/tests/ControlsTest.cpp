// Faces, shadows, stretching and parts of the toolkit controls, checked on
// the pixels they draw.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "ui/ImageButton.h"
#include "ui/PictureBox.h"
#include "ui/PictureButton.h"
#include "ui/SeparatorLine.h"
#include "ui/StatusBar.h"
#include "ui/TransparentLabel.h"

namespace qs::ui {
namespace {

// The default size matches the PictureButton fixture's 69x24 button, so its faces cover it without
// any stretching.
QPixmap solid(QColor color, QSize size = {69, 24}) {
    QPixmap picture(size);
    picture.fill(color);
    return picture;
}

// Each call grabs a fresh rendering, so the colour reflects the widget's state after the latest
// change.
QColor pixel(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

// Sends enter and leave events straight to the widget, so the hot state changes without any real
// pointer; the enter point (1,1) lies inside every widget used here.
void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

// A widget that paints itself in one colour, as a window background would.
class Backdrop : public QWidget {
public:
    // Starts at 200x60, the TransparentLabel fixture's size; other tests resize it afterwards.
    explicit Backdrop(QColor color) : color_(color) { resize(200, 60); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

class PictureButtonTest : public ::testing::Test {
protected:
    // Red is the normal face, green the hot one and gray the disabled one; blue, the pressed face,
    // is set separately so tests can clear it alone.
    void SetUp() override {
        button.resize(69, 24);
        button.setPictures(solid(Qt::red), solid(Qt::green), solid(Qt::gray));
        button.setPressedPicture(solid(Qt::blue));
    }
    // Samples near the corner, away from a caption centred on the button.
    QColor face() { return pixel(button, 2, 2); }
    PictureButton button;
};

TEST_F(PictureButtonTest, ShowsTheFaceOfEachState) {
    EXPECT_EQ(face(), QColor(Qt::red));
    hover(button, true);
    EXPECT_EQ(face(), QColor(Qt::green));
    // The pressed face wins over the hot one while the mouse is still inside.
    button.setDown(true);
    EXPECT_EQ(face(), QColor(Qt::blue));
    button.setDown(false);
    hover(button, false);
    EXPECT_EQ(face(), QColor(Qt::red));
    button.setEnabled(false);
    EXPECT_EQ(face(), QColor(Qt::gray));
}

// After re-enabling, no fresh enter event has arrived, so the button must not come back hot.
TEST_F(PictureButtonTest, DisablingUnderTheMouseDropsTheHotState) {
    hover(button, true);
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_EQ(face(), QColor(Qt::red));
}

// Without a pressed face, a pressed button shows the hot face; without a disabled face, a disabled
// button shows the normal face.
TEST_F(PictureButtonTest, MissingFacesFallBackToHotThenNormal) {
    button.setPressedPicture({});
    button.setDisabledPicture({});
    button.setDown(true);
    EXPECT_EQ(face(), QColor(Qt::green));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(face(), QColor(Qt::red));
}

// The 70x25 picture is drawn over a 100x40 button; a picture painted at its own size would leave
// the bottom-right pixel (99,39) unpainted.
TEST_F(PictureButtonTest, StretchesTheFaceOverTheButton) {
    button.setDisabledPicture(solid(Qt::gray, {70, 25}));
    button.setEnabled(false);
    button.resize(100, 40);
    EXPECT_EQ(pixel(button, 99, 39), QColor(Qt::gray));
}

// The bounding box of pixels that differ from the face colour.
QRect captionBounds(const QImage& image, QColor faceColor) {
    // Grows by 1x1 rectangles and stays empty when every pixel matches the face colour.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != faceColor) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST_F(PictureButtonTest, DrawsTheCaptionCentredAndNoFocusRectangle) {
    QWidget window;
    QLineEdit other(&window);
    button.setParent(&window);
    button.move(0, 30);
    button.setText("到最前");
    window.show();
    // The window must be active, or setFocus below may not give focus to either widget.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus goes elsewhere first, so the reference image is one of an unfocused button.
    other.setFocus();
    const QImage unfocused = button.grab().toImage();
    const QRect caption = captionBounds(unfocused, Qt::red);
    ASSERT_FALSE(caption.isEmpty());
    // Two pixels of slack allow for the font's rounding.
    EXPECT_NEAR(caption.center().x(), button.rect().center().x(), 2);
    EXPECT_NEAR(caption.center().y(), button.rect().center().y(), 2);

    button.setFocus();
    ASSERT_TRUE(button.hasFocus());
    // The focused rendering must equal the unfocused one pixel for pixel, so no focus rectangle
    // may appear.
    EXPECT_EQ(button.grab().toImage(), unfocused);
    button.setParent(nullptr); // the fixture owns the button
}

TEST_F(PictureButtonTest, ClickRaisesClicked) {
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // A disabled button takes no click, so the count stays at 1.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ImageButtonTest, ShowsHotAndPressedFacesWithNormalAsTheFallback) {
    ImageButton button;
    button.resize(16, 16);
    button.setNormalPicture(solid(Qt::red, {16, 16}));
    button.setPressedPicture(solid(Qt::blue, {16, 16}));
    hover(button, true); // no hot face: the normal one
    EXPECT_EQ(pixel(button, 8, 8), QColor(Qt::red));
    // Setting the hot face while the mouse is still inside shows it at once.
    button.setHotPicture(solid(Qt::green, {16, 16}));
    EXPECT_EQ(pixel(button, 8, 8), QColor(Qt::green));
    button.setDown(true);
    EXPECT_EQ(pixel(button, 8, 8), QColor(Qt::blue));
}

TEST(ImageButtonTest, WhiteAsTransparentColourLetsTheWindowShowThrough) {
    // A white 72x72 face with a blue square from (20,20) to (51,51); (36,36) lies inside the
    // square and (2,2) in the white border.
    QPixmap face(72, 72);
    face.fill(Qt::white);
    QPainter(&face).fillRect(20, 20, 32, 32, Qt::blue);

    Backdrop window(Qt::darkGreen);
    window.resize(100, 100);
    ImageButton button(&window);
    button.setGeometry(0, 0, 72, 72);
    button.setNormalPicture(face);
    // Until a transparent colour is set, white is drawn as it is.
    EXPECT_EQ(pixel(window, 2, 2), QColor(Qt::white));
    button.setTransparentColor(Qt::white);
    EXPECT_EQ(pixel(window, 2, 2), QColor(Qt::darkGreen));
    EXPECT_EQ(pixel(window, 36, 36), QColor(Qt::blue));
}

class TransparentLabelTest : public ::testing::Test {
protected:
    TransparentLabelTest() : window(Qt::blue) {
        // The window is the label's parent and deletes it; the label covers the whole 200x60
        // backdrop.
        label = new TransparentLabel("添加成功！", &window);
        label->setGeometry(0, 0, 200, 60);
        QFont font = label->font();
        font.setPixelSize(20);
        font.setStyleStrategy(QFont::NoAntialias); // exact pixels to compare
        label->setFont(font);
        label->setTextColor(Qt::red);
    }
    // The window is grabbed, not the label, so the text is seen over the backdrop it would show
    // on.
    QImage render() { return window.grab().toImage(); }
    Backdrop window;
    TransparentLabel* label;
};

TEST_F(TransparentLabelTest, DrawsOnlyItsTextOverTheWindow) {
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Any third colour means a filled background or blended edges; the NoAntialias font
            // keeps every text pixel pure red.
            ASSERT_TRUE(c == QColor(Qt::blue) || c == QColor(Qt::red)) << x << "," << y;
            red += c == QColor(Qt::red);
        }
    // More than 20 red pixels shows the text was drawn at all.
    EXPECT_GT(red, 20);
}

TEST_F(TransparentLabelTest, ShadowIsAWhiteCopyOnePixelRightAndDownUnderTheText) {
    const QImage plain = render();
    label->setShadow(true);
    const QImage shadowed = render();
    int white = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool textHere = plain.pixelColor(x, y) == QColor(Qt::red);
            // Guarding x > 0 and y > 0 keeps the up-left lookup inside the image on the first row
            // and column.
            const bool textUpLeft = x > 0 && y > 0 && plain.pixelColor(x - 1, y - 1) == QColor(Qt::red);
            const QColor c = shadowed.pixelColor(x, y);
            // Text pixels must stay red, pixels one step right and down of text must turn white,
            // and all others must stay blue.
            if (textHere)
                ASSERT_EQ(c, QColor(Qt::red)) << "text stays on top at " << x << "," << y;
            else if (textUpLeft)
                ASSERT_EQ(c, QColor(Qt::white)) << "shadow missing at " << x << "," << y;
            else
                ASSERT_EQ(c, QColor(Qt::blue)) << "stray pixel at " << x << "," << y;
            white += c == QColor(Qt::white);
        }
    EXPECT_GT(white, 0);
}

TEST_F(TransparentLabelTest, AlignmentPlacesTheText) {
    label->setText("HHHH"); // letters whose ink fills their cells evenly
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Bounds against the blue backdrop give the text's ink; right-aligned text must end within 5
    // pixels of the label's 199 edge.
    const QRect right = captionBounds(render(), Qt::blue);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const QRect centred = captionBounds(render(), Qt::blue);
    EXPECT_GE(right.right(), 195);
    EXPECT_NEAR(centred.center().x(), 100, 2);
}

// A record's text such as a name "A&B" shows as typed: no character is
// taken for a mnemonic (the labels have no buddy to give the focus to).
TEST_F(TransparentLabelTest, AnAmpersandIsDrawnAsTyped) {
    label->setText("AB");
    const QRect plain = captionBounds(render(), Qt::blue);
    label->setText("A&B");
    const QRect withAmpersand = captionBounds(render(), Qt::blue);
    // Read as a mnemonic, "A&B" would draw only A and B with an underline, no wider than "AB";
    // more than 5 extra pixels shows the ampersand itself was drawn.
    EXPECT_GT(withAmpersand.width(), plain.width() + 5);
}

TEST(PictureBoxTest, StretchesItsPictureNotTiles) {
    // Stretched to 600x20, each source pixel covers a 300x10 quarter. Tiled, the pattern would
    // repeat every 2 pixels, so (590,2), with an even x, would be red instead of green.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::yellow);
    PictureBox box;
    box.resize(600, 20);
    box.setPicture(QPixmap::fromImage(picture));
    const QImage image = box.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(590, 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(10, 17), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(590, 17), QColor(Qt::yellow));
}

TEST(SeparatorLineTest, DrawsOnePixelInItsBlueAlongTheLongSide) {
    Backdrop window(Qt::white);
    window.resize(700, 120);
    SeparatorLine horizontal(&window);
    horizontal.setGeometry(0, 10, 612, 2);
    SeparatorLine vertical(&window);
    vertical.setGeometry(650, 0, 2, 100);
    const QImage image = window.grab().toImage();
    // The horizontal line at y 10 and two pixels tall must colour row 10 but leave row 11 white;
    // the vertical line likewise colours column 650 only.
    const QColor blue(128, 128, 255);
    EXPECT_EQ(image.pixelColor(0, 10), blue);
    EXPECT_EQ(image.pixelColor(611, 10), blue);
    EXPECT_EQ(image.pixelColor(300, 11), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(650, 99), blue);
    EXPECT_EQ(image.pixelColor(651, 50), QColor(Qt::white));
}

TEST(StatusBarTest, PartsAreAddressedByIndexAndOthersIgnored) {
    StatusBar bar;
    bar.resize(620, 20);
    // Parts run side by side: part 2 starts at 130 + 150 = 280, is 150 wide and takes the bar's
    // full 20-pixel height.
    bar.setPartWidths({130, 150, 150, 175});
    bar.setPartText(0, "数据库状态： 未连接");
    bar.setPartText(3, "2011年7月10日 星期日");
    const QImage before = bar.grab().toImage();
    bar.setPartText(4, "不该出现");
    bar.setPartText(-1, "不该出现");
    // Indexes 4 and -1 are out of range, so neither drawing nor stored text may change.
    EXPECT_EQ(bar.grab().toImage(), before);
    EXPECT_EQ(bar.partText(0), "数据库状态： 未连接");
    EXPECT_EQ(bar.partText(3), "2011年7月10日 星期日");
    EXPECT_EQ(bar.partText(4), "");
    EXPECT_EQ(bar.partRect(2), QRect(280, 0, 150, 20));
}

TEST(StatusBarTest, EachTextStaysInsideItsPart) {
    StatusBar bar;
    bar.resize(620, 20);
    bar.setPartWidths({130, 150, 150, 175});
    const QImage empty = bar.grab().toImage();
    bar.setPartText(1, "共有: 12 条数据");
    const QImage written = bar.grab().toImage();
    // The bounding box of pixels that differ between the two renderings; it must fit inside part
    // 1, from x 130 to 279.
    const QRect changed = [&] {
        QRect r;
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x)
                if (empty.pixel(x, y) != written.pixel(x, y)) r |= QRect(x, y, 1, 1);
        return r;
    }();
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(bar.partRect(1).contains(changed));
}

} // namespace
} // namespace qs::ui
