/*
 * Steps an LFO rate knob to multiples of 1/7 while the matching sync toggle is on. The widget
 * keeps its own unquantised drag position, so small drags add up across steps instead of being
 * rounded away on each move. A host write resets that position.
 */
#include "products/quorvex/widgets/ISyncRateKnobWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/IParameter.h"
#include "framework/core/VexilBase.h"

namespace quorvex {

namespace {
// The multi-effect's LFO rate parameters and their tempo-sync toggles.
constexpr int kLfo1RateParam = 2;
// Only these two rate indices look up a sync toggle; any other index leaves Quantise passing x
// through.
constexpr int kLfo2RateParam = 3;
constexpr int kLfo1SyncParam = 4;
constexpr int kLfo2SyncParam = 5;
}  // namespace

ISyncRateKnobWidget::ISyncRateKnobWidget(vexil::VexilBase* plug, int x, int y, int paramIdx,
                                         const vexil::IImageStrip& strip)
    : vexil::IKnobStripWidget(plug, x, y, paramIdx, strip, Vertical, 6.0) {
    SetValue(Quantise(Value()));
    dragPosition_ = Value();
}

double ISyncRateKnobWidget::Quantise(double x) const {
    int syncParam = -1;
    if (paramIdx_ == kLfo1RateParam) syncParam = kLfo1SyncParam;
    if (paramIdx_ == kLfo2RateParam) syncParam = kLfo2SyncParam;
    const vexil::IParameter* sync = plug_ && syncParam >= 0 ? plug_->Param(syncParam) : nullptr;
    if (!sync || !(sync->Value() >= 0.5)) return x;
    // The same division the engine uses for the synced rate.
    const int k = std::clamp(int(7.0 * std::sqrt(std::max(x, 0.0))), 0, 7);
    // For example, x = 0.5 gives 7·√0.5 ≈ 4.95, step 4, so 4/7 ≈ 0.571. x = 1 gives step 7, which
    // returns 1.
    return k / 7.0;
}

void ISyncRateKnobWidget::PointerDrag(int, int, int, int dy, const vexil::IMouseKeys&) {
    // top is above bottom, so span is negative and a negative dy raises the position. With gearing
    // 6 on a 60-pixel knob, dy = −60 adds 1/6.
    const int span = box_.top - box_.bottom;
    if (span == 0 || gearing_ == 0) return;
    dragPosition_ = std::clamp(dragPosition_ + double(dy) / span / gearing_, 0.0, 1.0);
    SetValue(Quantise(dragPosition_));
    MarkChanged(true);
}

void ISyncRateKnobWidget::ApplyHostValue(double v) {
    // Host and preset values are shown as they are, unquantised.
    NoteWrite();
    // Set before the base call, so the next drag continues from the host's value and not from the
    // old drag.
    dragPosition_ = v;
    vexil::IKnobStripWidget::ApplyHostValue(v);
}

}  // namespace quorvex
