// Clicked widgets: the cycle switch, the momentary button and the position
// switch, driven through the editor's pointer dispatch.
#include <gtest/gtest.h>

#include "WidgetTestKit.h"
#include "products/quorvex/widgets/ICycleSwitchWidget.h"
#include "products/quorvex/widgets/IMomentaryButtonWidget.h"
#include "products/quorvex/widgets/IPositionSwitchWidget.h"

using namespace quorvex;
using namespace widgets_test;

// A step is 1 / (frames - 1), so with three frames 0.4 + 0.5 = 0.9. Landing exactly on 1 is kept,
// while passing it (0.7 + 0.5 = 1.2) wraps to 0. A single frame behaves like two.
TEST(CycleSwitch, StepsThroughItsFramesAndWrapsPastTheLast) {
    struct Case {
        int frames;
        double from, to;
    } cases[] = {
        {2, 0.0, 1.0}, {2, 1.0, 0.0},  {2, 0.3, 0.0},  // 1.3 is past the end
        {3, 0.0, 0.5}, {3, 0.5, 1.0},  {3, 1.0, 0.0}, {3, 0.7, 0.0},
        {3, 0.4, 0.9}, {5, 0.75, 1.0}, {1, 0.0, 1.0}, {1, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames from " << c.from);
        EXPECT_NEAR(CycleSwitchNext(c.from, c.frames), c.to, 1e-12);
    }
    // Four equal steps of a five-position switch still land on the last one.
    double v = 0;
    for (int i = 0; i < 4; ++i) v = CycleSwitchNext(v, 5);
    EXPECT_NEAR(v, 1.0, 1e-12);
}

TEST(CycleSwitch, TakesClicksFourPixelsAroundItsPicture) {
    WidgetFixture f;
    auto* sw = f.Add(new ICycleSwitchWidget(f.plug.get(), 83, 5, 1, f.Strip(27, 10, 2)));
    // The picture is 27 wide and 10 tall from the strip, placed at 83, 5.
    EXPECT_EQ(sw->Box(), (vexil::IBox{83, 5, 110, 15}));
    // The hit box grows 4 pixels on every side. Right and bottom stay exclusive, so x 114 and y 19
    // fall outside.
    EXPECT_EQ(sw->HitBox(), (vexil::IBox{79, 1, 114, 19}));
    for (auto [x, y, inside] : {std::tuple{79, 1, true},
                                {113, 18, true},
                                {114, 18, false},
                                {113, 19, false},
                                {78, 10, false},
                                {95, 0, false}}) {
        EXPECT_EQ(sw->Contains(x, y), inside) << x << "," << y;
    }
}

// The widget reports its new value first; the editor opens the gesture
// after the widget has handled the press.
TEST(CycleSwitch, ClickTogglesReportsAndFramesTheGesture) {
    WidgetFixture f;
    auto* sw = f.Add(new ICycleSwitchWidget(f.plug.get(), 10, 10, 2, f.Strip(20, 10, 2)));
    f.Press(10, 8);  // in the grown margin above the picture
    f.Release(10, 8);
    EXPECT_EQ(sw->Value(), 1.0);
    EXPECT_EQ(f.plug->calls,
              (std::vector<PlugCall>{{"automate", 2, 1.0}, {"begin", 2, 0.0}, {"end", 2, 0.0}}));
    // The plug-in's parameter follows the reported value.
    EXPECT_EQ(f.plug->Param(2)->Value(), 1.0);
    f.Press(15, 15);
    // A press alone switches back, so the switch acts on the press rather than waiting for the
    // release.
    EXPECT_EQ(sw->Value(), 0.0);
    EXPECT_EQ(f.plug->Param(2)->Value(), 0.0);
}

TEST(CycleSwitch, RightClickOpensTheEntryWithoutSwitching) {
    WidgetFixture f;
    auto* sw = f.Add(new ICycleSwitchWidget(f.plug.get(), 10, 10, 2, f.Strip(20, 10, 2)));
    // true selects the right button.
    f.Press(15, 15, true);
    EXPECT_EQ(sw->Value(), 0.0);
    EXPECT_EQ(f.graphics->promptCount, 1);
    EXPECT_EQ(f.graphics->lastPromptWidget, sw);
    // Nothing was automated, so no value reached the plug-in.
    EXPECT_TRUE(f.plug->Automated().empty());
}

TEST(CycleSwitch, ShowsTheFrameOfItsValue) {
    WidgetFixture f;
    vexil::IImageStrip strip = f.Strip(20, 10, 3);
    int index;
    // With three frames each press steps by 0.5, so frames 1, 2 and 3 follow in turn.
    auto* sw = f.Add(new ICycleSwitchWidget(f.plug.get(), 10, 10, 0, strip), &index);
    for (int click = 0; click < 3; ++click) {
        f.graphics->Draw(index);
        ASSERT_EQ(f.graphics->blits.size(), 1u);
        EXPECT_EQ(RecordingGraphics::FrameOf(f.graphics->blits[0], strip), click + 1);
        // This calls the widget directly, skipping the editor's hit test, so the point need not
        // lie in the box.
        sw->PointerDown(0, 0, {true});
    }
}

TEST(MomentaryButton, IsOnOnlyWhileHeldEvenWhenReleasedElsewhere) {
    WidgetFixture f;
    auto* b = f.Add(new IMomentaryButtonWidget(f.plug.get(), 50, 50, 3, f.Strip(76, 22, 2)));
    f.Press(60, 60);
    EXPECT_EQ(b->Value(), 1.0);
    EXPECT_EQ(f.plug->Param(3)->Value(), 1.0);
    f.DragTo(300, 250);
    f.Release(300, 250);  // far outside: the pressed widget still gets it
    EXPECT_EQ(b->Value(), 0.0);
    EXPECT_EQ(f.plug->Param(3)->Value(), 0.0);
    // The press reports 1 before the gesture opens, and the release reports 0 before it closes.
    EXPECT_EQ(f.plug->calls,
              (std::vector<PlugCall>{
                  {"automate", 3, 1.0}, {"begin", 3, 0.0}, {"automate", 3, 0.0}, {"end", 3, 0.0}}));
}

TEST(MomentaryButton, PressWhileOnFromTheHostTurnsItOffAndReleaseKeepsItOff) {
    WidgetFixture f;
    auto* b = f.Add(new IMomentaryButtonWidget(f.plug.get(), 50, 50, 3, f.Strip(76, 22, 2)));
    b->ApplyHostValue(1.0);
    f.Press(60, 60);
    // The press turns the host's 1 off rather than on.
    EXPECT_EQ(b->Value(), 0.0);
    f.Release(60, 60);
    EXPECT_EQ(b->Value(), 0.0);
    // Both the press and the release report 0.
    EXPECT_EQ(f.plug->Automated(), (std::vector<double>{0.0, 0.0}));
}

TEST(PositionSwitch, ClickPutsItWhereThePointerIs) {
    WidgetFixture f;
    // 53 wide, like the modulation source levers; 50 tall faders.
    auto* h = f.Add(new IPositionSwitchWidget(f.plug.get(), 100, 10, 0, f.Strip(53, 25, 5),
                                              IPositionSwitchWidget::Horizontal));
    // Fifty frames, each 60 tall, laid out vertically with 1 at the top.
    auto* v = f.Add(new IPositionSwitchWidget(f.plug.get(), 10, 100, 1, f.Strip(16, 60, 50),
                                              IPositionSwitchWidget::Vertical));
    // Both tracks leave 6 pixels at each end. Horizontal offset 26 gives (26 - 6) / 41, where 53 -
    // 12 = 41. Vertical offset 30 gives 1 - (30 - 6) / 48, where 60 - 12 = 48.
    struct Case {
        IPositionSwitchWidget* w;
        int x, y;
        double value;
    } cases[] = {
        {h, 100 + 3, 20, 0.0},  // inside the end margin
        {h, 100 + 26, 20, 20.0 / 41}, {h, 100 + 6, 20, 0.0}, {h, 100 + 47, 20, 1.0},
        {h, 100 + 52, 20, 1.0},  // past the margin: clamped
        {v, 15, 100 + 2, 1.0},        {v, 15, 100 + 6, 1.0}, {v, 15, 100 + 30, 1.0 - 24.0 / 48},
        {v, 15, 100 + 59, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        f.Press(c.x, c.y);
        f.Release(c.x, c.y);
        EXPECT_NEAR(c.w->Value(), c.value, 1e-12);
        // Each press and release reports the value the widget took.
        EXPECT_NEAR(f.plug->Automated().back(), c.value, 1e-12);
    }
}

TEST(PositionSwitch, DraggingFollowsThePointerAndRespectsTheClampRange) {
    WidgetFixture f;
    auto* h = f.Add(new IPositionSwitchWidget(f.plug.get(), 100, 10, 0, f.Strip(53, 25, 5),
                                              IPositionSwitchWidget::Horizontal));
    // This limits parameter 0 to 0.25..0.75, so the press at offset 6, which is 0 on the track,
    // becomes 0.25.
    f.graphics->SetParamLimits(0, 0.25, 0.75, true);
    f.Press(106, 20);
    EXPECT_EQ(h->Value(), 0.25);
    f.DragTo(126, 40);  // below the box: only x counts
    EXPECT_NEAR(h->Value(), 20.0 / 41, 1e-12);
    // Offset 100 is past the track's end at 1 and is held to 0.75.
    f.DragTo(200, 20);
    EXPECT_EQ(h->Value(), 0.75);
    f.Release(200, 20);
    // The release reports nothing further: three values, one for the press and one for each drag.
    EXPECT_EQ(f.plug->Automated(), (std::vector<double>{0.25, 20.0 / 41, 0.75}));
}

// At ten pixels wide there is no room for a track between end margins like the 6 pixels above.
// Presses near each side must still give 0 and 1.
TEST(PositionSwitch, ATinySwitchStillAnswersWithoutDividingByZero) {
    WidgetFixture f;
    auto* h = f.Add(new IPositionSwitchWidget(f.plug.get(), 0, 0, 0, f.Strip(10, 4, 2),
                                              IPositionSwitchWidget::Horizontal));
    f.Press(1, 1);
    EXPECT_EQ(h->Value(), 0.0);
    // Ends the first press so the second starts a new one.
    f.Release(1, 1);
    f.Press(8, 1);
    EXPECT_EQ(h->Value(), 1.0);
}

TEST(PositionSwitch, RightClickOpensTheEntry) {
    WidgetFixture f;
    auto* h = f.Add(new IPositionSwitchWidget(f.plug.get(), 100, 10, 0, f.Strip(53, 25, 5),
                                              IPositionSwitchWidget::Horizontal));
    // A right click inside the box prompts for an entry and leaves the value at 0.
    f.Press(140, 20, true);
    EXPECT_EQ(h->Value(), 0.0);
    EXPECT_EQ(f.graphics->promptCount, 1);
}
