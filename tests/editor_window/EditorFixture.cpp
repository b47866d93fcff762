/*
 * Implements the window tests' fixture plug-in and the means to check a window against it.
 * FixturePlug sets up a continuous Level parameter and a three-way Mode choice. It routes its fake
 * host's begin, automate and end calls into a mutex-guarded list that tests read with Calls and
 * reset with ClearCalls. AddWidgets builds in-memory image strips once and shares them across
 * editors. OffscreenPicture draws a second plug-in holding the same values, and DifferingPixels
 * counts colour mismatches against a window's pixels.
 */
#include "EditorFixture.h"

#include "framework/editor/DrelSurface.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IGraphicsOffscreen.h"
#include "framework/editor/IKnobStripWidget.h"

namespace fixture {
namespace {

// A strip of `frames` frames, each a flat colour with a frame-dependent bar,
// so every value draws visibly different pixels.
vexil::IImageStrip MakeStrip(int w, int h, int frames, std::uint32_t base) {
    // Owned for the life of the test process, like the module's images.
    auto* surface = new vexil::DrelMemorySurface(w, h * frames);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = surface->Row(f * h + y);
            for (int x = 0; x < w; ++x) {
                // Frame f fills the first w*(f+1)/frames columns of the middle third; with w=50
                // and 10 frames, frame 0 fills 5 columns and frame 9 all 50.
                bool bar = x < (w * (f + 1)) / frames && y > h / 3 && y < 2 * h / 3;
                // Green is 40+20*f, so frame 9 gives 220 and stays within one byte.
                row[x] = bar ? 0xff000000u | std::uint32_t(40 + 20 * f) << 8 : base;
            }
        }
    }
    // All frames sit stacked in one surface, h rows each.
    return {surface, w, h * frames, frames};
}

}  // namespace

FixturePlug::FixturePlug()
    : TestInfoHolder{MakeTestInfo(2, "2-2", 1, "Fixture", "Vexil", 0x10002, "", 0x46697874,
                                  0x56786c21)},
      vexil::VexilBase(info) {
    Param(kKnobParam)->SetupContinuous("Level", 0.5, 0.0, 1.0, 0.01);
    Param(kChoiceParam)->SetupChoice("Mode", 1, 3);
    Param(kChoiceParam)->AddValueText(0, "Soft");
    Param(kChoiceParam)->AddValueText(1, "Medium");
    Param(kChoiceParam)->AddValueText(2, "Hard");
    host_.tempo = 120.0;
    host_.numerator = host_.denominator = 4;
    SetHostServices(&host_);
}

FixturePlug::~FixturePlug() = default;

void FixturePlug::Record(FakeHostServices::Call call, int paramIdx, double value) {
    // Resize notifications are dropped, so Calls holds only gesture and automation calls.
    if (call == FakeHostServices::Call::Resized) return;
    const char kind = call == FakeHostServices::Call::Begin ? 'b'
                      : call == FakeHostServices::Call::End ? 'e'
                                                            : 'a';
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.push_back({kind, paramIdx, value});
}

std::vector<HostCall> FixturePlug::Calls() {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return calls_;
}

void FixturePlug::ClearCalls() {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.clear();
}

void AddWidgets(FixturePlug& plug, vexil::IGraphics* graphics) {
    // Static, so each strip is made once and shared by every editor built; the knob has 10 frames,
    // the choice one per value.
    static const vexil::IImageStrip background = MakeStrip(kWidth, kHeight, 1, 0xff203040u);
    static const vexil::IImageStrip knob = MakeStrip(kKnobBox.W(), kKnobBox.H(), 10, 0xff806040u);
    static const vexil::IImageStrip choice =
        MakeStrip(kChoiceBox.W(), kChoiceBox.H(), 3, 0xff405080u);
    graphics->AddWidget(new vexil::IFrameWidget(&plug, 0, 0, background, vexil::BlendReplace));
    graphics->AddWidget(
        new vexil::IKnobStripWidget(&plug, kKnobBox.left, kKnobBox.top, kKnobParam, knob, 0, 6.0));
    graphics->AddWidget(new vexil::IKnobStripWidget(&plug, kChoiceBox.left, kChoiceBox.top,
                                                    kChoiceParam, choice, 0, 6.0));
}

void BuildEditor(FixturePlug& plug, vexil::IGraphics* graphics) {
    AddWidgets(plug, graphics);
    plug.AttachEditor(graphics);
}

Picture OffscreenPicture(FixturePlug& source, double scale) {
    // A separate plug-in, so rendering leaves the source's editor and recorded calls untouched.
    FixturePlug reference;
    for (int i = 0; i < reference.NParams(); ++i)
        reference.Param(i)->SetFromNormalized(source.Param(i)->Normalized());
    auto* offscreen = new vexil::IGraphicsOffscreen(&reference, kWidth, kHeight, kFps);
    offscreen->SetScale(scale);
    BuildEditor(reference, offscreen);
    offscreen->RenderAll();
    const auto* bits = static_cast<const std::uint32_t*>(offscreen->SurfaceBits());
    Picture picture;
    // Device size, so at scale 2 the picture has twice the editor's width and height.
    picture.width = offscreen->DeviceWidth();
    picture.height = offscreen->DeviceHeight();
    picture.rgb.assign(bits, bits + std::size_t(picture.width) * std::size_t(picture.height));
    for (auto& px : picture.rgb) px &= 0xffffffu;
    return picture;
}

int DifferingPixels(const Picture& expected, const std::vector<std::uint32_t>& shown) {
    // A size mismatch returns -1 rather than a count, so a wrongly sized window never reads as
    // zero differing pixels.
    if (shown.size() != expected.rgb.size()) return -1;
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        differing += (shown[i] & 0xffffffu) != expected.rgb[i];
    return differing;
}

}  // namespace fixture
