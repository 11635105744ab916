#pragma once
// Readability measured as accessibility guidelines define it (WCAG 2):
// relative luminance and contrast ratio of sRGB colours, the palettes a
// light and a dark desktop theme give, and the contrast of a row of an item
// view as it is drawn.
#include <QAbstractItemView>
#include <QPalette>
#include <QRgb>

namespace qs::ui::testing {

double Luminance(QRgb colour);
// From 1 (the same) to 21 (black on white).
double ContrastRatio(QRgb a, QRgb b);

// A dark theme's palette, and the style's own light one.
QPalette DarkThemePalette();
QPalette LightThemePalette();

// The cell of `row` and `column` of the view as it is drawn now: its
// background (the colour most of the cell is) and the text's contrast to it
// (its glyphs' colour that stands out most). The row is best not selected.
double CellContrast(QAbstractItemView* view, int row, int column);

} // namespace qs::ui::testing
