// The graphics object: binding, redraw cycle, hit testing, mouse dispatch
// with gestures, strip frames and the drawing operations it offers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FakePlug.h"
#include "TestGraphics.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/ImageCache.h"

namespace {
using Log = std::vector<std::string>;

// g starts unattached; tests that never call Attach delete it themselves.
struct Editor : testing::Test {
    FakePlug plug;
    // A 40 by 30 editor running at 18 frames per second, as the frame-rate test confirms.
    TestGraphics* g = new TestGraphics(&plug, 40, 30, 18);
    // Each log widget writes its events, prefixed with its name, into the plug-in's log; a param
    // of -1 leaves it unbound.
    LogWidget* AddLog(const vexil::IBox& box, int param, const char* name) {
        auto* w = new LogWidget(&plug, box, param, &plug.log, name);
        g->AddWidget(w);
        return w;
    }
    void Attach() {
        plug.AttachEditor(g);
        // Clearing after attaching keeps the binding work out of every expected log.
        plug.log.clear();
    }
    // One timer tick as the windows run it: collect, then redraw that box.
    bool Tick() {
        vexil::IBox box;
        // Returns false once nothing is dirty, so while (Tick()) drains every pending redraw.
        if (!g->CollectDirtyArea(box)) return false;
        g->RenderArea(box);
        return true;
    }
};

TEST_F(Editor, FramesPerSecondDefaultsTo24) {
    // A frame rate of 0 falls back to 24.
    TestGraphics other(&plug, 10, 10, 0);
    EXPECT_EQ(other.FramesPerSecond(), 24);
    EXPECT_EQ(g->FramesPerSecond(), 18);
    delete g;
}

TEST_F(Editor, AttachGivesEveryBoundWidgetItsValueAndDefault) {
    // Set before attaching, so binding must copy 0.25 into both bound widgets' value and default,
    // while the unbound one keeps value 0 and default -1.
    plug.Param(1)->SetFromNormalized(0.25);
    LogWidget* a = AddLog({0, 0, 10, 10}, 1, "a");
    LogWidget* b = AddLog({0, 0, 10, 10}, 1, "b");
    LogWidget* free = AddLog({0, 0, 10, 10}, -1, "free");
    Attach();
    EXPECT_DOUBLE_EQ(a->Value(), 0.25);
    EXPECT_DOUBLE_EQ(b->DefaultValue(), 0.25);
    EXPECT_DOUBLE_EQ(free->Value(), 0.0);
    EXPECT_DOUBLE_EQ(free->DefaultValue(), -1.0);
    EXPECT_NE(g->SurfaceBits(), nullptr);
}

TEST_F(Editor, PlainValuesAreConvertedAndUnboundParametersChangeNothing) {
    LogWidget* w = AddLog({0, 0, 10, 10}, 2, "w");
    Attach();
    // Drains the frames left from attaching, so the dirty check below sees only what the calls
    // cause.
    while (Tick()) {
    }
    g->ApplyParamFromPlug(2, 5.0, false);  // range 0..10
    EXPECT_DOUBLE_EQ(w->Value(), 0.5);
    while (Tick()) {
    }
    // Parameter 3 exists but no widget is bound to it, and 99 is beyond the parameters, so neither
    // call marks anything dirty.
    g->ApplyParamFromPlug(3, 0.9, true);
    g->ApplyParamFromPlug(99, 0.9, false);
    vexil::IBox box;
    EXPECT_FALSE(g->CollectDirtyArea(box));
    EXPECT_DOUBLE_EQ(w->Value(), 0.5);
}

TEST_F(Editor, RedrawCycleDrawsDirtyWidgetsBackToFrontAndHostValuesTwice) {
    LogWidget* back = AddLog({0, 0, 40, 30}, -1, "back");
    LogWidget* knob = AddLog({5, 5, 15, 15}, 0, "knob");
    back->colour = {255, 0, 0, 255};
    knob->colour = {255, 0, 255, 0};
    Attach();
    vexil::IBox box;
    // The first pass after attaching covers the union of both boxes, here the whole 40 by 30
    // editor.
    ASSERT_TRUE(g->CollectDirtyArea(box));
    EXPECT_EQ(box, (vexil::IBox{0, 0, 40, 30}));
    g->RenderArea(box);
    EXPECT_EQ(g->presentCount, 1);
    EXPECT_EQ(g->lastPresented, box);
    EXPECT_EQ(g->ReadPixel(7, 7), (vexil::IArgb{255, 0, 255, 0}));  // knob over background
    EXPECT_EQ(g->ReadPixel(20, 20), (vexil::IArgb{255, 0, 0, 255}));
    // The knob got a value from the plug-in: it stays dirty for one more pass.
    box = {};
    ASSERT_TRUE(g->CollectDirtyArea(box));
    EXPECT_EQ(box, (vexil::IBox{5, 5, 15, 15}));
    g->RenderArea(box);
    EXPECT_EQ(back->renders, 2);  // intersects the knob's box
    EXPECT_EQ(knob->renders, 2);
    EXPECT_FALSE(Tick());
}

TEST_F(Editor, OnlyWidgetsTouchingTheBoxAreRenderedButAllAreMarkedDrawn) {
    LogWidget* left = AddLog({0, 0, 10, 10}, -1, "left");
    LogWidget* right = AddLog({30, 20, 40, 30}, -1, "right");
    LogWidget* hidden = AddLog({0, 0, 10, 10}, -1, "hidden");
    hidden->SetHidden(true);
    Attach();
    // Hidden shares left's box, so only its hidden state keeps it from being rendered.
    g->RenderArea({0, 0, 5, 5});
    EXPECT_EQ(left->renders, 1);
    EXPECT_EQ(right->renders, 0);
    EXPECT_EQ(hidden->renders, 0);
    EXPECT_FALSE(right->NeedsRedraw());
}

TEST_F(Editor, AValueArrivingDuringAFrameGetsAFrameOfItsOwn) {
    LogWidget* meter = AddLog({0, 0, 10, 10}, -1, "meter");
    LogWidget* later = AddLog({20, 0, 30, 10}, -1, "later");
    Attach();
    while (Tick()) {
    }
    // The meter was added first, so its widget index is 0.
    const int meterIdx = 0;
    g->ApplyWidgetFromPlug(meterIdx, 0.3);
    // While the meter's frame is drawn, the audio thread stores a new value.
    later->onRender = [&] { g->ApplyWidgetFromPlug(meterIdx, 0.7); };
    // Forces a full frame so later renders after the meter and can store the new value mid-frame.
    g->MarkAllChanged();
    Tick();
    later->onRender = nullptr;
    // The frame drew the value present when the meter rendered; the newer 0.7 must not be lost
    // when the frame ends.
    EXPECT_DOUBLE_EQ(meter->drawnValue, 0.3);
    ASSERT_TRUE(meter->NeedsRedraw());
    Tick();
    EXPECT_DOUBLE_EQ(meter->drawnValue, 0.7);
}

TEST_F(Editor, EmptyWidgetListPresentsNothing) {
    Attach();
    vexil::IBox box;
    EXPECT_FALSE(g->CollectDirtyArea(box));
    // With no widgets RenderArea reports that nothing was presented, even for the full box.
    EXPECT_FALSE(g->RenderArea({0, 0, 40, 30}));
    EXPECT_EQ(g->presentCount, 0);
}

TEST_F(Editor, HitTestingPrefersTheLaterWidgetUnlessHiddenOrDisabled) {
    LogWidget* under = AddLog({0, 0, 20, 20}, -1, "under");
    LogWidget* over = AddLog({10, 10, 30, 30}, -1, "over");
    Attach();
    // Both boxes hold (15,15) and the later-added over wins; (20,20) lies in over's box and (35,5)
    // in neither, giving -1.
    EXPECT_EQ(g->WidgetAt(15, 15), 1);
    EXPECT_EQ(g->WidgetAt(5, 5), 0);
    EXPECT_EQ(g->WidgetAt(20, 20), 1);
    EXPECT_EQ(g->WidgetAt(35, 5), -1);
    over->SetHidden(true);
    EXPECT_EQ(g->WidgetAt(15, 15), 0);
    over->SetHidden(false);
    over->SetDisabled(true);
    EXPECT_EQ(g->WidgetAt(15, 15), 0);
    // An empty hit box is never hit.
    under->SetHitBox({});
    EXPECT_EQ(g->WidgetAt(5, 5), -1);
}

TEST_F(Editor, PressDragReleaseReportsInOrderEvenWhenReleasedOutside) {
    AddLog({0, 0, 10, 10}, -1, "free");
    AddLog({10, 0, 20, 10}, 2, "knob");
    Attach();
    // The press lands on the knob, bound to parameter 2, which logs its down event and then begins
    // a gesture.
    g->HandlePointerDown(12, 5, {true});
    g->HandlePointerDrag(12, 5, {true});  // no movement: nothing
    // Drags report the move since the last position: (14,2) minus (12,5) is 2,-3, then (3,30)
    // minus (14,2) is -11,28.
    g->HandlePointerDrag(14, 2, {true});
    g->HandlePointerDrag(3, 30, {true});
    // The captured knob gets the release even this far outside it, and the gesture then ends.
    g->HandlePointerUp(100, 100);
    g->HandlePointerDrag(5, 5, {true});  // nothing captured any more
    EXPECT_EQ(plug.log, (Log{"knob down 12,5", "begin 2", "knob drag 2,-3", "knob drag -11,28",
                             "knob up 100,100", "end 2"}));
    EXPECT_EQ(g->CaptureIndex(), -1);
}

TEST_F(Editor, UnboundWidgetsAndEmptySpotsSendNoGestures) {
    AddLog({0, 0, 10, 10}, -1, "free");
    Attach();
    // An unbound widget still gets its press and release but no begin or end; the empty spot at
    // (30,30) logs nothing.
    g->HandlePointerDown(5, 5, {true});
    g->HandlePointerUp(5, 5);
    g->HandlePointerDown(30, 30, {true});
    g->HandlePointerUp(30, 30);
    EXPECT_EQ(plug.log, (Log{"free down 5,5", "free up 5,5"}));
}

TEST_F(Editor, AReleaseGoesOnlyToTheWidgetThatTookThePress) {
    LogWidget* knob = AddLog({10, 0, 20, 10}, 2, "knob");
    Attach();
    const double before = knob->Value();
    // Pressed where there is no widget, or double-clicked (which takes no
    // press), then released over the knob: nothing reaches it or the host.
    g->HandlePointerDown(30, 25, {true});
    g->HandlePointerUp(15, 5);
    // A double-click captures nothing either, so the release that follows is dropped too.
    g->HandleDoubleClick(30, 25, {true});
    g->HandlePointerUp(15, 5);
    EXPECT_TRUE(plug.log.empty());
    EXPECT_EQ(knob->Value(), before);
    // Parameter 2 still holds 0, so no value reached the plug-in.
    EXPECT_EQ(plug.Param(2)->Value(), 0.0);
}

TEST_F(Editor, DoubleClickWheelAndLeaveSendNoGestures) {
    AddLog({0, 0, 10, 10}, 1, "knob");
    Attach();
    // Double-clicking the bound knob returns false yet resets its parameter, which reaches the
    // host as an automation.
    EXPECT_FALSE(g->HandleDoubleClick(5, 5, {true}));
    g->HandleWheel(5, 5, {}, -2);
    // At (25,5) there is no widget, so this wheel step logs nothing; hovering returns false and
    // logs nothing.
    g->HandleWheel(25, 5, {}, 1);
    EXPECT_FALSE(g->HandlePointerHover(5, 5, {}));
    g->HandlePointerLeave();
    // The reset is reported as a value, without begin or end.
    EXPECT_EQ(plug.log, (Log{"knob double", "automate 1", "knob wheel -2", "knob leave"}));
}

TEST_F(Editor, DrawStripFrameReadsTheFrameOffset) {
    Attach();
    const vexil::IImageStrip strip = g->LoadStrip(1300, "strip", 10);  // 10 x 300
    ASSERT_EQ(strip.height, 300);
    // The same pixels declared as one 300-high frame.
    const vexil::IImageStrip single = {strip.surface, 10, 300, 1};
    // With 10 frames of 30 rows, frame n from 1 to 10 starts at row (n-1)*30, e.g. frame 10 at
    // 270; frame 0 and any frame of the single-frame strip read row 0.
    struct {
        const vexil::IImageStrip* strip;
        int frame, srcY;
    } cases[] = {
        {&strip, 1, 0}, {&strip, 2, 30}, {&strip, 10, 270}, {&strip, 0, 0}, {&single, 5, 0}};
    for (auto& c : cases) {
        g->blits.clear();
        g->DrawStripFrame(*c.strip, {0, 0, 10, 30}, c.frame);
        ASSERT_EQ(g->blits.size(), 1u);
        EXPECT_EQ(g->blits[0].srcY, c.srcY) << c.frame;
    }
}

TEST_F(Editor, BlitStripIsClippedToThePaintBox) {
    TestGraphics big(&plug, 60, 60, 18);
    big.PrepareSurfaces();
    const vexil::IImageStrip strip =
        big.LoadStrip(1100, "strip", 1);  // 10 x 100, pixel = row<<8 | x
    // A 40 by 100 scaled copy, used below on the fresh editor.
    const vexil::IImageStrip wide = vexil::CachedScaledStrip(strip, 40, 100);
    vexil::IBlendSpec replace = {vexil::BlendReplace, 1.0f};
    big.FillBox({255, 0, 0, 0}, {0, 0, 60, 60}, &replace);
    // Only pixels inside both this paint box and the target box {10,10,40,40} may change, leaving
    // the square from 10 to 19 on each axis.
    big.SetPaintBox({0, 0, 20, 20});
    // Source rows start at 7, so device row y shows source row 7 + y - 10 in green and column x -
    // 10 in blue, following the strip's row<<8 | x pattern.
    big.BlitStrip(strip, {10, 10, 40, 40}, 0, 7, &replace);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            const vexil::IArgb want =
                inside ? vexil::IArgb{255, 0, 7 + y - 10, x - 10} : vexil::IArgb{255, 0, 0, 0};
            ASSERT_EQ(big.ReadPixel(x, y), want) << x << "," << y;
        }
    // Before any redraw pass the paint box is empty: nothing is drawn.
    TestGraphics fresh(&plug, 20, 20, 18);
    fresh.PrepareSurfaces();
    fresh.FillBox({255, 0, 0, 0}, {0, 0, 20, 20}, &replace);
    // The whole target is given, yet the pixel stays black.
    fresh.BlitStrip(wide, {0, 0, 20, 20}, 0, 0, &replace);
    EXPECT_EQ(fresh.ReadPixel(5, 5), (vexil::IArgb{255, 0, 0, 0}));
    delete g;
}

TEST_F(Editor, BlendKindsMapToDrelModes) {
    // Replace copies without alpha; add, dodge and normal blend through source alpha, and an
    // unknown kind such as 42 maps like normal.
    const struct {
        int kind;
        int mode;
    } cases[] = {{vexil::BlendReplace, vexil::DrelModeCopy},
                 {vexil::BlendAdd, vexil::DrelModeAdd | vexil::DrelUseSourceAlpha},
                 {vexil::BlendDodge, vexil::DrelModeDodge | vexil::DrelUseSourceAlpha},
                 {vexil::BlendNormal, vexil::DrelModeCopy | vexil::DrelUseSourceAlpha},
                 {42, vexil::DrelModeCopy | vexil::DrelUseSourceAlpha}};
    for (auto& c : cases) {
        vexil::IBlendSpec blend = {c.kind, 0.5f};
        EXPECT_EQ(vexil::IGraphicsDrel::BlendMode(&blend), c.mode) << c.kind;
        EXPECT_EQ(vexil::IGraphicsDrel::BlendOpacity(&blend), 0.5f);
    }
    // A null spec also maps like normal, at full opacity.
    EXPECT_EQ(vexil::IGraphicsDrel::BlendMode(nullptr),
              vexil::DrelModeCopy | vexil::DrelUseSourceAlpha);
    EXPECT_EQ(vexil::IGraphicsDrel::BlendOpacity(nullptr), 1.0f);
    delete g;
}

TEST_F(Editor, StrokeRadialPointsUpAtZeroAndTurnsClockwise) {
    Attach();
    const vexil::IArgb white = {255, 255, 255, 255};
    vexil::IBlendSpec replace = {vexil::BlendReplace, 1.0f};
    // Angle 0 from centre (20,15) over radii 2 to 10 lights (20,8), seven rows up, and leaves
    // (20,22) below dark.
    g->StrokeRadial(white, 20, 15, 0.0f, 2, 10, &replace);
    EXPECT_EQ(g->ReadPixel(20, 8), white);
    EXPECT_EQ(g->ReadPixel(20, 22).r, 0);
    // A quarter turn points right, lighting (27,15) and not (13,15).
    g->StrokeRadial(white, 20, 15, float(std::numbers::pi / 2), 2, 10, &replace);
    EXPECT_EQ(g->ReadPixel(27, 15), white);
    EXPECT_EQ(g->ReadPixel(13, 15).r, 0);
}

// In a redraw pass only the paint box is redrawn beneath a line: the line
// must not be drawn over itself elsewhere (an additive needle would
// brighten with every partial redraw), and inside the box it must leave
// the pixels of a full redraw.
TEST_F(Editor, LinesInARedrawPassStayInsideThePaintBox) {
    const vexil::IArgb dark = {255, 20, 20, 20};
    const vexil::IArgb red = {255, 255, 0, 0};
    vexil::IBlendSpec replace = {vexil::BlendReplace, 1.0f};
    vexil::IBlendSpec add = {vexil::BlendAdd, 0.85f};
    TestGraphics t(&plug, 40, 30, 18);
    t.PrepareSurfaces();
    auto redraw = [&](const vexil::IBox& box) {
        t.SetPaintBox(box);
        t.FillBox(dark, box, &replace);  // what the clipped background blit does
        // An additive stroke at 0.85 opacity, so any overdraw outside the box would show as
        // brighter pixels.
        t.StrokeRadial(red, 20, 15, 0.7f, 2, 14, &add);
    };
    redraw({0, 0, 40, 30});
    std::vector<vexil::IArgb> full;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) full.push_back(t.ReadPixel(x, y));
    // Three partial passes over part of the needle must leave every pixel as the single full pass
    // left it.
    for (int pass = 0; pass < 3; ++pass) redraw({18, 8, 26, 16});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(t.ReadPixel(x, y), full[size_t(y * 40 + x)]) << x << "," << y;
    delete g;
}

TEST_F(Editor, TextKeepsTheFirstSizeAndFollowsTheColour) {
    Attach();
    g->FillBox({255, 0, 0, 0}, {0, 0, 40, 30});
    // An empty spec with null text still reports success.
    EXPECT_TRUE(g->WriteText({}, nullptr, {0, 0, 40, 30}));
    vexil::IFontSpec big;
    big.size = 16;
    big.colour = {255, 255, 0, 0};
    // Size 16 here sets the text scale that later calls keep.
    EXPECT_TRUE(g->WriteText(big, "I", {0, 0, 40, 30}));
    int first = 0;
    for (int y = 0; y < 30; ++y) first += g->ReadPixel(12, y).r == 255;  // anything red?
    g->FillBox({255, 0, 0, 0}, {0, 0, 40, 30});
    vexil::IFontSpec small = big;
    small.size = 8;
    small.colour = {255, 0, 255, 0};
    // Size 8 does not change the scale; only the colour changes, so green appears and no red
    // survives the fill above.
    g->WriteText(small, "I", {0, 0, 40, 30});
    int red = 0, green = 0, greenRows = 0;
    for (int y = 0; y < 30; ++y) {
        bool row = false;
        for (int x = 0; x < 40; ++x) {
            const vexil::IArgb p = g->ReadPixel(x, y);
            red += p.r == 255;
            green += p.g == 255;
            row = row || p.g == 255;
        }
        greenRows += row;
    }
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_EQ(greenRows, 14);  // 7 rows of the font at the first call's scale 2
    (void)first;
}

TEST_F(Editor, BackgroundGoesUnderEveryOtherWidget) {
    LogWidget* knob = AddLog({0, 0, 10, 10}, -1, "knob");
    g->SetBackground(1030, "bg");
    // SetBackground puts its frame widget at index 0, under the knob added before it.
    ASSERT_EQ(g->WidgetCount(), 2);
    EXPECT_EQ(g->WidgetByIndex(1), knob);
    auto* bg = dynamic_cast<vexil::IFrameWidget*>(g->WidgetByIndex(0));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Blend().kind, vexil::BlendReplace);
    // The background takes its image's size as its box and is bound to no parameter.
    EXPECT_EQ(bg->Box(), (vexil::IBox{0, 0, 10, 30}));
    EXPECT_EQ(bg->ParamIdx(), -1);
    // Indices outside 0 to count-1 give null.
    EXPECT_EQ(g->WidgetByIndex(2), nullptr);
    EXPECT_EQ(g->WidgetByIndex(-1), nullptr);
    g->ApplyWidgetFromPlug(7, 0.5);  // ignored
    delete g;
}

TEST_F(Editor, ResizeDropsTheWidgetsAndTellsThePlugIn) {
    AddLog({0, 0, 10, 10}, -1, "knob");
    Attach();
    // Resizing removes every widget, reports through the host's resized call and sizes the surface
    // anew, so (49,19), outside the old 40 by 30, can be filled.
    g->ResizeEditor(50, 20);
    EXPECT_EQ(g->WidgetCount(), 0);
    EXPECT_EQ(g->Width(), 50);
    EXPECT_EQ(plug.log, (Log{"resized"}));
    const vexil::IBlendSpec replace = {vexil::BlendReplace, 1.0f};
    g->FillBox({255, 1, 2, 3}, {49, 19, 50, 20}, &replace);
    EXPECT_EQ(g->ReadPixel(49, 19), (vexil::IArgb{255, 1, 2, 3}));
}

TEST(IBoxRules, IntersectionAndUnion) {
    const vexil::IBox a = {0, 0, 10, 10}, touching = {10, 10, 20, 20}, apart = {11, 0, 20, 5},
                      empty;
    EXPECT_TRUE(a.Intersects(touching));  // right and bottom edges count
    EXPECT_FALSE(a.Intersects(apart));
    // An empty box intersects nothing and leaves any box unchanged under union.
    EXPECT_FALSE(a.Intersects(empty));
    EXPECT_EQ(a.Intersection({5, 5, 15, 15}), (vexil::IBox{5, 5, 10, 10}));
    EXPECT_EQ(a.Intersection(apart), empty);
    EXPECT_EQ(a.Union(empty), a);
    EXPECT_EQ(empty.Union(apart), apart);
    EXPECT_EQ(a.Union(apart), (vexil::IBox{0, 0, 20, 10}));
}
}  // namespace
