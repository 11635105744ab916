/*
 * Lets an effect go on only while its window exists, otherwise ending the program with code 0.
 */
#include "ui/ProgramEnd.h"
#include "ui/effects/EffectWindow.h"
#include "ui/effects/WindowEffects.h"

namespace qs::ui {

bool EnsureWindowAlive(const EffectWindow& window) {
    if (window.exists()) return true;
    EndProgram(0);
    return false;
}

} // namespace qs::ui
