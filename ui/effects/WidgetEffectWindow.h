#pragma once
// The effects' view of a real top-level QWidget. It holds the widget through
// a QPointer, so once the widget is destroyed (by a handler that ran while
// an effect waited) every call becomes harmless: setters do nothing and
// getters answer 0.
#include "ui/effects/EffectWindow.h"

#include <QPointer>
#include <QWidget>

namespace qs::ui {

class WidgetEffectWindow final : public EffectWindow {
public:
    explicit WidgetEffectWindow(QWidget* widget);

    bool exists() const override;
    int width() const override;
    int height() const override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    int left() const override;
    int top() const override;
    void setLeft(int left) override;
    void setTop(int top) override;
    int clientWidth() const override;
    int clientHeight() const override;
    int clientOriginX() const override;
    int clientOriginY() const override;
    void show() override;
    void setAlpha(int alpha) override;
    void centre() override;
    void destroy() override;
    int screenWidth() const override;
    int screenHeight() const override;
    void delay(int ms) override;
    void processEvents() override;
    int randomFrom1To(int n) override;

private:
    // Outer size minus client size: what the frame and title bar add.
    QSize frameExtra() const;
    void resizeOuter(int width, int height);

    QPointer<QWidget> widget_;
};

} // namespace qs::ui
