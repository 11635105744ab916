#pragma once
// The counting loop every effect runs: v from `from` in steps of `step`
// while v has not passed `to` (v <= to for a step of 0 or more, v >= to for
// a negative one); both ends count when reached exactly. The body answers
// whether to go on. The step must not be 0.

namespace qs::ui {

template <typename Body>
void forEachStep(int from, int to, int step, Body body) {
    const auto notPast = [&](int v) { return step >= 0 ? v <= to : v >= to; };
    for (int v = from; notPast(v); v += step)
        if (!body(v)) return;
}

} // namespace qs::ui
