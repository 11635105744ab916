#pragma once
// The colours of rows that stand out from the others in the plain dialogs,
// which follow the desktop's theme: a row in error, a row with a warning.
// Each is a pair, a background and the text drawn on it, chosen together:
// light tints with dark text under a light palette, dark tints with light
// text under a dark one, so a marked row is readable (better than 7:1)
// whatever the theme, and never a light patch with the theme's light text.
#include <QColor>
#include <QPalette>

namespace qs::ui {

enum class RowMark {
    Problem, // a row in error, a damaged backup
    Warning, // a row that will be treated otherwise than the rest
};

struct ColourPair {
    QColor text;
    QColor background;
};

// The pair for `mark` under `palette` (dark when its base is darker than its text).
ColourPair MarkedRowColours(RowMark mark, const QPalette& palette);

} // namespace qs::ui
