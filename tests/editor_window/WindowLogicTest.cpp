// The shared window logic driven without a display: pointer mapping, the
// entry states and the timer tick, as both editor windows run them.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>

#include "EditorFixture.h"
#include "framework/editor/EditorWindowLogic.h"
#include "framework/editor/IGraphicsOffscreen.h"
#include "framework/editor/IWidget.h"

using namespace fixture;

namespace {

// Stands in for the native entry control.
class FakeEntry : public vexil::EntryControl {
  public:
    // Records each text the logic pushes into the control and counts the pushes, so the idle-entry
    // test can check that one refresh tick replaces typed text with the parameter's current text
    // exactly once.
    void SetEntryText(const std::string& t) override {
        text = t;
        ++refreshes;
    }
    // Returns at most maxChars characters; substr clamps a count past the end, so a short text
    // comes back whole.
    std::string EntryText(int maxChars) override { return text.substr(0, size_t(maxChars)); }
    // Only marks the call, so tests can tell a destroyed entry from one the logic abandoned, which
    // leaves this false.
    void DestroyEntry() override { destroyed = true; }
    std::string text;
    int refreshes = 0;
    bool destroyed = false;
};

// An offscreen editor whose entry prompt goes through the shared logic, as
// the windows' prompts do.
class LogicEditor : public vexil::IGraphicsOffscreen {
  public:
    // Binds the logic to this editor; the logic member comes before the layout and entry members,
    // so it exists before PromptParamEntry can use them.
    LogicEditor(vexil::VexilBase* plug)
        : vexil::IGraphicsOffscreen(plug, kWidth, kHeight, kFps), logic(*this) {}
    // Follows the windows' prompt steps: refuse while CanOpenEntry says no, lay out the entry,
    // fill the control with the layout's text, then hand it to the logic. prompts counts only
    // accepted prompts, which is how the tests see a second prompt refused.
    void PromptParamEntry(vexil::IWidget* widget, vexil::IParameter* param) override {
        if (!logic.CanOpenEntry(widget, param)) return;
        vexil::EditorWindowLogic::LayoutEntry(widget, param, layout);
        // A fresh control per prompt restarts refreshes and destroyed, so flags from an earlier
        // entry cannot satisfy a later check; the member lives as long as the editor, so the
        // pointer given to EntryOpened stays valid.
        entry = FakeEntry{};
        entry.text = layout.text;
        logic.EntryOpened(&entry, widget, param);
        ++prompts;
    }
    vexil::EditorWindowLogic logic;
    vexil::EntryLayout layout;
    FakeEntry entry;
    int prompts = 0;
};

// Builds an event with only the position and the left and right held flags set; callers add
// wheelDelta themselves.
vexil::PointerEvent At(vexil::PointerKind kind, int x, int y, bool left = false,
                       bool right = false) {
    vexil::PointerEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.keys.left = left;
    e.keys.right = right;
    return e;
}

int CentreX(const vexil::IBox& b) {
    return (b.left + b.right) / 2;
}
int CentreY(const vexil::IBox& b) {
    return (b.top + b.bottom) / 2;
}

class WindowLogic : public ::testing::Test {
  protected:
    // Calls made while building the editor are cleared, so each test counts only the host calls
    // its own events cause.
    void SetUp() override {
        editor = new LogicEditor(&plug);
        BuildEditor(plug, editor);
        plug.ClearCalls();
    }
    vexil::IWidget* Knob() { return editor->WidgetByIndex(1); }
    vexil::IWidget* Choice() { return editor->WidgetByIndex(2); }
    // Sends both halves of a right click with the capture flag set; the tests then expect the
    // logic to have prompted an entry for the widget under the box's centre.
    void RightClick(const vexil::IBox& box) {
        editor->logic.OnPointer(
            At(vexil::PointerKind::RightDown, CentreX(box), CentreY(box), false, true), true);
        editor->logic.OnPointer(At(vexil::PointerKind::RightUp, CentreX(box), CentreY(box)), true);
    }

    FixturePlug plug;
    LogicEditor* editor = nullptr;  // owned by the plug-in
};

}  // namespace

// Periods are 1000 / fps truncated: 18 gives 55 and 60 gives 16. A zero rate falls back to the 24
// fps period, and rates above 1000 stay at 1 rather than 0. Wheel deltas count whole notches of
// 120, truncated toward zero: 359 gives 2, -119 gives 0, and -360 gives -3.
TEST(WindowLogicRules, TimerPeriodAndWheelNotches) {
    struct {
        int fps, period;
    } periods[] = {{18, 55}, {24, 41}, {0, 41}, {60, 16}, {1000, 1}, {5000, 1}};
    for (auto c : periods)
        EXPECT_EQ(vexil::EditorWindowLogic::TimerPeriodMs(c.fps), c.period) << c.fps;
    struct {
        int delta, notches;
    } wheels[] = {{120, 1}, {-240, -2}, {60, 0}, {-119, 0}, {359, 2}, {-360, -3}};
    for (auto c : wheels)
        EXPECT_EQ(vexil::EditorWindowLogic::WheelNotches(c.delta), c.notches) << c.delta;
}

// Leading whitespace is skipped and trailing text ignored, an exponent without digits is dropped
// ("2e+" is 2), hex, inf and nan read as 0, overflow clamps to ±DBL_MAX, underflow gives 0, and a
// comma ends the number.
TEST(WindowLogicRules, EnteredNumbersAreReadAsPlainDecimals) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.25", 0.25},     {"  -3e2xyz", -300.0},
        {"+.5", 0.5},       {"7.", 7.0},
        {"1e", 1.0},        {"2e+", 2.0},
        {"abc", 0.0},       {"", 0.0},
        {"-", 0.0},         {".", 0.0},
        {"0x10", 0.0},      {"inf", 0.0},
        {"nan", 0.0},       {"-infinity", 0.0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
        {"1e-999", 0.0},    {"\t\n 12dB", 12.0},
        {"3,5", 3.0},
    };
    for (auto c : cases)
        EXPECT_EQ(vexil::EditorWindowLogic::ParseEnteredNumber(c.text), c.value)
            << '"' << c.text << '"';
    EXPECT_EQ(vexil::EditorWindowLogic::ParseEnteredNumber(nullptr), 0.0);
    // Hosts set their own locale; a decimal comma locale must not change
    // how the point is read.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(vexil::EditorWindowLogic::ParseEnteredNumber("0.5"), 0.5);
        std::setlocale(LC_NUMERIC, "C");
    }
}

// A second press counts as double only within 500 ms and within 2 pixels on each axis; 501 ms, or
// 3 pixels on either axis, breaks it.
TEST(WindowLogicRules, DoubleClickNeedsTimeAndPlace) {
    struct {
        std::uint32_t dt;
        int dx, dy;
        bool isDouble;
    } cases[] = {
        {0, 0, 0, true},    {500, 2, -2, true},  {501, 0, 0, false},
        {100, 3, 0, false}, {100, 0, -3, false},
    };
    for (auto c : cases) {
        vexil::DoubleClickRule rule;
        EXPECT_FALSE(rule.Press(1000, 50, 50));
        EXPECT_EQ(rule.Press(1000 + c.dt, 50 + c.dx, 50 + c.dy), c.isDouble)
            << c.dt << " ms " << c.dx << "," << c.dy;
    }
    // A third press after a double click starts a new pair; the clock wraps.
    vexil::DoubleClickRule rule;
    // Unsigned subtraction across the wrap gives 0x00000010 - 0xfffffff0 = 32 ms, a double click;
    // the press after it starts a new pair, which the fourth press completes.
    EXPECT_FALSE(rule.Press(0xfffffff0u, 5, 5));
    EXPECT_TRUE(rule.Press(0x00000010u, 5, 5));
    EXPECT_FALSE(rule.Press(0x00000020u, 5, 5));
    EXPECT_TRUE(rule.Press(0x00000030u, 5, 5));
}

// A held button alone changes nothing; only moves sent with the capture flag set move the knob.
TEST_F(WindowLogic, DragOnlyWithCaptureAndGesturesAroundIt) {
    vexil::EditorWindowLogic& logic = editor->logic;
    const int x = CentreX(kKnobBox), y = CentreY(kKnobBox);
    double before = Knob()->Value();
    // A move with the button held but without the capture is not a drag.
    EXPECT_TRUE(logic.OnPointer(At(vexil::PointerKind::Move, x, y - 30, true), false).handled);
    EXPECT_EQ(Knob()->Value(), before);

    vexil::PointerResult down =
        logic.OnPointer(At(vexil::PointerKind::LeftDown, x, y, true), false);
    EXPECT_EQ(down.capture, vexil::CaptureChange::Take);
    logic.OnPointer(At(vexil::PointerKind::Move, x, y - 30, true), true);
    // 30 pixels up on a 50-pixel knob with gearing 6 raises by 0.1.
    EXPECT_NEAR(Knob()->Value(), before + 0.1, 1e-12);
    // The release lands 500 pixels outside the knob yet still ends the drag and gives up the
    // capture.
    vexil::PointerResult up = logic.OnPointer(At(vexil::PointerKind::LeftUp, x + 500, y), true);
    EXPECT_EQ(up.capture, vexil::CaptureChange::Release);

    // The 'a' call carries the new value between the 'b' and 'e' calls, and the 'e' call names the
    // knob's parameter.
    auto calls = plug.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, 'b');
    EXPECT_EQ(calls[1].kind, 'a');
    EXPECT_NEAR(calls[1].value, before + 0.1, 1e-12);
    EXPECT_EQ(calls[2].kind, 'e');
    EXPECT_EQ(calls[2].param, kKnobParam);
}

TEST_F(WindowLogic, WheelDoubleClickAndLeave) {
    vexil::EditorWindowLogic& logic = editor->logic;
    const int x = CentreX(kKnobBox), y = CentreY(kKnobBox);
    double start = Knob()->Value();
    vexil::PointerEvent wheel = At(vexil::PointerKind::Wheel, x, y);
    // -240 is two notches down; the knob drops by 0.02, so each notch moves it by 0.01.
    wheel.wheelDelta = -240;
    logic.OnPointer(wheel, false);
    EXPECT_NEAR(Knob()->Value(), start - 0.02, 1e-12);
    vexil::PointerResult dbl =
        logic.OnPointer(At(vexil::PointerKind::LeftDoubleClick, x, y, true), false);
    EXPECT_EQ(dbl.capture, vexil::CaptureChange::Keep);  // the double click does not capture
    EXPECT_EQ(Knob()->Value(), start);                   // back to the default
    EXPECT_TRUE(logic.OnPointer(At(vexil::PointerKind::Leave, 0, 0), false).handled);
}

TEST_F(WindowLogic, EntryLayoutFollowsTheWidgetAndTheTexts) {
    vexil::EntryLayout edit;
    ASSERT_TRUE(vexil::EditorWindowLogic::LayoutEntry(Knob(), plug.Param(kKnobParam), edit));
    EXPECT_FALSE(edit.isList);
    int cx = CentreX(kKnobBox), cy = CentreY(kKnobBox);
    // The text field is 36 by 16 pixels, centred on the knob.
    EXPECT_EQ(edit.box, (vexil::IBox{cx - 18, cy - 8, cx + 18, cy + 8}));

    vexil::EntryLayout list;
    ASSERT_TRUE(vexil::EditorWindowLogic::LayoutEntry(Choice(), plug.Param(kChoiceParam), list));
    EXPECT_TRUE(list.isList);
    ASSERT_EQ(list.items, (std::vector<std::string>{"Soft", "Medium", "Hard"}));
    EXPECT_EQ(list.selected, 1);
    // 8 pixels per character of the longest item, "Medium" (6 characters), plus 24 gives 72; the
    // list hangs 144 pixels down from the choice's centre line.
    int w = 8 * 6 + 24;  // "Medium"
    cx = CentreX(kChoiceBox);
    cy = CentreY(kChoiceBox);
    EXPECT_EQ(list.box, (vexil::IBox{cx - w / 2, cy, cx - w / 2 + w, cy + 144}));
    // A missing widget or missing parameter yields no layout.
    EXPECT_FALSE(vexil::EditorWindowLogic::LayoutEntry(nullptr, plug.Param(0), list));
    EXPECT_FALSE(vexil::EditorWindowLogic::LayoutEntry(Knob(), nullptr, list));
}

TEST_F(WindowLogic, TypedValueAppliesAtTheNextTickThroughTheWidget) {
    vexil::EditorWindowLogic& logic = editor->logic;
    RightClick(kKnobBox);
    ASSERT_TRUE(logic.HasEntry());
    EXPECT_EQ(editor->prompts, 1);
    // A second entry is refused while one exists.
    editor->PromptParamEntry(Choice(), plug.Param(kChoiceParam));
    EXPECT_EQ(editor->prompts, 1);

    logic.EntryFocusChanged(true);
    EXPECT_TRUE(logic.EventsHeldByEntry());
    // While the entry has the focus, presses are the system's, not ours.
    EXPECT_FALSE(logic.OnPointer(At(vexil::PointerKind::LeftDown, 5, 5, true), false).handled);
    editor->entry.text = "0.25";
    logic.EntryCommitted();
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryApply);
    plug.ClearCalls();
    vexil::IBox dirty;
    // The apply tick sets the parameter through the knob widget, destroys the control and draws
    // nothing; the redraw waits for the next tick.
    EXPECT_FALSE(logic.Tick(dirty));  // the tick serves the entry, draws nothing
    EXPECT_FALSE(logic.HasEntry());
    EXPECT_TRUE(editor->entry.destroyed);
    EXPECT_DOUBLE_EQ(Knob()->Value(), plug.Param(kKnobParam)->ToNormalized(0.25));
    auto calls = plug.Calls();
    ASSERT_EQ(calls.size(), 1u);  // text entry sends no gestures
    EXPECT_EQ(calls[0].kind, 'a');
    EXPECT_DOUBLE_EQ(calls[0].value, 0.25);
    EXPECT_DOUBLE_EQ(plug.Param(kKnobParam)->Normalized(), 0.25);
    // The next tick redraws the knob.
    EXPECT_TRUE(logic.Tick(dirty));
    EXPECT_TRUE(dirty.Intersects(kKnobBox));
}

TEST_F(WindowLogic, ListChoiceAppliesByText) {
    vexil::EditorWindowLogic& logic = editor->logic;
    RightClick(kChoiceBox);
    ASSERT_TRUE(logic.HasEntry());
    EXPECT_TRUE(editor->layout.isList);
    struct {
        const char* text;
        double value;
    } cases[] = {{"Hard", 2.0}, {"hard", 0.0}, {"Medium", 1.0}};
    // Items match by exact text: "hard" matches no item and leaves the choice at 0. When the
    // previous tick has closed the list, the loop reopens it before each case.
    for (auto c : cases) {
        if (!logic.HasEntry()) RightClick(kChoiceBox);
        editor->entry.text = c.text;
        logic.EntryCommitted();
        vexil::IBox dirty;
        logic.Tick(dirty);
        EXPECT_DOUBLE_EQ(plug.Param(kChoiceParam)->Value(), c.value) << c.text;
    }
}

TEST_F(WindowLogic, RightPressCancelsAndReachesNoWidget) {
    vexil::EditorWindowLogic& logic = editor->logic;
    RightClick(kKnobBox);
    ASSERT_TRUE(logic.HasEntry());
    plug.ClearCalls();
    int promptsBefore = editor->prompts;
    // Right press on the other knob while the entry is open: only closes.
    vexil::PointerResult r = logic.OnPointer(
        At(vexil::PointerKind::RightDown, CentreX(kChoiceBox), CentreY(kChoiceBox), false, true),
        false);
    EXPECT_EQ(r.capture, vexil::CaptureChange::Keep);
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryCancel);
    EXPECT_TRUE(plug.Calls().empty());
    vexil::IBox dirty;
    EXPECT_FALSE(logic.Tick(dirty));
    EXPECT_FALSE(logic.HasEntry());
    EXPECT_TRUE(editor->entry.destroyed);
    EXPECT_EQ(editor->prompts, promptsBefore);
    double value = plug.Param(kKnobParam)->Value();
    EXPECT_EQ(value, 0.5);  // nothing applied

    // Focused entry: the right press is the only event that counts.
    RightClick(kKnobBox);
    // When the entry has the focus, a right press anywhere is still handled, and it cancels.
    logic.EntryFocusChanged(true);
    EXPECT_TRUE(
        logic.OnPointer(At(vexil::PointerKind::RightDown, 1, 1, false, true), false).handled);
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryCancel);
}

// A focus change that arrives after a pick or a cancel (X11 sends them
// asynchronously) neither loses the request nor leaves the entry holding
// the events.
TEST_F(WindowLogic, LateFocusChangeKeepsAPendingPickOrCancel) {
    vexil::EditorWindowLogic& logic = editor->logic;
    // Runs once with the focus gained and once with it lost after the commit or cancel; in both
    // cases the pending state survives, and the tick closes the entry.
    for (bool gained : {true, false}) {
        SCOPED_TRACE(gained);
        RightClick(kChoiceBox);
        ASSERT_TRUE(logic.HasEntry());
        editor->entry.text = gained ? "Hard" : "Medium";
        logic.EntryCommitted();
        logic.EntryFocusChanged(gained);
        EXPECT_EQ(logic.EntryStateValue(), vexil::EntryApply);
        vexil::IBox dirty;
        logic.Tick(dirty);
        EXPECT_FALSE(logic.HasEntry());
        EXPECT_DOUBLE_EQ(plug.Param(kChoiceParam)->Value(), gained ? 2.0 : 1.0);

        RightClick(kKnobBox);
        logic.OnPointer(At(vexil::PointerKind::RightDown, 1, 1, false, true), false);
        logic.EntryFocusChanged(gained);
        EXPECT_EQ(logic.EntryStateValue(), vexil::EntryCancel);
        logic.Tick(dirty);
        EXPECT_FALSE(logic.HasEntry());
    }
}

TEST_F(WindowLogic, IdleEntryAlternatesRedrawAndRefresh) {
    vexil::EditorWindowLogic& logic = editor->logic;
    vexil::IBox dirty;
    // The first tick makes the full redraw, so the ticks below see only the entry's own
    // alternation.
    logic.Tick(dirty);  // first full redraw
    RightClick(kKnobBox);
    editor->entry.text = "typed";
    logic.EntryFocusChanged(false);
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryIdle);
    // An unfocused entry alternates: a redraw tick moves it to EntryRefresh, then a refresh tick
    // pushes the parameter's formatted value into the control, overwriting "typed", draws nothing
    // and returns to EntryIdle.
    logic.Tick(dirty);  // redraw pass, then state 2
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryRefresh);
    plug.Param(kKnobParam)->SetFromNormalized(0.75);
    EXPECT_FALSE(logic.Tick(dirty));
    EXPECT_EQ(editor->entry.refreshes, 1);
    char expected[64];
    plug.Param(kKnobParam)->FormatCurrent(expected);
    EXPECT_EQ(editor->entry.text, expected);
    EXPECT_EQ(logic.EntryStateValue(), vexil::EntryIdle);
    // Abandoning (the window closes) forgets without touching the control.
    editor->entry.destroyed = false;
    // The logic drops its entry without destroying the control, and a new prompt can open right
    // after.
    logic.AbandonEntry();
    EXPECT_FALSE(logic.HasEntry());
    EXPECT_FALSE(editor->entry.destroyed);
    RightClick(kKnobBox);
    EXPECT_TRUE(logic.HasEntry());
}
