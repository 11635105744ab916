#pragma once
// A start of the program inside the test: its own program directory and
// runtime directory (so its single-instance guard is its own), message boxes
// answered from a script, and the program's ends recorded.
#include <QObject>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

#include "accounts/tests/UserFileFixture.h"
#include "ui/MessageBox.h"
#include "ui/testing/ProgramEndRecorder.h"

namespace qs::testing {

class StartUpFixture : public UserFileFixture {
protected:
    StartUpFixture();
    ~StartUpFixture() override;

    // Loads the splash window; the hand-over counts and then runs `handOver_`;
    // `prepareLogin_`, when set, is what the wait prepares.
    void start();

    // The splash window while it has not been destroyed.
    QWidget* splash();

    void expectBox(int index, const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon,
                   QWidget* owner);

    ui::testing::ProgramEndRecorder ends_;
    QTemporaryDir runtimeDirectory_;
    QByteArray previousRuntimeDirectory_;
    QObject watches_;
    std::function<void()> handOver_;
    // Given to the splash window to make the login window during its wait.
    std::function<void()> prepareLogin_;
    int handOvers_ = 0;
};

} // namespace qs::testing
