// Pieces every single-effect editor shares: its size, its images, the
// background that doubles as the label-language switch, and the displays
// and links at its end.
#pragma once

#include <initializer_list>

#include "framework/editor/IGraphics.h"
#include "framework/editor/IGraphicsTypes.h"

namespace vexil {
class VexilBase;
}  // namespace vexil

namespace quorvex {

inline constexpr int kSingleEditorWidth = 274;
inline constexpr int kSingleEditorHeight = 350;
inline constexpr int kSingleEditorFps = 18;
inline constexpr double kKnobGearing = 6.0;
// The vertical version plate at the panel's right edge.
inline constexpr vexil::IBox kVersionPlate = {259, 311, 268, 332};

// The editor window of a single effect at `scale`, with no widgets yet.
vexil::IGraphics* NewSingleEditor(vexil::VexilBase* plug, double scale);

// The images of a single-effect editor, loaded in resource order: the panel
// (id 101, two frames), the knob, the big knob (the drive's only), the
// toggle, the lamp glow, the meter and the digits.
struct SingleEditorImages {
    vexil::IImageStrip panel, knob, bigKnob, toggle, glow, meter, digits;
};
SingleEditorImages LoadSingleEditorImages(vexil::IGraphics& g, const char* panelName,
                                          bool withBigKnob);

// The panel: a two-frame cycle switch bound to "english labels" covering the
// whole editor, taking clicks only in `hitBox` (around the bow-tie symbol)
// and never opening a text entry. Its frame is the label language.
void AddLabelLanguageBackground(vexil::IGraphics& g, vexil::VexilBase* plug,
                                const vexil::IImageStrip& panel, int paramIdx,
                                const vexil::IBox& hitBox);

// Vertical knobs of one strip, in the order given.
struct KnobAt {
    int x, y, param;
};
void AddKnobs(vexil::IGraphics& g, vexil::VexilBase* plug, const vexil::IImageStrip& strip,
              std::initializer_list<KnobAt> knobs);

// What ends every single-effect editor: the limiter lamp at (lampX, lampY)
// and the meter, both shown from SingleEffectOutput's display slots, the
// manual link over the logo and the version plate.
void AddOutputDisplays(vexil::IGraphics& g, vexil::VexilBase* plug,
                       const SingleEditorImages& images, int lampX, int lampY,
                       const vexil::IBox& manualBox);

}  // namespace quorvex
