/*
 * Installs a program-end handler that appends each code to codes_, and clears it again on
 * destruction.
 */
#include "ui/testing/ProgramEndRecorder.h"

#include "ui/ProgramEnd.h"

namespace qs::ui::testing {

ProgramEndRecorder::ProgramEndRecorder() {
    SetProgramEndHandler([this](int code) { codes_.push_back(code); });
}

ProgramEndRecorder::~ProgramEndRecorder() { SetProgramEndHandler({}); }

} // namespace qs::ui::testing
