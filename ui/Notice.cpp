/*
 * Places a pale, click-through label on a control's window. ShowNotice reuses or creates the
 * window's one notice, sets its text and measures it at a few widths. It then scans the window on
 * a grid for the free rectangle nearest the control, first avoiding controls and texts, then
 * controls only, before a fixed fallback below the control. A single-shot timer owned by the label
 * hides it.
 */
#include "ui/Notice.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace qs::ui {
namespace {

const QString kNoticeName = QStringLiteral("浮动提示");
constexpr int kStep = 4;   // the grid the free spot is looked for on
constexpr int kMargin = 2; // kept clear around controls and the window's edge
// Candidate widths, widest first; a text that fits unwrapped within a width keeps its natural size
// there.
constexpr int kWidths[] = {220, 180, 140, 110};

// What a person clicks or types into.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// What a person reads: a label that shows a text.
bool isText(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label != nullptr && !label->text().isEmpty();
}

QRect rectIn(const QWidget* window, const QWidget* widget) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

struct Obstacles {
    std::vector<QRect> controls, texts, menuBars;
};

Obstacles obstaclesOf(QWidget* window, const QWidget* notice) {
    Obstacles found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget == notice || !widget->isVisibleTo(window) || widget->isWindow()) continue;
        // Each rectangle is grown by kMargin on every side, so a spot kept clear of it also keeps
        // that gap.
        const QRect rect = rectIn(window, widget).adjusted(-kMargin, -kMargin, kMargin, kMargin);
        // A menu bar is also a control, so it lands in both lists; the separate list serves only
        // the fallback.
        if (qobject_cast<QMenuBar*>(widget)) found.menuBars.push_back(rect);
        if (isControl(widget))
            found.controls.push_back(rect);
        else if (isText(widget))
            found.texts.push_back(rect);
    }
    return found;
}

bool isFree(const QRect& rect, const std::vector<const std::vector<QRect>*>& kinds) {
    for (const auto* rects : kinds)
        for (const QRect& taken : *rects)
            if (taken.intersects(rect)) return false;
    return true;
}

// The gap between two rectangles, squared: 0 when they touch or overlap.
long long gap(const QRect& a, const QRect& b) {
    // With a spanning x 0 to 9 and b starting at x 12, dx is 3; with a vertical gap of 4 the
    // result is 25.
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// The free spot of one of `sizes` nearest to `anchor`, or nothing.
std::optional<QRect> freeSpot(const QRect& area, const QRect& anchor, const std::vector<QSize>& sizes,
                              const std::vector<const std::vector<QRect>*>& kinds) {
    std::optional<QRect> best;
    long long bestGap = std::numeric_limits<long long>::max();
    for (const QSize& size : sizes) {
        for (int y = area.top() + kMargin; y + size.height() <= area.bottom() - kMargin; y += kStep) {
            for (int x = area.left() + kMargin; x + size.width() <= area.right() - kMargin; x += kStep) {
                const QRect rect(QPoint(x, y), size);
                const long long distance = gap(rect, anchor);
                // The cheap distance test comes first. On a tie the spot found earlier is kept, so
                // a wider size wins, then a higher spot, then one further left.
                if (distance >= bestGap || !isFree(rect, kinds)) continue;
                best = rect;
                bestGap = distance;
            }
        }
    }
    return best;
}

// Where the notice goes: clear of every control and text; else clear of
// every control; else just below the control, under the menu bar.
QRect placeNotice(QWidget* window, const QWidget* control, QLabel* notice) {
    std::vector<QSize> sizes;
    // Measured without wrapping to get the one-line size, then wrapping is turned back on so
    // heightForWidth gives wrapped heights for the narrower widths.
    notice->setWordWrap(false);
    const QSize natural = notice->sizeHint();
    notice->setWordWrap(true);
    for (int width : kWidths) {
        const QSize size = natural.width() <= width ? natural : QSize(width, notice->heightForWidth(width));
        // Only consecutive duplicates are dropped: a notice narrow enough for all four widths
        // yields a single size.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    const QRect area = window->rect();
    const QRect anchor = rectIn(window, control);
    const Obstacles obstacles = obstaclesOf(window, notice);
    // Two passes: the first also avoids labels that show text, the second gives those up and
    // avoids controls alone.
    for (const auto& kinds : {std::vector{&obstacles.controls, &obstacles.texts}, std::vector{&obstacles.controls}})
        if (const auto spot = freeSpot(area, anchor, sizes, kinds)) return *spot;

    // Fallback: the widest size just below the control, pushed under any menu bar it would
    // overlap, then clamped into the window.
    QRect rect(anchor.bottomLeft() + QPoint(0, kMargin + 1), sizes.front());
    for (const QRect& bar : obstacles.menuBars)
        if (rect.intersects(bar)) rect.moveTop(bar.bottom() + 1);
    rect.moveRight(std::min(rect.right(), area.right()));
    // The left clamp comes after the right one, so a notice wider than the window keeps its left
    // edge in view.
    rect.moveLeft(std::max(rect.left(), area.left()));
    rect.moveBottom(std::min(rect.bottom(), area.bottom()));
    return rect;
}

QLabel* noticeOf(QWidget* window) {
    // One notice per window, found as a direct child by its object name; later calls reuse it.
    if (auto* existing = window->findChild<QLabel*>(kNoticeName, Qt::FindDirectChildrenOnly)) return existing;
    auto* notice = new QLabel(window);
    notice->setObjectName(kNoticeName);
    notice->setWordWrap(true);
    notice->setFocusPolicy(Qt::NoFocus);
    // Clicks and the pointer go through to what lies under it.
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(255, 255, 225); color: black; border: 1px solid rgb(118, 118, "
                       "118); padding: 2px 4px; }"));
    // Owned by the notice, so ShowNotice finds it with findChild; restarting it gives a new text
    // the full delay again.
    auto* timer = new QTimer(notice);
    timer->setObjectName(QStringLiteral("提示计时"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, notice, &QWidget::hide);
    notice->hide();
    return notice;
}

} // namespace

void ShowNotice(QWidget* control, const QString& text) {
    if (control == nullptr || text.isEmpty()) return;
    QWidget* window = control->window();
    QLabel* notice = noticeOf(window);
    notice->setText(text);
    // Polishing first applies the style sheet, so its border and padding count in the sizes
    // measured.
    notice->ensurePolished();
    notice->setGeometry(placeNotice(window, control, notice));
    notice->show();
    notice->raise();
    notice->findChild<QTimer*>()->start(kNoticeMs);
}

QLabel* ShownNotice(QWidget* window) {
    QLabel* notice = window ? window->findChild<QLabel*>(kNoticeName, Qt::FindDirectChildrenOnly) : nullptr;
    return notice != nullptr && notice->isVisibleTo(window) ? notice : nullptr;
}

} // namespace qs::ui
