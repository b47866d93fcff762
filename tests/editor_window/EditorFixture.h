// A tiny plug-in with an editor for the window tests: a background, a knob
// on a continuous parameter (no value texts) and a knob on a three-way
// choice (value texts). The images are made here, in memory.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/VexilBase.h"
#include "framework/editor/IGraphics.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/HeldEditor.h"
#include "tests/support/TestProductInfo.h"

namespace fixture {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr int kFps = 18;
// Widget boxes (50 x 50 knobs).
constexpr vexil::IBox kKnobBox = {20, 30, 70, 80};
constexpr vexil::IBox kChoiceBox = {120, 30, 170, 80};
constexpr int kKnobParam = 0;
constexpr int kChoiceParam = 1;

struct HostCall {
    char kind;  // 'b' begin, 'a' automate, 'e' end
    int param;
    double value;
};

class FixturePlug : private TestInfoHolder, public vexil::VexilBase {
  public:
    FixturePlug();
    ~FixturePlug() override;

    std::vector<HostCall> Calls();
    void ClearCalls();
    // The hand-built editor, held as an adapter holds one it made.
    void AttachEditor(vexil::IGraphics* g) { editor_.Attach(g); }

  private:
    void Record(FakeHostServices::Call call, int paramIdx, double value);

    std::mutex callsMutex_;
    std::vector<HostCall> calls_;
    FakeHostServices host_{
        [this](FakeHostServices::Call call, int i, double v) { Record(call, i, v); }};
    HeldEditor editor_;  // last: goes before what its window thread calls
};

// Adds the fixture's widgets to an editor.
void AddWidgets(FixturePlug& plug, vexil::IGraphics* graphics);
// Adds the widgets and attaches the editor to the plug-in.
void BuildEditor(FixturePlug& plug, vexil::IGraphics* graphics);

// Pixels as 0x00RRGGBB, row by row from the top-left corner.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};
// The fixture's editor drawn offscreen at the scale, its parameters holding
// the given plug-in's values: what a window showing that plug-in must show.
Picture OffscreenPicture(FixturePlug& source, double scale);
// The number of pixels whose colour differs from the picture's (a window's
// pixels have no alpha); -1 when `shown` does not hold the picture's number
// of pixels.
int DifferingPixels(const Picture& expected, const std::vector<std::uint32_t>& shown);

}  // namespace fixture
