// A tiny plug-in with an editor for the window tests: a background, a knob
// on a continuous parameter (no value texts) and a knob on a three-way
// choice (value texts). The images are made here, in memory.
#pragma once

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

}  // namespace fixture
