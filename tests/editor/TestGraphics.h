// Offscreen editor and widgets for the graphics tests: images are made in
// memory instead of read from resources, and calls are recorded.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "framework/editor/IGraphicsOffscreen.h"
#include "framework/editor/IWidget.h"

class TestGraphics : public vexil::IGraphicsOffscreen {
  public:
    using vexil::IGraphicsOffscreen::IGraphicsOffscreen;

    // A strip image for id: width 10, height = id % 1000 (at least 1), each
    // pixel tagged with its row.
    vexil::DrelSurface* DecodePngResource(int resourceId, const char*) override {
        ++decodes;
        // The height comes from the last three digits of the id, with 1 as the floor: id 1050
        // gives 50 rows, while id 2000 or any negative id gives 1 row.
        const int h = resourceId % 1000 > 0 ? resourceId % 1000 : 1;
        auto* s = new vexil::DrelMemorySurface(10, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 10; ++x) s->Row(y)[x] = 0xFF000000u | std::uint32_t(y) << 8 | x;
        return s;
    }

    bool BlitStrip(const vexil::IImageStrip& strip, const vexil::IBox& box, int srcX, int srcY,
                   const vexil::IBlendSpec* blend) override {
        // The source offsets are recorded before the base class draws, so there is one entry per
        // call, in call order, whatever the base returns.
        blits.push_back({srcX, srcY});
        return vexil::IGraphicsOffscreen::BlitStrip(strip, box, srcX, srcY, blend);
    }

    // This writes the base class's paint box directly and marks nothing for redraw.
    void SetPaintBox(const vexil::IBox& b) { paintBox_ = b; }

    struct Blit {
        int srcX, srcY;
    };
    std::vector<Blit> blits;
    // This counter is static and atomic, so decodes by every TestGraphics on any thread add to one
    // shared count.
    static inline std::atomic<int> decodes{0};
};

// A widget that logs its calls and paints its box in one colour.
class LogWidget : public vexil::IWidget {
  public:
    // A null log turns logging off; the widget always blends with BlendReplace at full weight.
    LogWidget(vexil::VexilBase* plug, const vexil::IBox& box, int paramIdx,
              std::vector<std::string>* log, const char* name)
        : vexil::IWidget(plug, box, paramIdx, vexil::BlendReplace, 1.0f), log_(log), name_(name) {}

    void PointerDown(int x, int y, const vexil::IMouseKeys& keys) override {
        Log("down " + std::to_string(x) + "," + std::to_string(y));
        // Down and double-click are passed on to IWidget after logging, so its own handling still
        // runs; up, drag, wheel and leave only log.
        vexil::IWidget::PointerDown(x, y, keys);
    }
    void PointerUp(int x, int y) override {
        Log("up " + std::to_string(x) + "," + std::to_string(y));
    }
    void PointerDrag(int x, int y, int dx, int dy, const vexil::IMouseKeys&) override {
        // Only the deltas are logged, not the position.
        Log("drag " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void PointerDoubleClick(int x, int y, const vexil::IMouseKeys& keys) override {
        Log("double");
        vexil::IWidget::PointerDoubleClick(x, y, keys);
    }
    void WheelTurn(int x, int y, const vexil::IMouseKeys& keys, int notches) override {
        Log("wheel " + std::to_string(notches));
    }
    void PointerLeave() override { Log("leave"); }
    bool Render(vexil::IGraphics& g) override {
        ++renders;
        // The value is captured before the onRender hook runs, and renders has already been
        // incremented by then; drawnValue stays -1 until the first render.
        drawnValue = Value();
        if (onRender) onRender();
        const vexil::IBlendSpec blend = Blend();
        // The widget's own box is filled in colour using its current blend; the call reports
        // success every time.
        g.FillBox(colour, box_, &blend);
        return true;
    }

    int renders = 0;
    double drawnValue = -1;
    vexil::IArgb colour = {255, 200, 100, 50};
    std::function<void()> onRender;

  private:
    void Log(const std::string& s) {
        if (log_) log_->push_back(name_ + " " + s);
    }
    std::vector<std::string>* log_;
    std::string name_;
};
