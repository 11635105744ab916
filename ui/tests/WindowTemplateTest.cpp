// Window-level settings: outline, frames, Esc and Enter, dragging, the
// stretched background and the start position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include "ui/PictureBox.h"
#include "ui/TransparentLabel.h"
#include "ui/WindowTemplate.h"
#include "ui/skin/SkinPictures.h"

namespace qs::ui {
namespace {

// The corner size is the smaller side divided by 5 and floored: 152 / 5 = 30.4 gives 30, 176 gives
// 35, 380 gives 76, 9 gives 1 and 4 gives 0.
TEST(RoundedOutlineTest, CornerSizeIsAFifthOfTheSmallerSideRoundedDown) {
    struct Case {
        QSize size;
        int e;
    };
    for (const Case& c : {Case{{300, 152}, 30}, Case{{328, 176}, 35}, Case{{599, 380}, 76}, Case{{304, 154}, 30},
                          Case{{4, 100}, 0}, Case{{9, 9}, 1}}) {
        EXPECT_EQ(RoundedCornerSize(c.size), c.e) << c.size.width() << "x" << c.size.height();
    }
}

TEST(RoundedOutlineTest, CutsTheCornersAndKeepsTheEdges) {
    const QSize size(300, 152); // e = 30
    const QRegion outline = RoundedOutline(size);
    // With e = 30, points on the diagonal near each corner, such as (3, 3), are cut away, while
    // (8, 8) and the edge midpoints stay.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(299, 0), QPoint(0, 151), QPoint(299, 151), QPoint(3, 3), QPoint(296, 148)})
        EXPECT_FALSE(outline.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside : {QPoint(15, 0), QPoint(150, 0), QPoint(0, 76), QPoint(299, 76), QPoint(150, 151),
                          QPoint(15, 15), QPoint(284, 136), QPoint(8, 8)})
        EXPECT_TRUE(outline.contains(inside)) << inside.x() << "," << inside.y();
    // The cut corners still leave the full 300 x 152 bounding box.
    EXPECT_EQ(outline.boundingRect(), QRect(QPoint(0, 0), size));
}

// A 4-pixel side gives a corner size of 0, so nothing is cut.
TEST(RoundedOutlineTest, TinyWindowsStayRectangular) { EXPECT_EQ(RoundedOutline({4, 100}), QRegion(0, 0, 4, 100)); }

// A window that records close requests and refuses them when told to.
class RecordingWindow : public QWidget {
public:
    int closeRequests = 0;
    // Close requests are refused by default, so a test can see the window stay open after Esc.
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        if (refuse) event->ignore();
    }
};

// Key events reach the focused control only once the window is active. A failed ASSERT ends only
// this helper.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(WindowTemplateTest, LoginWindowHasItsRoundedMaskAgainAfterEveryResize) {
    RecordingWindow window;
    ApplyWindowTemplate(&window, windows::Login());
    EXPECT_EQ(window.size(), QSize(300, 152));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.mask(), RoundedOutline({300, 152}));
    window.show();
    // The mask is worked out again for the new size while the window is shown.
    window.resize(100, 40); // as the reveal grows the window
    EXPECT_EQ(window.mask(), RoundedOutline({100, 40}));
}

TEST(WindowTemplateTest, FramesOfTheFixedWindows) {
    QWidget account;
    ApplyWindowTemplate(&account, windows::Account());
    const Qt::WindowFlags a = account.windowFlags();
    EXPECT_TRUE(a & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(a & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(a & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes fix the size.
    EXPECT_EQ(account.minimumSize(), account.maximumSize());
    // 301 x 155 and 612 x 488 from frame edge to frame edge.
    EXPECT_EQ(account.size(), QSize(301 - 6, 155 - 29));

    QWidget main;
    ApplyWindowTemplate(&main, windows::Main());
    const Qt::WindowFlags m = main.windowFlags();
    EXPECT_TRUE(m & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(m & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(m & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(m & Qt::FramelessWindowHint);
    EXPECT_EQ(main.size(), QSize(612 - 6, 488 - 29));
}

TEST(WindowTemplateTest, OnlyTheSplashWindowStaysOffTheTaskbar) {
    QWidget splash, list;
    ApplyWindowTemplate(&splash, windows::Splash());
    ApplyWindowTemplate(&list, windows::List());
    EXPECT_EQ(splash.windowType(), Qt::Tool);
    EXPECT_EQ(list.windowType(), Qt::Window);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

// The login and account windows are given no icon of their own, and on the
// first start the account window has no owner to take one from: they show
// the program's icon in their title bar and on the taskbar, not a blank one.
TEST(WindowTemplateTest, WindowsWithoutAnIconOfTheirOwnShowTheProgramIcon) {
    // The icons are compared as 16 x 16 images.
    const QImage program = ProgramIcon().pixmap(16, 16).toImage();
    for (const auto& [name, settings] :
         {std::pair{"login", windows::Login()}, std::pair{"account", windows::Account()}}) {
        QDialog window;
        ApplyWindowTemplate(&window, settings);
        EXPECT_EQ(window.windowIcon().pixmap(16, 16).toImage(), program) << name;
    }
}

// A framed window is centred by its outer size, frame included, even before
// the window manager has framed it (until then its frame is the design's).
TEST(WindowTemplateTest, StartsCentredOnTheScreenFrameIncluded) {
    const struct {
        const char* name;
        WindowTemplate settings;
    } cases[] = {{"list", windows::List()}, {"main", windows::Main()}, {"account", windows::Account()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        ApplyWindowTemplate(&window, c.settings);
        // The outer rectangle is the position plus the design size, frame included. The 1-pixel
        // tolerance allows for halving an odd difference.
        QRect outer(window.pos(), c.settings.size);
        const QPoint centre = window.screen()->availableGeometry().center();
        EXPECT_NEAR(outer.center().x(), centre.x(), 1);
        EXPECT_NEAR(outer.center().y(), centre.y(), 1);
    }
}

// A dark desktop palette, as a dark theme gives.
QPalette darkPalette() {
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

// Windows on the skin keep the light palette, before and after the desktop's
// palette turns dark; a dialog opened over them follows the desktop.
TEST(WindowTemplateTest, SkinnedWindowsKeepTheirLightPaletteAndDialogsFollowTheDesktop) {
    // The early window is skinned before the palette turns dark and the late one after. The saved
    // palette is put back at the end, which EXPECT failures do not skip.
    const QPalette before = QApplication::palette();
    QWidget early;
    auto* earlyLabel = new TransparentLabel(QStringLiteral("姓名"), &early);
    SetWindowBackground(&early, QPixmap(10, 10));
    QApplication::setPalette(darkPalette());
    QWidget late;
    auto* lateBox = new QLineEdit(&late);
    SetWindowBackground(&late, QPixmap(10, 10));
    QDialog dialog(&late);
    auto* dialogLabel = new QLabel(QStringLiteral("文件名"), &dialog);

    EXPECT_EQ(earlyLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(lateBox->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(lateBox->palette().color(QPalette::Text), QColor(Qt::black));
    // The whole palette of a skinned window equals SkinPalette().
    EXPECT_EQ(late.palette(), SkinPalette());
    // The dialog's label follows the dark desktop and shows white text.
    EXPECT_EQ(dialogLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    QApplication::setPalette(before);
}

// The notes box of the main window, drawn at each scale: its left and
// bottom frame lines show (at 1.5 the box's own area used to cover them).
TEST(WindowTemplateTest, BoxFramesStayWholeAtEveryScale) {
    QWidget window;
    window.resize(612, 488);
    auto* notes = new QPlainTextEdit(&window);
    // The box takes the notes box geometry of the 612 x 488 main window, with a scroll bar always
    // shown.
    const QRect box(79, 143, 308, 250);
    notes->setGeometry(box);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPixmap skin(8, 8);
    skin.fill(QColor(236, 242, 250));
    SetWindowBackground(&window, skin);
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(scale);
        // The pixmap is sized in device pixels, and the device pixel ratio makes render draw at
        // logical size: at 1.5 it is 918 x 732.
        QPixmap picture((QSizeF(window.size()) * scale).toSize());
        picture.setDevicePixelRatio(scale);
        window.render(&picture);
        const QImage image = picture.toImage();
        // A line is there when some device row (column) across the edge is
        // drawn darker than the white box and the light skin.
        const auto lineAcross = [&](int from, int to, auto pixelAt) {
            for (int k = from; k <= to; ++k)
                if (qGray(pixelAt(k)) < 215) return true;
            return false;
        };
        // The probe lines run 100 pixels into the box, in device pixels: at 1.5, (79 + 100) * 1.5
        // = 268.5 becomes 268. box.bottom() is 143 + 250 - 1 = 392, so at 1.5 the bottom search
        // covers device rows 586 to 591.
        const int middleX = int((box.left() + 100) * scale), middleY = int((box.top() + 100) * scale);
        EXPECT_TRUE(lineAcross(int((box.bottom() - 1) * scale), int((box.bottom() + 2) * scale), [&](int y) {
            return image.pixel(middleX, y);
        })) << "bottom";
        EXPECT_TRUE(lineAcross(int((box.left() - 1) * scale), int((box.left() + 1) * scale), [&](int x) {
            return image.pixel(x, middleY);
        })) << "left";
    }
}

TEST(WindowTemplateTest, EscFromAnyControlIsACloseRequestTheWindowMayRefuse) {
    RecordingWindow window;
    auto* edit = new QLineEdit(&window);
    ApplyWindowTemplate(&window, windows::Login());
    showActive(window);
    edit->setFocus();
    // Esc pressed in a child control reaches the window as a close request, which is refused here.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_TRUE(window.isVisible());
    window.refuse = false;
    // Once refusing is off, the same request closes the window.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowTemplateTest, EscDoesNothingWhereTheWindowSaysSoEvenInADialog) {
    RecordingWindow splash;
    ApplyWindowTemplate(&splash, windows::Splash());
    showActive(splash);
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_EQ(splash.closeRequests, 0);

    // The dialog uses the Splash settings with a taskbar button, and Esc must still leave it open.
    QDialog dialog;
    WindowTemplate settings = windows::Splash();
    settings.taskbarButton = true;
    ApplyWindowTemplate(&dialog, settings);
    showActive(dialog);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(WindowTemplateTest, EnterMovesTheFocusButTheNotesBoxKeepsItsEnter) {
    QWidget window;
    auto* name = new QLineEdit(&window);
    auto* company = new QLineEdit(&window);
    auto* notes = new QTextEdit(&window);
    auto* address = new QLineEdit(&window);
    ApplyWindowTemplate(&window, windows::Main());
    showActive(window);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(company->hasFocus());
    // Keypad Enter moves the focus just as Return does.
    QTest::keyClick(company, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(notes->hasFocus());
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_TRUE(notes->hasFocus());
    // In the rich text box Return stays a newline and the focus does not move.
    EXPECT_EQ(notes->toPlainText(), "\n");
    address->setFocus();
    QTest::keyClick(address, Qt::Key_Return);
    // Return in the last edit wraps round to the first control.
    EXPECT_TRUE(name->hasFocus()); // round the chain
}

TEST(WindowTemplateTest, EnterStaysPutInOtherWindows) {
    QWidget window;
    auto* first = new QLineEdit(&window);
    new QLineEdit(&window);
    ApplyWindowTemplate(&window, windows::Detail());
    showActive(window);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // In the Detail window Return leaves the focus where it was.
    EXPECT_TRUE(first->hasFocus());
}

// Sends a press, moves halfway and then the whole way, and a release straight to the target, each
// with a matching global position, so the window should move by `by`.
void drag(QWidget* target, QPoint from, QPoint by) {
    const QPoint global = target->mapToGlobal(from);
    auto send = [target](QEvent::Type type, QPoint local, QPoint globalPos, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(globalPos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + by / 2, global + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton);
}

TEST(WindowTemplateTest, ListWindowIsDraggedByItsBackgroundAndPictureBoxes) {
    QWidget window;
    auto* strip = new PictureBox(&window);
    strip->setGeometry(0, 0, 599, 20);
    auto* title = new TransparentLabel("列表查看 -- ", strip);
    title->setGeometry(15, 2, 265, 19);
    ApplyWindowTemplate(&window, windows::List());
    showActive(window);
    const QPoint start = window.pos();

    drag(strip, {100, 10}, {30, 20});
    // Dragging the picture strip moves the window by the same (30, 20).
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    drag(&window, {300, 200}, {-10, 5});
    // Moves add up: (30, 20) + (-10, 5) = (20, 25).
    EXPECT_EQ(window.pos(), start + QPoint(20, 25));
    // A press on the title label falls through to its strip.
    drag(title, {5, 5}, {1, 1});
    // Adding (1, 1) gives (21, 26).
    EXPECT_EQ(window.pos(), start + QPoint(21, 26));
}

TEST(WindowTemplateTest, DetailWindowCannotBeDragged) {
    QWidget window;
    auto* strip = new PictureBox(&window);
    strip->setGeometry(0, 0, 612, 20);
    ApplyWindowTemplate(&window, windows::Detail());
    showActive(window);
    const QPoint start = window.pos();
    drag(strip, {100, 10}, {30, 20});
    drag(&window, {300, 200}, {30, 20});
    // Neither the strip nor the background moves the Detail window.
    EXPECT_EQ(window.pos(), start);
}

TEST(WindowTemplateTest, BackgroundIsStretchedOverTheWholeWindow) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::yellow);
    QWidget window;
    ApplyWindowTemplate(&window, windows::Detail());
    SetWindowBackground(&window, QPixmap::fromImage(picture));
    // The window is captured without being shown. Each of the four pixels of the 2 x 2 picture
    // covers a quarter of the window, so a point near each corner shows that pixel's colour.
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(600, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(10, 478), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(600, 478), QColor(Qt::yellow));
}

} // namespace
} // namespace qs::ui
