// The drive's editor: the phaser's frame with a large drive knob and one
// more lamp, which shows whether drive feedback is on.
#include "products/quorvex/widgets/ProductWidgets.h"
#include "products/quorvex_drive/DriveParams.h"
#include "products/quorvex_drive/QuorvexDrive.h"
#include "products/single_effect/SingleEffectEditor.h"

namespace quorvex {

using namespace drive;

// Builds the drive's editor from the shared single-effect parts. Unlike the chorus and phaser, it
// passes true when loading images, and it gives the drive the big knob.
vexil::IGraphics* QuorvexDrive::BuildEditor(double scale) {
    vexil::IGraphics* g = NewSingleEditor(this, scale);
    const SingleEditorImages images = LoadSingleEditorImages(*g, "img/drive-bg.png", true);
    AddLabelLanguageBackground(*g, this, images.panel, kEnglishLabels, {193, 111, 238, 129});
    AddKnobs(*g, this, images.knob, {{51, 172, kInputGain}});
    AddKnobs(*g, this, images.bigKnob, {{121, 245, kDrive}});
    g->AddWidget(new ICycleSwitchWidget(this, 195, 162, kDriveFeedback, images.toggle));
    g->AddWidget(new ICycleSwitchWidget(this, 186, 190, kBrickwallLimit, images.toggle));
    // AddWidget returns an index, which the feed below captures by value to address the lamp.
    const int feedbackLampWidget = g->AddWidget(new IGlowLampWidget(this, 221, 153, images.glow));
    // Each display frame hands the value in the feedback lamp slot to the lamp. That value is
    // written by ApplyParam when the switch moves. The lamp uses it as the opacity of its glow, so
    // 1 lights it fully and 0 leaves the panel as it is.
    g->AddDisplayFeed(
        [feedbackLampWidget](vexil::IGraphics& graphics, const vexil::DisplayFrame& f) {
            graphics.ApplyWidgetFromPlug(feedbackLampWidget, f[kFeedbackLampSlot]);
        });
    AddOutputDisplays(*g, this, images, 210, 181, {38, 104, 82, 131});
    return g;
}

}  // namespace quorvex
