// The multi-effect's editor shared between threads as a host shares it: the
// audio thread runs blocks (and the host's automation) that feed the lamps,
// meters, needles and motor knobs, while the window thread drags knobs,
// clicks switches and runs the redraw tick. Built with ThreadSanitizer this
// proves the shared values race-free; in every build it checks that the
// redraw flags settle once the audio stops.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "framework/editor/EditorSlot.h"
#include "framework/editor/EditorWindowLogic.h"
#include "framework/editor/IGraphics.h"
#include "framework/editor/IWidget.h"
#include "framework/platform/RecursiveLock.h"
#include "framework/vst2/VexilVST.h"
#include "products/quorvex/Quorvex.h"

using namespace quorvex;

namespace {

vexil::vst2::VstIntPtr VSTCALLBACK QuietHost(vexil::vst2::AEffect*, vexil::vst2::VstInt32,
                                             vexil::vst2::VstInt32, vexil::vst2::VstIntPtr, void*,
                                             float) {
    return 0;
}

constexpr int kFrames = 256;
constexpr int kBlocks = 300;
// The audio thread keeps running until the window has made this many
// gestures, so the two overlap however slow the build makes either side.
constexpr int kGestures = 40;

// Everything that reaches the editor from audio switched on: all four
// blocks, each target modulated by a different source, motors running.
void SwitchEverythingOn(Quorvex& plug) {
    auto set = [&](int idx, double value) { vexil::PluginPort(plug).SetFromHost(idx, value); };
    for (int idx : {kCutoffEnable, kDriveEnable, kPhaserEnable, kChorusEnable}) set(idx, 1);
    const int sources[] = {kSourceLfo1, kSourceAdsr, kSourceFollower, kSourceLfo2};
    int k = 0;
    for (const ModTargetInfo& info : kModTargetInfo) {
        set(info.sourceParam, sources[k++ % 4]);
        set(info.strengthParam, 0.7);
    }
    set(kMotorizedKnobs, 1);
}

// A running multi-effect with every stage on, as both tests drive it.
std::unique_ptr<vexil::vst2::VexilVST> StartedWithEverythingOn() {
    auto owner = std::make_unique<vexil::vst2::VexilVST>(&QuietHost, new Quorvex);
    vexil::vst2::AEffect* fx = owner->Effect();
    fx->dispatcher(fx, vexil::vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    fx->dispatcher(fx, vexil::vst2::effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    SwitchEverythingOn(static_cast<Quorvex&>(owner->Plug()));
    return owner;
}

// Bursts of a tone with silence between, so the gate opens, holds and
// closes and the follower rises and falls.
void FillInput(std::vector<std::vector<double>>& in, int block) {
    const double level = (block / 6) % 2 ? 0.6 : 0.0;
    for (int i = 0; i < kFrames; ++i) {
        const double x = level * std::sin(0.05 * (block * kFrames + i));
        for (auto& ch : in) ch[size_t(i)] = x;
    }
}

// The window thread's side: pointer events under the plug-in lock, as the
// window takes it for them; the tick and the drawing without it.
class WindowSide {
  public:
    WindowSide(Quorvex& plug, vexil::IGraphics& g) : plug_(plug), g_(g), logic_(g) {}

    void Press(int x, int y) { Pointer(vexil::PointerKind::LeftDown, x, y, true); }
    void Move(int x, int y) { Pointer(vexil::PointerKind::Move, x, y, true); }
    void Release(int x, int y) { Pointer(vexil::PointerKind::LeftUp, x, y, false); }

    void Drag(const vexil::IWidget* w, int dy) {
        const vexil::IBox& b = w->Box();
        const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
        Press(x, y);
        for (int step = 1; step <= 4; ++step) Move(x, y + step * dy / 4);
        Release(x, y + dy);
    }
    void Click(const vexil::IWidget* w) {
        const vexil::IBox& b = w->Box();
        const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
        Press(x, y);
        Release(x, y);
    }

    bool Tick() {
        vexil::IBox dirty;
        if (!logic_.Tick(dirty)) return false;
        g_.RenderArea(dirty);
        return true;
    }

  private:
    void Pointer(vexil::PointerKind kind, int x, int y, bool left) {
        vexil::PointerEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.keys.left = left;
        vexil::ScopedLock hold(plug_.PluginLock());
        const vexil::PointerResult r = logic_.OnPointer(e, capture_);
        if (r.capture == vexil::CaptureChange::Take) capture_ = true;
        if (r.capture == vexil::CaptureChange::Release) capture_ = false;
    }

    Quorvex& plug_;
    vexil::IGraphics& g_;
    vexil::EditorWindowLogic logic_;
    bool capture_ = false;
};

// The editor made at `scale`, which changes to `laterScale` halfway through
// the gestures, between two ticks of the window thread.
void FeedDragAndRedraw(double scale, double laterScale) {
    auto owner = StartedWithEverythingOn();
    auto& plug = static_cast<Quorvex&>(owner->Plug());
    vexil::vst2::AEffect* fx = owner->Effect();
    vexil::EditorSlot editor(plug);
    ASSERT_TRUE(editor.SetScale(scale));
    ASSERT_NE(editor.Make(), nullptr);
    vexil::IGraphics& g = *editor.Get();
    ASSERT_NE(g.SurfaceBits(), nullptr);
    WindowSide window(plug, g);
    g.MarkAllChanged();
    window.Tick();

    std::atomic<bool> audioDone{false};
    std::atomic<int> blocksRun{0};
    std::atomic<int> gestures{0};
    std::thread audio([&] {
        std::vector<std::vector<double>> in(4, std::vector<double>(kFrames));
        std::vector<std::vector<double>> out(2, std::vector<double>(kFrames));
        double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        double* outs[2] = {out[0].data(), out[1].data()};
        for (int b = 0; b < kBlocks || gestures.load(std::memory_order_relaxed) < kGestures; ++b) {
            // Host automation arrives on the audio thread between blocks:
            // it rebinds widgets and switches the motors and a block.
            if (b % 20 == 10) {
                fx->setParameter(fx, kPhaserEnable, float((b / 20) % 2));
                fx->setParameter(fx, kMotorizedKnobs, float((b / 40) % 2 == 0));
                fx->setParameter(fx, kOutput, float((b % 7) / 7.0));
            }
            FillInput(in, b);
            fx->processDoubleReplacing(fx, ins, outs, kFrames);
            blocksRun.fetch_add(1, std::memory_order_relaxed);
        }
        // The last block leaves the motors on, so the display keeps moving
        // up to the end.
        fx->setParameter(fx, kMotorizedKnobs, 1.0f);
        FillInput(in, 6);
        fx->processDoubleReplacing(fx, ins, outs, kFrames);
        audioDone.store(true, std::memory_order_release);
    });

    // The window thread: drags on a motor knob, a plain knob and the
    // floor/ceiling pair (which limit each other's widgets), clicks on the
    // MOTORS button and a block switch, and ticks between every gesture.
    const int dragged[] = {56, 65, 71, 72, 60};
    int paints = 0;
    while (!audioDone.load(std::memory_order_acquire)) {
        const int k = gestures.fetch_add(1, std::memory_order_relaxed);
        if (k == kGestures / 2) {
            EXPECT_TRUE(editor.SetScale(laterScale));
        }
        if (k % 7 == 3) {
            window.Click(g.WidgetByIndex(24));
        } else if (k % 11 == 5) {
            window.Click(g.WidgetByIndex(33));
        } else {
            const vexil::IWidget* w = g.WidgetByIndex(dragged[k % 5]);
            window.Drag(w, (k % 2 ? 1 : -1) * (4 + k % 17));
        }
        for (int t = 0; t < 3; ++t) paints += window.Tick() ? 1 : 0;
    }
    audio.join();
    EXPECT_GE(blocksRun.load(), kBlocks);
    EXPECT_GE(gestures.load(), kGestures);
    EXPECT_GT(paints, 0);

    // Whatever landed during the last redraws is drawn by the next tick.
    for (int t = 0; t < 2; ++t) window.Tick();
    EXPECT_FALSE(window.Tick()) << "something stays dirty with nothing feeding it";

    // All those partial redraws leave the picture a full redraw makes.
    const int w = g.DeviceWidth(), h = g.DeviceHeight();
    const auto* bits = static_cast<const std::uint32_t*>(g.SurfaceBits());
    const std::vector<std::uint32_t> partial(bits, bits + size_t(w) * size_t(h));
    g.MarkAllChanged();
    window.Tick();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (partial[size_t(y * w + x)] != bits[size_t(y * w + x)] && differing++ == 0)
                firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;

    fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
}

TEST(QuorvexEditorThreads, AudioFeedsTheEditorWhileTheWindowDragsAndRedraws) {
    FeedDragAndRedraw(1.0, 1.0);
}

// Partial redraws at a scale whose unit edges fall between device pixels,
// and a scale change while the audio feeds the display.
TEST(QuorvexEditorThreads, AudioFeedsAScaledEditorThatChangesScale) {
    FeedDragAndRedraw(1.5, 1.25);
}

}  // namespace

// The editor is made when the host opens it and destroyed when it closes.
// While audio runs, the user-interface thread changes programs and
// automates, and opens, closes and reopens the editor: every new editor
// shows the current values before its first tick.
TEST(QuorvexEditorThreads, EditorReopenedWhileAudioRunsShowsCurrentValuesAtOnce) {
    auto owner = StartedWithEverythingOn();
    auto& plug = static_cast<Quorvex&>(owner->Plug());
    vexil::vst2::AEffect* fx = owner->Effect();

    std::atomic<bool> stop{false};
    std::atomic<int> blocksRun{0};
    std::thread audio([&] {
        std::vector<std::vector<double>> in(4, std::vector<double>(kFrames));
        std::vector<std::vector<double>> out(2, std::vector<double>(kFrames));
        double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        double* outs[2] = {out[0].data(), out[1].data()};
        for (int b = 0; !stop.load(std::memory_order_acquire); ++b) {
            FillInput(in, b);
            fx->processDoubleReplacing(fx, ins, outs, kFrames);
            blocksRun.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Plain knobs, which show the stored value as it is.
    const int knobs[] = {kHighPassFrequency, kResonance, kPhaserFeedback, kFollowerSpeed};
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        fx->dispatcher(fx, vexil::vst2::effSetProgram, 0, round % plug.NPresets(), nullptr, 0.0f);
        fx->setParameter(fx, knobs[round % 4], float((round % 5) / 5.0));
        vexil::EditorSlot editor(plug);
        vexil::IGraphics* g = editor.Make();
        ASSERT_NE(g, nullptr);
        for (int k : knobs) {
            const vexil::IWidget* shown = nullptr;
            for (int i = 0; i < g->WidgetCount() && !shown; ++i)
                if (g->WidgetByIndex(i)->ParamIdx() == k) shown = g->WidgetByIndex(i);
            ASSERT_NE(shown, nullptr);
            EXPECT_NEAR(shown->Value(), plug.Param(k)->Normalized(), 1e-9)
                << "round " << round << ", parameter " << k;
        }
        // A little of the editor's life while the audio feeds its display.
        vexil::EditorWindowLogic logic(*g);
        vexil::IBox dirty;
        for (int t = 0; t < 3; ++t)
            if (logic.Tick(dirty)) g->RenderArea(dirty);
        fx->setParameter(fx, kOutput, float((round % 7) / 7.0));
        // Going out of scope closes and destroys it, as the window closing does.
    }
    // The audio overlapped the editors' lives.
    while (blocksRun.load(std::memory_order_relaxed) < 2 * kRounds) std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    audio.join();
    fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
}
