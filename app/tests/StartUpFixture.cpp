/*
 * Gives each start test its own XDG_RUNTIME_DIR for the life of the fixture and drives the splash
 * window's load. start() hands SplashWindow::Load a callback that counts the hand-over before
 * running handOver_, and expectBox checks one recorded message box field by field. The destructor
 * disposes of leftover splash windows before the environment is put back.
 */
#include "StartUpFixture.h"

#include "WindowSearch.h"
#include "app/SplashWindow.h"
#include "ui/testing/ScriptedMessageBoxes.h"

namespace qs::testing {

// The earlier XDG_RUNTIME_DIR is read in the initializer, before the body replaces it, so the
// destructor can restore it.
StartUpFixture::StartUpFixture() : previousRuntimeDirectory_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", runtimeDirectory_.path().toLocal8Bit());
}

StartUpFixture::~StartUpFixture() {
    // Every splash window still open is queued for deletion, and RunDeferredDeletes is called
    // before XDG_RUNTIME_DIR gets its earlier value back.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<SplashWindow*>(window)) window->deleteLater();
    RunDeferredDeletes();
    qputenv("XDG_RUNTIME_DIR", previousRuntimeDirectory_);
}

void StartUpFixture::start() {
    SplashWindow::Load(
        [this] {
            // The count is raised before handOver_ runs, so a handOver_ callback already sees 1;
            // an empty handOver_ is skipped.
            ++handOvers_;
            if (handOver_) handOver_();
        },
        prepareLogin_);
}

QWidget* StartUpFixture::splash() { return FindWindow<SplashWindow>(); }

void StartUpFixture::expectBox(int index, const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon,
                               QWidget* owner) {
    SCOPED_TRACE("message box " + std::to_string(index));
    // ASSERT_LT returns from expectBox at once when index is past the recorded boxes, so boxes()
    // is never read out of range.
    ASSERT_LT(index, boxes_.count());
    const ui::MessageBoxRequest& box = boxes_.boxes()[index];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(box.icon, icon);
    // A box must be owned even when the expected owner is nullptr.
    EXPECT_TRUE(box.owned);
    EXPECT_EQ(box.owner, owner);
}

} // namespace qs::testing
