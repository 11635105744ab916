/*
 * Picks a text and background pair for each row mark, treating the palette as dark when its active
 * base is less light than its active text, so a light-on-black theme gets dark tints with light
 * text.
 */
#include "ui/MarkedRows.h"

namespace qs::ui {

ColourPair MarkedRowColours(RowMark mark, const QPalette& palette) {
    const bool dark = palette.color(QPalette::Active, QPalette::Base).lightness() <
                      palette.color(QPalette::Active, QPalette::Text).lightness();
    switch (mark) {
        case RowMark::Problem:
            return dark ? ColourPair{QColor(255, 224, 224), QColor(110, 30, 30)}
                        : ColourPair{QColor(110, 0, 0), QColor(255, 214, 214)};
        case RowMark::Warning:
            break;
    }
    return dark ? ColourPair{QColor(255, 240, 200), QColor(92, 70, 10)}
                : ColourPair{QColor(90, 60, 0), QColor(255, 244, 204)};
}

} // namespace qs::ui
