#pragma once
// ProgramEndRecorder: while it lives, EndProgram and FatalStop do not end the
// test process; the codes they were given are recorded instead and the calls
// return (the exit clean-ups do not run). FatalStop still shows its message
// box, so pair it with ScriptedMessageBoxes.
//
//   ProgramEndRecorder ends;
//   ... close the window mid-reveal ...
//   EXPECT_EQ(ends.codes(), std::vector<int>{0});
#include <vector>

namespace qs::ui::testing {

class ProgramEndRecorder {
public:
    ProgramEndRecorder();
    ~ProgramEndRecorder();
    ProgramEndRecorder(const ProgramEndRecorder&) = delete;
    ProgramEndRecorder& operator=(const ProgramEndRecorder&) = delete;

    const std::vector<int>& codes() const { return codes_; }
    bool ended() const { return !codes_.empty(); }
    int lastCode() const { return codes_.empty() ? 0 : codes_.back(); }

private:
    std::vector<int> codes_;
};

} // namespace qs::ui::testing
