// The standard controls: value rules, frames, dragging, wheel, reset,
// text entry and links.
#include <gtest/gtest.h>

#include <cmath>

#include "FakePlug.h"
#include "TestGraphics.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IKnobStripWidget.h"
#include "framework/editor/ILinkWidget.h"

namespace {
// The strip has no image, is 40 pixels wide, and is frames × frameHeight high, so Strip(3, 20) is
// 40×60 with 3 frames.
const vexil::IImageStrip Strip(int frames, int frameHeight = 50) {
    return {nullptr, 40, frames * frameHeight, frames};
}

TEST(FrameWidget, ValueChoosesTheFrame) {
    // The expectations fit a 1-based frame = round(value × (frames − 1)) + 1, kept within
    // 1..frames: 60 frames at 0.5 gives 29.5, which rounds to 30, plus 1 makes 31.
    const struct {
        int frames;
        double value;
        int frame;
    } cases[] = {{1, 0.9, 1},  {2, 0.49, 1},  {2, 0.5, 2},   {60, 0.5, 31},
                 {60, 0.0, 1}, {60, 1.0, 60}, {60, 1.5, 60}, {60, -1.0, 1}};
    for (auto& c : cases) {
        // Both widget kinds are checked against the same table.
        vexil::IFrameWidget w(nullptr, 0, 0, -1, Strip(c.frames), vexil::BlendNormal);
        w.SetValue(c.value);
        EXPECT_EQ(w.FrameForValue(), c.frame) << c.frames << " " << c.value;
        vexil::IKnobStripWidget k(nullptr, 0, 0, -1, Strip(c.frames));
        k.SetValue(c.value);
        EXPECT_EQ(k.FrameForValue(), c.frame) << c.frames << " " << c.value;
    }
    // With no parameter index, the box is the position plus the strip width and one frame's
    // height: 5+40 = 45 and 6+20 = 26; the weight is 1 even with BlendAdd.
    vexil::IFrameWidget sized(nullptr, 5, 6, Strip(3, 20), vexil::BlendAdd);
    EXPECT_EQ(sized.Box(), (vexil::IBox{5, 6, 45, 26}));
    EXPECT_EQ(sized.Blend().weight, 1.0f);
}

TEST(KnobWidget, DragFollowsGearingAndDirection) {
    vexil::IKnobStripWidget v(nullptr, 0, 0, -1, Strip(10, 50), vexil::IKnobStripWidget::Vertical,
                              6);
    v.SetValue(0.5);
    // In a vertical knob only dy counts, and upward is positive: 30 px / (50 px frame × gearing 6)
    // = 0.1, so 0.5 becomes 0.6.
    v.PointerDrag(0, 0, 17, -30, {true});
    EXPECT_NEAR(v.Value(), 0.6, 1e-12);
    // 3000 px down asks for −10, which is clamped to 0.
    v.PointerDrag(0, 0, 0, 3000, {true, false, true, true});  // modifiers do not change the rate
    EXPECT_EQ(v.Value(), 0.0);
    v.PointerDrag(0, 0, 0, -30, {true});  // moves again at once after the end
    EXPECT_NEAR(v.Value(), 0.1, 1e-12);

    vexil::IKnobStripWidget h(nullptr, 0, 0, -1, Strip(10, 50), vexil::IKnobStripWidget::Horizontal,
                              10);
    // In a horizontal knob only dx counts, scaled by the 40 px width × gearing 10: 40 / 400 = 0.1.
    h.PointerDrag(0, 0, 40, -99, {true});  // 40 pixels wide: one width = 1 / 10
    EXPECT_NEAR(h.Value(), 0.1, 1e-12);
}

TEST(KnobWidget, ZeroSizedBoxIgnoresDrags) {
    // A strip of zero width and height gives no pixel scale, so the drag below must leave 0.3
    // untouched.
    vexil::IKnobStripWidget k(nullptr, 0, 0, -1, {nullptr, 0, 0, 1});
    k.SetValue(0.3);
    k.PointerDrag(0, 0, 5, 5, {true});
    EXPECT_EQ(k.Value(), 0.3);
}

// The knob is bound to parameter 1 and added to the editor before the editor is attached to the
// plug.
struct BoundWidget : testing::Test {
    FakePlug plug;
    TestGraphics* g = new TestGraphics(&plug, 100, 100, 18);
    vexil::IKnobStripWidget* knob = new vexil::IKnobStripWidget(&plug, 0, 0, 1, Strip(10, 50));
    void SetUp() override {
        g->AddWidget(knob);
        plug.AttachEditor(g);  // value 0 arrives: default 0
        // The log is cleared so that each test sees only the reports its own steps cause.
        plug.log.clear();
    }
};

TEST_F(BoundWidget, WheelStepsAndClamps) {
    // One notch is 0.01 with no flags, 0.001 with the fourth flag set, and also 0.001 (downward
    // here) with the third; −100 notches clamp at 0 and still reach the plug as automation.
    knob->WheelTurn(0, 0, {}, 3);
    EXPECT_NEAR(knob->Value(), 0.03, 1e-12);
    knob->WheelTurn(0, 0, {false, false, false, true}, 1);
    EXPECT_NEAR(knob->Value(), 0.031, 1e-12);
    knob->WheelTurn(0, 0, {false, false, true}, -1);
    EXPECT_NEAR(knob->Value(), 0.030, 1e-12);
    knob->WheelTurn(0, 0, {}, -100);
    EXPECT_EQ(knob->Value(), 0.0);
    EXPECT_EQ(plug.log.back(), "automate 1");
    EXPECT_EQ(plug.Param(1)->Normalized(), 0.0);
}

TEST_F(BoundWidget, ChangesReachThePlugInClamped) {
    // With limits 0.2..0.6, marking a change clamps 0.9 to 0.6 and passes 0.6 to the plug; NaN
    // falls to the low limit, and low above high yields the high limit of 0.4.
    g->SetParamLimits(1, 0.2, 0.6, true);
    knob->SetValue(0.9);
    knob->MarkChanged(true);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.6);
    EXPECT_DOUBLE_EQ(plug.lastAutomated, 0.6);
    EXPECT_NEAR(plug.Param(1)->Normalized(), 0.6, 1e-9);
    knob->SetValue(std::nan(""));
    knob->MarkChanged(false);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.2);
    g->SetParamLimits(1, 0.7, 0.4, true);  // low above high: high wins
    knob->MarkChanged(false);
    EXPECT_DOUBLE_EQ(knob->Value(), 0.4);
}

TEST_F(BoundWidget, DoubleClickRestoresTheFirstPlugInValue) {
    // This widget is on parameter 2 and is never added to the editor; its default is the first
    // host value, 0.7, not the latest, 0.2.
    vexil::IKnobStripWidget fresh(&plug, 0, 0, 2, Strip(10));
    fresh.SetValue(0.4);
    fresh.PointerDoubleClick(0, 0, {true});
    EXPECT_EQ(fresh.Value(), 0.4);  // no default yet
    fresh.ApplyHostValue(0.7);
    fresh.ApplyHostValue(0.2);
    EXPECT_EQ(fresh.DefaultValue(), 0.7);
    fresh.PointerDoubleClick(0, 0, {true});
    EXPECT_EQ(fresh.Value(), 0.7);
    EXPECT_DOUBLE_EQ(plug.lastAutomated, 0.7);
}

TEST_F(BoundWidget, HostValueEqualToTheCurrentOneMarksNothing) {
    while (knob->NeedsRedraw()) knob->MarkDrawn();
    knob->ApplyHostValue(knob->Value());
    EXPECT_FALSE(knob->NeedsRedraw());
    knob->ApplyHostValue(0.5);
    EXPECT_TRUE(knob->NeedsRedraw());
    EXPECT_TRUE(plug.log.empty());  // host values never echo back
    // Below the limits it shows the limit, drawn once, not again for the
    // same value on every tick; a value inside draws again.
    knob->SetClamp(0.25, 1.0);
    // The clamp is 0.25..1: the first −0.3 shows 0.25 and redraws, and further values that map to
    // the same 0.25 (−0.3, 0.1, NaN) do not, while 0.6 does.
    const struct {
        double value, shown;
        bool drawn;
    } steps[] = {{-0.3, 0.25, true},
                 {-0.3, 0.25, false},
                 {0.1, 0.25, false},
                 {std::nan(""), 0.25, false},
                 {0.6, 0.6, true}};
    for (const auto& step : steps) {
        while (knob->NeedsRedraw()) knob->MarkDrawn();
        knob->ApplyHostValue(step.value);
        EXPECT_EQ(knob->Value(), step.shown) << step.value;
        EXPECT_EQ(knob->NeedsRedraw(), step.drawn) << step.value;
    }
    // A display widget whose first value lies below its scale: drawn for it
    // once, then at rest.
    vexil::IFrameWidget meter(nullptr, 0, 0, -1, Strip(10), vexil::BlendNormal);
    // The meter has no clamp set, yet −0.07 shows as 0 and marks a redraw only the first time.
    for (bool drawn : {true, false, false}) {
        while (meter.NeedsRedraw()) meter.MarkDrawn();
        meter.ApplyHostValue(-0.07);
        EXPECT_EQ(meter.Value(), 0.0);
        EXPECT_EQ(meter.NeedsRedraw(), drawn);
    }
}

// Enabling restores a weight of 1.0, not the weight the widget had before it was disabled.
TEST_F(BoundWidget, DisablingSetsTheWeightAndEnablingRestoresFullWeight) {
    vexil::IFrameWidget dim(&plug, 0, 0, -1, Strip(2), vexil::BlendNormal);
    dim.SetDisabled(true);
    EXPECT_EQ(dim.Blend().weight, 0.25f);
    dim.SetDisabled(false);
    EXPECT_EQ(dim.Blend().weight, 1.0f);
}

TEST_F(BoundWidget, RightClickOpensTheEntryUnlessSwitchedOff) {
    // The second flag is the right button: it opens a prompt for this widget and parameter 1, and
    // the left button below does not.
    knob->PointerDown(5, 5, {false, true});
    EXPECT_EQ(g->promptCount, 1);
    EXPECT_EQ(g->lastPromptWidget, knob);
    EXPECT_EQ(g->lastPromptParam, plug.Param(1));
    knob->PointerDown(5, 5, {true});
    EXPECT_EQ(g->promptCount, 1);
    knob->SetNoTextEntry(true);
    knob->PointerDown(5, 5, {false, true});
    EXPECT_EQ(g->promptCount, 1);
    // An unbound widget (index −1) opens no prompt even on a right click.
    vexil::IFrameWidget unbound(&plug, 0, 0, -1, Strip(2), vexil::BlendNormal);
    unbound.PointerDown(0, 0, {false, true});
    EXPECT_EQ(g->promptCount, 1);
}

TEST_F(BoundWidget, EnteredValuesAreReportedOnlyWhenTheyDiffer) {
    // An entered value equal to the current one reports nothing; a different one reports exactly
    // one automation and leaves a redraw pending.
    knob->ApplyEnteredValue(knob->Value());
    EXPECT_TRUE(plug.log.empty());
    knob->ApplyEnteredValue(0.25);
    EXPECT_EQ(plug.log, (std::vector<std::string>{"automate 1"}));
    EXPECT_TRUE(knob->RedrawPending());
}

// Records the targets the link asks to open.
class LinkGraphics : public TestGraphics {
  public:
    using TestGraphics::TestGraphics;
    // Each request is recorded as target|caption, and the result is the succeed flag, false by
    // default, so the link goes on to its fallback.
    bool OpenTarget(const char* target, const char* caption, const char*, const char*) override {
        opened.push_back(std::string(target) + "|" + caption);
        return succeed;
    }
    std::vector<std::string> opened;
    bool succeed = false;
};

TEST(LinkWidget, AnyButtonOpensTheTargetThenTheFallback) {
    FakePlug plug;
    auto* g = new LinkGraphics(&plug, 50, 50, 18);
    auto* link = new vexil::ILinkWidget(&plug, {0, 0, 10, 10}, "/doc/manual.pdf",
                                        "https://example.org", "Manual");
    g->AddWidget(link);
    plug.AttachEditor(g);
    // The first target fails, so the fallback is opened too, and both use the same caption.
    link->PointerDown(1, 1, {false, true});  // right button: same as left, no text entry
    EXPECT_EQ(g->opened,
              (std::vector<std::string>{"/doc/manual.pdf|Manual", "https://example.org|Manual"}));
    EXPECT_EQ(g->promptCount, 0);
    g->opened.clear();
    g->succeed = true;
    // Routed through the editor this time: once the first target succeeds, the fallback is not
    // tried, and no automation is reported.
    g->HandlePointerDown(1, 1, {true});
    EXPECT_EQ(g->opened, (std::vector<std::string>{"/doc/manual.pdf|Manual"}));
    EXPECT_TRUE(plug.log.empty());
}

TEST(LinkWidget, EmptyTextsAreSkippedAndLongOnesCut) {
    FakePlug plug;
    auto* g = new LinkGraphics(&plug, 50, 50, 18);
    const std::string longText(2000, 'x');
    // The target is empty and there is no fallback, so nothing opens; the 2000-character caption
    // is cut to 1023 characters and a long target to 255.
    auto* link = new vexil::ILinkWidget(&plug, {0, 0, 10, 10}, "", nullptr, longText.c_str());
    g->AddWidget(link);
    plug.AttachEditor(g);
    link->PointerDown(1, 1, {true});
    EXPECT_TRUE(g->opened.empty());
    EXPECT_EQ(std::string(link->Caption()).size(), 1023u);
    vexil::ILinkWidget longTarget(&plug, {0, 0, 1, 1}, longText.c_str(), nullptr, nullptr);
    EXPECT_EQ(std::string(longTarget.Target()).size(), 255u);
}
}  // namespace
