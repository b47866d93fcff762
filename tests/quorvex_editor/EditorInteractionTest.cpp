// The editor used with the mouse: a knob drag reaching the engine and the
// host, the MOTORS button, and the floor and ceiling keeping each other's
// knobs in range.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "products/quorvex/QuorvexEditorLayout.h"
#include "products/quorvex/widgets/IMotorKnobWidget.h"
#include "tests/quorvex/QuorvexTestKit.h"

using namespace quorvex;
using namespace quorvex::editor;
using namespace quorvex_editor_test;

namespace {

void Drag(vexil::IGraphics& g, int x, int y, int dy) {
    vexil::IMouseKeys keys;
    keys.left = true;
    g.HandlePointerDown(x, y, keys);
    g.HandlePointerDrag(x, y + dy, keys);
    g.HandlePointerUp(x, y + dy);
}

}  // namespace

TEST(QuorvexEditorInteraction, DraggingTheCutoffKnobSetsTheEngineAndAutomatesTheHost) {
    EditorPlug plug;
    plug.Set(kCutoffEnable, 1);  // so that the display shows where the filter's cutoff sits
    vexil::IWidget* knob = plug.W(56);
    ASSERT_EQ(knob->ParamIdx(), kCutoffFrequency);
    const double before = plug.Param(kCutoffFrequency)->Normalized();
    // Down one box height: a sixth of the travel.
    const int h = knob->Box().bottom - knob->Box().top;
    Drag(plug.G(), knob->Box().left + 5, knob->Box().top + 5, h);
    const double after = plug.Param(kCutoffFrequency)->Normalized();
    EXPECT_NEAR(after, before - 1.0 / 6, 0.01);  // the parameter steps in whole Hz
    // The engine's cutoff follows: unmodulated, its knob's motor position is
    // the parameter's position.
    plug.Run(1, 0.1);
    EXPECT_NEAR(quorvex::test::MotorPosition(plug, kTargetCutoff), after, 1e-12);
    const auto& calls = HostCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, vexil::vst2::audioMasterBeginEdit);
    EXPECT_EQ(calls[1].opcode, vexil::vst2::audioMasterAutomate);
    EXPECT_EQ(calls[1].index, kCutoffFrequency);
    EXPECT_NEAR(calls[1].value, before - 1.0 / 6, 1e-6);
    EXPECT_EQ(calls[2].opcode, vexil::vst2::audioMasterEndEdit);
    for (const HostCall& c : calls) EXPECT_EQ(c.index, kCutoffFrequency);
}

TEST(QuorvexEditorInteraction, MotorsButtonRunsTheMotorsOnlyWhileHeld) {
    EditorPlug plug;
    vexil::IGraphics& g = plug.G();
    IMotorKnobWidget* output = plug.Motor(4);
    vexil::IMouseKeys keys;
    keys.left = true;
    g.HandlePointerDown(358 + 20, 160 + 10, keys);
    EXPECT_TRUE(quorvex::test::MotorsShown(plug));
    EXPECT_EQ(plug.Param(kMotorizedKnobs)->Value(), 1.0);
    plug.Tick();
    EXPECT_TRUE(output->MotorMode());
    EXPECT_FALSE(plug.Motor(0)->MotorMode());  // cutoff is off by default
    g.HandlePointerDrag(700, 20, keys);
    g.HandlePointerUp(700, 20);  // released away from the button
    EXPECT_FALSE(quorvex::test::MotorsShown(plug));
    EXPECT_EQ(plug.Param(kMotorizedKnobs)->Value(), 0.0);
    plug.Tick();
    EXPECT_FALSE(output->MotorMode());
}

TEST(QuorvexEditorInteraction, FloorAndCeilingKnobsStopAtEachOther) {
    EditorPlug plug;
    vexil::IWidget* floorKnob = plug.W(71);
    vexil::IWidget* ceilingKnob = plug.W(72);
    ASSERT_EQ(floorKnob->ParamIdx(), kFollowerFloor);
    ASSERT_EQ(ceilingKnob->ParamIdx(), kFollowerCeiling);
    // The floor goes up to -6 dB from the editor; the ceiling then cannot be
    // dragged below it, however far the drag goes.
    vexil::PluginPort(plug).SetFromEditor(kFollowerFloor, 18.0 / 24);
    plug.Tick();
    Drag(plug.G(), ceilingKnob->Box().left + 3, ceilingKnob->Box().top + 3, 2000);
    EXPECT_NEAR(plug.Param(kFollowerCeiling)->Value(), -6.0, 0.01);
    EXPECT_NEAR(ceilingKnob->Value(), 0.75, 1e-12);
    // And the floor cannot be dragged above the ceiling, now at -6 dB.
    plug.Tick();
    Drag(plug.G(), floorKnob->Box().left + 3, floorKnob->Box().top + 3, -2000);
    EXPECT_NEAR(plug.Param(kFollowerFloor)->Value(), -6.0, 0.01);
    // Lowering the floor from the host frees the ceiling knob again.
    plug.Set(kFollowerFloor, -24);
    plug.Tick();
    Drag(plug.G(), ceilingKnob->Box().left + 3, ceilingKnob->Box().top + 3, 2000);
    EXPECT_NEAR(plug.Param(kFollowerCeiling)->Value(), -24.0, 0.01);
}

TEST(QuorvexEditorInteraction, FaderAndSourceSwitchClicks) {
    EditorPlug plug;
    plug.Set(kCutoffEnable, 1);  // so that the display shows the cutoff's source
    plug.Set(kCutoffStrength, 1);
    vexil::IGraphics& g = plug.G();
    vexil::IMouseKeys keys;
    keys.left = true;
    // The attack fader (16 x 60 at 352, 273): a click near the top puts it
    // at the top.
    g.HandlePointerDown(352 + 8, 273 + 3, keys);
    g.HandlePointerUp(352 + 8, 273 + 3);
    EXPECT_EQ(plug.Param(kAdsrAttack)->Value(), 1.0);
    // The cutoff source lever (53 wide at 98, 86): the middle is "no
    // modulation", the right end LFO 2.
    g.HandlePointerDown(98 + 47, 86 + 10, keys);
    g.HandlePointerUp(98 + 47, 86 + 10);
    EXPECT_EQ(plug.Param(kCutoffSource)->Value(), kSourceLfo2);
    // The engine follows: the cutoff's lamp shows LFO 2, as the phaser
    // frequencies' lamps (LFO 2 at full strength) do.
    plug.Run(1, 0.1);
    EXPECT_EQ(quorvex::test::Lamp(plug, kTargetCutoff),
              quorvex::test::Lamp(plug, kTargetPhaserFreq1));
    EXPECT_NE(quorvex::test::Lamp(plug, kTargetCutoff), 1.0);
    g.HandlePointerDown(98 + 26, 86 + 10, keys);
    g.HandlePointerUp(98 + 26, 86 + 10);
    EXPECT_EQ(plug.Param(kCutoffSource)->Value(), kSourceNone);
}

TEST(QuorvexEditorInteraction, AReleaseGoesOnlyToTheWidgetThatTookThePress) {
    // The shape selector snaps its value on release; a release it did not
    // press must neither snap it nor end a gesture the host never began.
    EditorPlug plug;
    vexil::IGraphics& g = plug.G();
    int selector = -1;
    for (int i = 0; i < g.WidgetCount() && selector < 0; ++i)
        if (g.WidgetByIndex(i)->ParamIdx() == kLfo1Shape) selector = i;
    ASSERT_GE(selector, 0);
    vexil::PluginPort(plug).SetNormalizedFromHost(kLfo1Shape, 0.5);  // between two shapes
    const vexil::IBox box = plug.W(selector)->Box();
    const int x = box.left + 3, y = box.top + 3;
    const double before = plug.Param(kLfo1Shape)->Normalized();
    vexil::IMouseKeys left;
    left.left = true;
    const struct {
        const char* what;
        int x, y;
        bool twice;
    } presses[] = {
        {"a press on the background", 5, 5, false},
        {"a double click on the selector", x, y, true},
    };
    for (const auto& p : presses) {
        HostCalls().clear();
        if (p.twice)
            g.HandleDoubleClick(p.x, p.y, left);
        else
            g.HandlePointerDown(p.x, p.y, left);
        g.HandlePointerUp(x, y);
        for (const HostCall& c : HostCalls())
            EXPECT_NE(c.opcode, vexil::vst2::audioMasterEndEdit) << p.what;
        EXPECT_EQ(g.CaptureIndex(), -1) << p.what;
        if (!p.twice) {
            EXPECT_TRUE(HostCalls().empty()) << p.what;
            EXPECT_EQ(plug.Param(kLfo1Shape)->Normalized(), before) << p.what;
            EXPECT_EQ(plug.WidgetValue(selector), before) << p.what;
        }
    }
}
