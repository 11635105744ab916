// The windows drawn on the skin stay readable under a dark desktop palette:
// each label's text against the skin behind it, and each box's text against
// the box, measured from grabs of the real windows.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/tests/MainWindowDriver.h"
#include "ui/ReportList.h"
#include "ui/testing/Contrast.h"
#include "views/DetailWindow.h"
#include "views/ListWindow.h"

namespace qs::testing {
namespace {

using ui::testing::ContrastRatio;

// The colour in `area` of `with` that stands out most from `without`.
QRgb mostDistinct(const QImage& with, const QImage& without, const QRect& area) {
    QRgb found = with.pixel(area.topLeft());
    double best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double c = ContrastRatio(with.pixel(x, y), without.pixel(x, y));
            if (c > best) best = c, found = with.pixel(x, y);
        }
    return found;
}

struct LabelLook {
    QRgb text;       // the colour its glyphs are drawn in
    double contrast; // against the worst spot of the skin behind them
};

// The window grabbed with the label and without it: the label's text colour
// and its contrast to the skin right under its glyphs.
LabelLook labelLook(QWidget* window, QLabel* label) {
    const QImage with = window->grab().toImage();
    label->hide();
    const QImage without = window->grab().toImage();
    label->show();
    const QRect area = QRect(label->mapTo(window, QPoint(0, 0)), label->size()) & with.rect();
    const QRgb text = mostDistinct(with, without, area);
    // The skin right under the text: where the label changes the window.
    double worst = std::numeric_limits<double>::max();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                worst = std::min(worst, ContrastRatio(text, without.pixel(x, y)));
    return {text, worst};
}

// A box's text against the box: its most common colour is its face.
double boxContrast(QWidget* box) {
    const QImage image = box->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb face = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), face = it.key();
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) best = std::max(best, ContrastRatio(image.pixel(x, y), face));
    return best;
}

// Every shown label with text, and every shown box with text, of the window.
// A label whose colour the window's design gives (a title on the title
// strip) keeps exactly that colour; the others, drawn in the palette's
// text colour, stand out from the skin by more than 4.5:1.
void expectReadable(QWidget* window, const char* name) {
    SCOPED_TRACE(name);
    int measured = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || label->window() != window) continue;
        const LabelLook look = labelLook(window, label);
        const std::string what = label->objectName().toStdString() + " " + label->text().toStdString();
        if (label->testAttribute(Qt::WA_SetPalette)) {
            const QColor designed = label->palette().color(QPalette::WindowText);
            EXPECT_LE(std::abs(qRed(look.text) - designed.red()) + std::abs(qGreen(look.text) - designed.green()) +
                          std::abs(qBlue(look.text) - designed.blue()),
                      24)
                << what << " " << QColor(look.text).name().toStdString();
        } else {
            EXPECT_GT(look.contrast, 4.5) << what;
        }
        ++measured;
    }
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        QWidget* whole = box;
        if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(box->parentWidget())) whole = spinBox; // a date box
        // A disabled box is greyed out on purpose.
        if (!whole->isVisibleTo(window) || !whole->isEnabled() || box->text().isEmpty() || box->window() != window)
            continue;
        EXPECT_GT(boxContrast(whole), 4.5) << whole->objectName().toStdString();
        ++measured;
    }
    EXPECT_GT(measured, 5);
}

class SkinContrast : public MainWindowTest {
protected:
    SkinContrast() : before_(QApplication::palette()) {
        // A dark desktop palette, as a dark theme gives.
        QApplication::setPalette(ui::testing::DarkThemePalette());
    }
    ~SkinContrast() override { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

TEST_F(SkinContrast, LabelsAndBoxesOfTheMainListAndDetailWindowsStayReadable) {
    MainWindow::SetListWindowHooks({&ListWindow::Open, &ListWindow::IsOpen});
    browse(3, 2);
    expectReadable(window.get(), "main");

    click("列表");
    ListWindow* list = ListWindow::Current();
    ASSERT_NE(list, nullptr);
    expectReadable(list, "list");

    auto* rows = list->findChild<ui::ReportList*>();
    ASSERT_NE(rows, nullptr);
    const QModelIndex second = rows->model()->index(1, 0);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(second).center());
    bool measured = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DetailWindow* detail = DetailWindow::Current();
        // The title is set once the window shows its record.
        auto* title = detail != nullptr ? detail->findChild<QLabel*>(QStringLiteral("透明标签1")) : nullptr;
        if (title == nullptr || !title->text().startsWith(u'[')) return;
        poll.stop();
        expectReadable(detail, "detail");
        measured = true;
        delete detail;
    });
    poll.start();
    list->menuItem(QStringLiteral("查看详细"))->trigger();
    EXPECT_TRUE(measured);

    delete ListWindow::Current();
    MainWindow::SetListWindowHooks({});
}

} // namespace
} // namespace qs::testing
