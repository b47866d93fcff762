#include "framework/editor/IWidget.h"

#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/IGraphics.h"

namespace vexil {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

IWidget::IWidget(VexilBase* plug, const IBox& box, int paramIdx, int blendKind, float blendWeight)
    : plug_(plug),
      box_(box),
      hitBox_(box),
      paramIdx_(paramIdx),
      blendKind_(blendKind),
      blendWeight_(blendWeight) {}

IWidget::~IWidget() = default;

void IWidget::PointerDown(int, int, const IMouseKeys& keys) {
    if (keys.right) OpenParamEntry();
}

void IWidget::PointerUp(int, int) {}
void IWidget::PointerDrag(int, int, int, int, const IMouseKeys&) {}

void IWidget::PointerDoubleClick(int, int, const IMouseKeys&) {
    const double d = DefaultValue();
    if (d < 0) return;
    SetValue(d);
    MarkChanged(true);
}

void IWidget::WheelTurn(int, int, const IMouseKeys& keys, int notches) {
    const double step = (keys.ctrl || keys.shift) ? 0.001 : 0.01;
    SetValue(Value() + notches * step);
    MarkChanged(true);
}

void IWidget::SpareHook(int, int, const IMouseKeys&) {}
void IWidget::PointerHover(int, int, const IMouseKeys&) {}
void IWidget::PointerLeave() {}
void IWidget::SpareHook2() {}

void IWidget::ApplyHostValue(double v) {
    NoteWrite();
    // A value outside the widget's limits is shown at the limit; the same
    // value again (a meter resting below its scale in silence) changes
    // nothing and is not drawn again on every tick.
    const bool shown = v == Value() || Clamped(v) == Value();
    if (DefaultValue() < 0) {
        // The first value from the plug-in becomes the double-click default
        // (a negative one is kept too, so it is only first once).
        if (shown && v == DefaultValue()) return;
        default_.store(v, kRelaxed);
        SetValue(v);
    } else {
        if (shown) return;
        SetValue(v);
    }
    MarkChanged(false);
    SetRedrawPending(true);
}

double IWidget::Clamped(double v) const {
    // NaN lands on the low limit; when low exceeds high, high wins.
    const double low = clampLow_.load(kRelaxed), high = clampHigh_.load(kRelaxed);
    const double m = v >= low ? v : low;
    return m < high ? m : high;
}

void IWidget::SetHidden(bool hidden) {
    NoteWrite();
    hidden_.store(hidden, kRelaxed);
    MarkChanged(false);
}

void IWidget::SetDisabled(bool disabled) {
    NoteWrite();
    disabled_.store(disabled, kRelaxed);
    blendWeight_.store(disabled ? 0.25f : 1.0f, kRelaxed);
    MarkChanged(false);
}

bool IWidget::Contains(int x, int y) {
    if (hitBox_.Empty()) return false;
    return hitBox_.left <= x && x < hitBox_.right && hitBox_.top <= y && y < hitBox_.bottom;
}

void IWidget::SetClamp(double low, double high) {
    NoteWrite();
    clampLow_.store(low, kRelaxed);
    clampHigh_.store(high, kRelaxed);
}

void IWidget::MarkChanged(bool report) {
    NoteWrite();
    const double v = Value();
    const double clamped = Clamped(v);
    // Stored only when clamping changed it: an unconditional store would put
    // back a stale value over one the audio thread stored in the meantime.
    if (!(clamped == v)) SetValue(clamped);
    SetDirty(true);
    if (report && plug_ && paramIdx_ >= 0 && plug_->Param(paramIdx_)) {
        PluginPort(*plug_).SetFromEditor(paramIdx_, Value());
        if (IGraphics* g = Graphics())
            g->NoteShown(paramIdx_, plug_->Param(paramIdx_)->Normalized());
    }
}

void IWidget::MarkDrawn() {
    NoteWrite();
    // Taking the pending flag and clearing it in one step: a value stored
    // from another thread in between is never lost.
    SetDirty(redrawPending_.exchange(false, kRelaxed));
}

bool IWidget::NeedsRedraw() {
    // A value that lands while MarkDrawn runs may leave only the pending
    // flag set; it still asks for a pass.
    return dirty_.load(kRelaxed) || redrawPending_.load(kRelaxed);
}

void IWidget::ApplyEnteredValue(double v) {
    if (v == Value()) return;
    SetValue(v);
    MarkChanged(true);
    SetRedrawPending(true);
}

void IWidget::OpenParamEntry() {
    if (paramIdx_ < 0 || noTextEntry_) return;
    if (IGraphics* g = Graphics()) g->PromptParamEntry(this, plug_->Param(paramIdx_));
    SetRedrawPending(true);
}

}  // namespace vexil
