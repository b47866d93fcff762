/*
 * Helpers that assemble a single-effect editor. The editor window is made at its scale, then the
 * image strips are loaded, then widgets are added with the helpers below. The knob and lamp
 * helpers share the strips held in SingleEditorImages. AddOutputDisplays connects the lamp and
 * meter widgets to the lamp and meter slots that SingleEffectOutput writes into the display block.
 */
#include "products/single_effect/SingleEffectEditor.h"

#include "framework/editor/EditorWindow.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IKnobStripWidget.h"
#include "framework/editor/ILinkWidget.h"
#include "products/quorvex/widgets/ProductWidgets.h"
#include "products/single_effect/SingleEffectOutput.h"

namespace quorvex {

vexil::IGraphics* NewSingleEditor(vexil::VexilBase* plug, double scale) {
    auto* g =
        new vexil::IGraphicsWindow(plug, kSingleEditorWidth, kSingleEditorHeight, kSingleEditorFps);
    g->SetScale(scale);  // before any image loads: only this scale's are decoded
    return g;
}

SingleEditorImages LoadSingleEditorImages(vexil::IGraphics& g, const char* panelName,
                                          bool withBigKnob) {
    // Each request pairs a resource id with a frame count, matching a LoadStrip call below. There
    // are six fixed requests; the seventh slot is filled only when the big knob is wanted.
    vexil::IImageRequest wanted[7] = {{101, 2}, {106, 136}, {118, 2},
                                      {102, 1}, {120, 87},  {121, 10}};
    int count = 6;
    // The big knob takes index 6, so count becomes 7. Without it, the seventh slot is never passed
    // on, because only `count` entries are preloaded.
    if (withBigKnob) wanted[count++] = {108, 136};
    // The preload is issued before any LoadStrip call, so the whole set is requested together.
    g.PreloadStrips(wanted, count);
    SingleEditorImages images;
    images.panel = g.LoadStrip(101, panelName, 2);
    images.knob = g.LoadStrip(106, "img/knob-cap-stack.png", 136);
    // Without the big knob, images.bigKnob keeps its default-constructed strip.
    if (withBigKnob) images.bigKnob = g.LoadStrip(108, "img/big-knob-stack.png", 136);
    images.toggle = g.LoadStrip(118, "img/toggle-big-h.png", 2);
    images.glow = g.LoadStrip(102, "img/glow_r.png", 1);
    images.meter = g.LoadStrip(120, "img/small-VU.png", 87);
    images.digits = g.LoadStrip(121, "img/numbers.png", 10);
    return images;
}

void AddLabelLanguageBackground(vexil::IGraphics& g, vexil::VexilBase* plug,
                                const vexil::IImageStrip& panel, int paramIdx,
                                const vexil::IBox& hitBox) {
    // The background is placed at the origin with BlendReplace. Its hit box is narrowed on the
    // next line, so the full-panel image does not take clicks everywhere.
    auto* background = new ICycleSwitchWidget(plug, 0, 0, paramIdx, panel, vexil::BlendReplace);
    background->SetHitBox(hitBox);
    background->SetNoTextEntry(true);
    g.AddWidget(background);
}

void AddKnobs(vexil::IGraphics& g, vexil::VexilBase* plug, const vexil::IImageStrip& strip,
              std::initializer_list<KnobAt> knobs) {
    // Knobs are added in list order, all with the same gearing. Widget order in the editor
    // therefore follows the caller's list.
    for (const KnobAt& k : knobs)
        g.AddWidget(new vexil::IKnobStripWidget(plug, k.x, k.y, k.param, strip,
                                                vexil::IKnobStripWidget::Vertical, kKnobGearing));
}

void AddOutputDisplays(vexil::IGraphics& g, vexil::VexilBase* plug,
                       const SingleEditorImages& images, int lampX, int lampY,
                       const vexil::IBox& manualBox) {
    // AddWidget returns the widget's index. The display feed below captures these indices to reach
    // the lamp and meter later.
    const int lamp = g.AddWidget(new IGlowLampWidget(plug, lampX, lampY, images.glow));
    const int meter =
        g.AddWidget(new vexil::IFrameWidget(plug, 108, 133, images.meter, vexil::BlendNormal));
    // On each display frame, the lamp and meter are set from the slots that
    // SingleEffectOutput::EndBlock fills.
    g.AddDisplayFeed([lamp, meter](vexil::IGraphics& graphics, const vexil::DisplayFrame& f) {
        graphics.ApplyWidgetFromPlug(lamp, f[SingleEffectOutput::kLampSlot]);
        graphics.ApplyWidgetFromPlug(meter, f[SingleEffectOutput::kMeterSlot]);
    });
    g.AddWidget(NewManualLink(g, plug, manualBox));
    g.AddWidget(new IVersionDigitsWidget(plug, kVersionPlate, images.digits, 0, 8));
}

}  // namespace quorvex
