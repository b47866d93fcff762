/*
 * Builds the editor-host fixture plug-in: its product description, a continuous Level parameter, a
 * three-valued Mode choice and one default preset. The constructor registers an editor factory
 * that makes a window editor on demand and, when asked, also builds an offscreen editor at once
 * and holds it. Both kinds go through Populate, which adds a background and two knobs drawn from
 * strips made in memory once and shared. ProcessBlock passes two channels through unchanged.
 */
#include "tests/editor_host/EditorHostFixture.h"

#include "framework/editor/DrelSurface.h"
#include "framework/editor/EditorWindow.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IGraphicsOffscreen.h"
#include "framework/editor/IKnobStripWidget.h"

namespace {

// A strip of flat frames, each with a bar whose length follows the frame,
// so every value draws different pixels.
vexil::IImageStrip MakeStrip(int w, int h, int frames, std::uint32_t base) {
    // Lives as long as the module, like loaded images.
    auto* surface = new vexil::DrelMemorySurface(w, h * frames);
    // Frames are stacked vertically, h rows each.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = surface->Row(f * h + y);
            for (int x = 0; x < w; ++x) {
                // The bar spans columns below w × (f + 1) / frames, within the middle third of the
                // rows: for the 60 px Level strip with 21 frames, frame 0 covers 2 columns and
                // frame 20 all 60; green is 30 + 8f, at most 190.
                bool bar = x < (w * (f + 1)) / frames && y > h / 3 && y < 2 * h / 3;
                row[x] = bar ? 0xff000000u | std::uint32_t(30 + 8 * f) << 8 | 0x20u : base;
            }
        }
    return {surface, w, h * frames, frames};
}

}  // namespace

const vexil::ProductInfo& EditorHostFixture::Description() {
    // The parameter count comes from kNumParams, so the enum and the description stay in step.
    static constexpr vexil::ProductInfo info{
        "Editor Host Fixture",
        "com.norvu.test.editor-host",
        "Norvu",
        "",
        "",
        "",
        0x10002,
        vexil::EffectKind::Utility,
        kNumParams,
        1,
        "2-2",
        false,
        0,
        false,
        false,
        false,
        {"Editor Host Fixture", "", vexil::FourCC('Q', 'v', 'x', 'E'),
         vexil::FourCC('N', 'o', 'r', 'v'), false}};
    return info;
}

EditorHostFixture::EditorHostFixture(bool offscreen) : vexil::VexilBase(Description()) {
    Param(kLevel)->SetupContinuous("Level", 0.5, 0.0, 1.0, 0.01);
    Param(kMode)->SetupChoice("Mode", 1, 3);
    // Value texts are given for indices 0 to 2.
    Param(kMode)->AddValueText(0, "Soft");
    Param(kMode)->AddValueText(1, "Medium");
    Param(kMode)->AddValueText(2, "Hard");
    AddDefaultPresets(nullptr, 1);

    SetEditorFactory({kWidth, kHeight, [](vexil::VexilBase& plug, double) {
                          // The cast relies on this factory being registered only by this class.
                          auto& self = static_cast<EditorHostFixture&>(plug);
                          return self.Populate(
                              new vexil::IGraphicsWindow(&self, kWidth, kHeight, kFps));
                      }});
    if (offscreen)
        offscreen_.Attach(Populate(new vexil::IGraphicsOffscreen(this, kWidth, kHeight, kFps)));
}

vexil::IGraphics* EditorHostFixture::Populate(vexil::IGraphics* g) {
    // These strips are built on the first Populate and then shared by every editor of every
    // instance.
    static const vexil::IImageStrip background = MakeStrip(kWidth, kHeight, 1, 0xff283848u);
    static const vexil::IImageStrip level =
        MakeStrip(kLevelBox.W(), kLevelBox.H(), 21, 0xff806040u);
    static const vexil::IImageStrip mode = MakeStrip(kModeBox.W(), kModeBox.H(), 3, 0xff405080u);
    g->AddWidget(new vexil::IFrameWidget(this, 0, 0, background, vexil::BlendReplace));
    g->AddWidget(
        new vexil::IKnobStripWidget(this, kLevelBox.left, kLevelBox.top, kLevel, level, 0, 6.0));
    g->AddWidget(
        new vexil::IKnobStripWidget(this, kModeBox.left, kModeBox.top, kMode, mode, 0, 6.0));
    return g;
}

void EditorHostFixture::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    // Exactly two channels are copied, matching the "2-2" layout in the description.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < nFrames; ++i) outputs[c][i] = inputs[c][i];
}
