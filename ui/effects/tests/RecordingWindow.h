#pragma once
// A window for the effect loops that records every call in order, as short
// texts ("alpha 11", "top 175", "delay 1", "alive", ...), keeps its size and
// place like a real window, and can vanish at a chosen wait, as a window does
// when one of its handlers destroys it while an effect waits.
#include "ui/effects/EffectWindow.h"
#include "ui/testing/ProgramEndRecorder.h"

#include <functional>
#include <string>
#include <vector>

namespace qs::ui::testing {

class RecordingWindow final : public EffectWindow {
public:
    // Outer geometry; the frame adds `frameWidth` x `frameHeight` around the
    // client area, all of it above the client area (a title bar).
    int outerWidth = 0, outerHeight = 0, x = 0, y = 0;
    int frameWidth = 0, frameHeight = 0;
    int screenW = 1024, screenH = 768;
    int randomAnswer = 1;
    // The window is gone after this many waits (delay or processEvents).
    int vanishAtWait = -1;

    mutable std::vector<std::string> log; // exists() is const but recorded
    // Calls that set something on the window after it vanished.
    std::vector<std::string> touchedAfterVanishing;

    RecordingWindow(int width, int height, int left = 0, int top = 0)
        : outerWidth(width), outerHeight(height), x(left), y(top) {}

    bool exists() const override {
        record("alive");
        return alive_;
    }
    int width() const override { return outerWidth; }
    int height() const override { return outerHeight; }
    void setWidth(int v) override {
        set("width", v);
        outerWidth = v;
    }
    void setHeight(int v) override {
        set("height", v);
        outerHeight = v;
    }
    int left() const override { return x; }
    int top() const override { return y; }
    void setLeft(int v) override {
        set("left", v);
        x = v;
    }
    void setTop(int v) override {
        set("top", v);
        y = v;
    }
    int clientWidth() const override { return outerWidth - frameWidth; }
    int clientHeight() const override { return outerHeight - frameHeight; }
    int clientOriginX() const override { return x + frameWidth / 2; }
    int clientOriginY() const override { return y + frameHeight; }
    void show() override { set("show"); }
    void setAlpha(int v) override { set("alpha", v); }
    void centre() override { set("centre"); }
    void destroy() override { set("destroy"); }
    int screenWidth() const override { return screenW; }
    int screenHeight() const override { return screenH; }
    void delay(int ms) override {
        record("delay " + std::to_string(ms));
        waited();
    }
    void processEvents() override {
        record("events");
        waited();
    }
    int randomFrom1To(int n) override {
        record("random " + std::to_string(n));
        return randomAnswer;
    }

    // The values of the calls named `what` ("top", "alpha", ...), in order.
    std::vector<int> valuesOf(const std::string& what) const {
        std::vector<int> values;
        const std::string prefix = what + " ";
        for (const auto& entry : log)
            if (entry.rfind(prefix, 0) == 0) values.push_back(std::stoi(entry.substr(prefix.size())));
        return values;
    }

private:
    void record(const std::string& entry) const { log.push_back(entry); }
    void set(const std::string& what, int v) { set(what + " " + std::to_string(v)); }
    void set(const std::string& entry) {
        record(entry);
        if (!alive_) touchedAfterVanishing.push_back(entry);
    }
    void waited() {
        if (++waits_ == vanishAtWait) alive_ = false;
    }

    bool alive_ = true;
    int waits_ = 0;
};

// The numbers from `from` to `to` in steps of `step` (both ends included).
inline std::vector<int> steps(int from, int to, int step) {
    std::vector<int> values;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
    return values;
}

} // namespace qs::ui::testing
