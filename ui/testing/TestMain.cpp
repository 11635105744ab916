// The main of every window and toolkit test: a QApplication on the offscreen
// platform (unless the environment chose another), the program's font
// substitutions, default GUI font and Chinese locale, and instant delays.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "ui/ChineseLocale.h"
#include "ui/Fonts.h"
#include "ui/Waiting.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::UseDefaultGuiFont();
    qs::ui::UseChineseLocale();
    qs::ui::SetDelayScale(0.0);
    return RUN_ALL_TESTS();
}
