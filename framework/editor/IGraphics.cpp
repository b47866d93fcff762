/*
 * Holds the editor's widgets in one vector whose order is both drawing order and z-order: later
 * widgets draw on top and are hit-tested first, and an index serves as a widget's handle. A press
 * picks a widget through WidgetAt and captures it; drags and the release go to the captured
 * widget, and a widget bound to a parameter has its press and release bracketed by BeginEdit and
 * EndEdit. While the scale menu is open it takes every press, and swallowUp_ also gives it the
 * matching release. A redraw first unions the dirty boxes with CollectDirtyArea, then draws that
 * area with RenderArea.
 */
#include "framework/editor/IGraphics.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EditorScale.h"
#include "framework/core/IParameter.h"
#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IScaleMenu.h"
#include "framework/editor/IWidget.h"

namespace vexil {

// Disjoint boxes give an empty box.
IBox IBox::Intersection(const IBox& o) const {
    if (!Intersects(o)) return {};
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
}

// An empty side is ignored, so a union can start from an empty box, as CollectDirtyArea does.
IBox IBox::Union(const IBox& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

// A frame rate of zero or less becomes 24.
IGraphics::IGraphics(VexilBase* plug, int width, int height, int fps)
    : plug_(plug), width_(width), height_(height), fps_(fps > 0 ? fps : 24) {}

IGraphics::~IGraphics() {
    delete scaleMenu_;
    DeleteWidgets();
}

// Deletes from the back, so the background at index 0 goes last.
void IGraphics::DeleteWidgets() {
    while (!widgets_.empty()) {
        delete widgets_.back();
        widgets_.pop_back();
    }
}

// Every widget is deleted, so the capture index and drag position are cleared with them. The
// editor is left empty until widgets are added again. The host hears of the new size only when the
// plug-in has host services.
void IGraphics::ResizeEditor(int w, int h) {
    width_ = w;
    height_ = h;
    capture_ = -1;
    lastX_ = lastY_ = -1;
    CloseScaleMenu();
    DeleteWidgets();
    if (IHostServices* host = plug_ ? plug_->HostServices() : nullptr) host->EditorResized(w, h);
}

bool IGraphics::SetScale(double scale) {
    if (!ValidEditorScale(scale)) return false;
    // The same scale succeeds without calling ScaleChanged.
    if (scale == scale_) return true;
    scale_ = scale;
    ScaleChanged();
    return true;
}

void IGraphics::ScaleChanged() {}

void IGraphics::PreloadStrips(const IImageRequest*, int) {}

bool IGraphics::RequestScale(double scale, ScaleSource source) {
    if (!ValidEditorScale(scale)) return false;
    // The scale is checked before the handler, so a handler never sees a refused scale.
    return scaleRequest_ ? scaleRequest_(scale, source) : SetScale(scale);
}

int IGraphics::DeviceWidth() const {
    return DevicePixels(width_, scale_);
}

int IGraphics::DeviceHeight() const {
    return DevicePixels(height_, scale_);
}

bool IGraphics::IsWindowOpen() {
    return EditorWindow() != nullptr;
}

void IGraphics::SetBackground(int resourceId, const char* name) {
    IImageStrip strip = LoadStrip(resourceId, name, 1);
    // Inserting at the front makes the background draw first and be hit-tested last. Every index
    // already handed out by AddWidget shifts up by one.
    widgets_.insert(widgets_.begin(), new IFrameWidget(plug_, 0, 0, strip, BlendReplace));
}

int IGraphics::AddWidget(IWidget* widget) {
    if (widget) widget->SetGraphics(this);
    widgets_.push_back(widget);
    // The returned index stays valid until SetBackground inserts in front of it or the widgets are
    // deleted.
    return int(widgets_.size()) - 1;
}

IWidget* IGraphics::WidgetByIndex(int index) const {
    if (index < 0 || index >= int(widgets_.size())) return nullptr;
    return widgets_[std::size_t(index)];
}

// Every widget bound to the index gets the value, but shown_ is not touched, so the next
// SyncFromPlug still applies the stored value.
void IGraphics::ApplyParamFromPlug(int paramIdx, double value, bool normalized) {
    if (!normalized) {
        IParameter* param = plug_ ? plug_->Param(paramIdx) : nullptr;
        if (!param) return;  // no such parameter, so no widget can be bound to it
        value = param->ToNormalized(value);
    }
    for (IWidget* w : widgets_)
        if (w->ParamIdx() == paramIdx) w->ApplyHostValue(value);
}

void IGraphics::SyncFromPlug() {
    if (!plug_) return;
    const int n = plug_->NParams();
    // NaN never compares equal, so the first call shows every value.
    if (int(shown_.size()) != n) shown_.assign(std::size_t(n), std::nan(""));
    // Only exact changes of the normalized value reach the widgets; parameters whose value is
    // unchanged are skipped.
    for (int i = 0; i < n; ++i) {
        const double v = plug_->Param(i)->Normalized();
        if (v == shown_[std::size_t(i)]) continue;
        shown_[std::size_t(i)] = v;
        ApplyParamFromPlug(i, v, true);
    }
    if (feeds_.empty()) return;
    // A copy torn by a write keeps the last good one; the next tick tries again.
    DisplayFrame latest;
    // When Read fails, the feeds get the previous frame_ again.
    if (plug_->Display().Read(latest)) frame_ = latest;
    for (const DisplayFeed& feed : feeds_) feed(*this, frame_);
}

void IGraphics::NoteShown(int paramIdx, double normalized) {
    // Out-of-range indexes are ignored, and so is every index before the first SyncFromPlug has
    // sized shown_.
    if (paramIdx >= 0 && paramIdx < int(shown_.size())) shown_[std::size_t(paramIdx)] = normalized;
}

void IGraphics::ApplyWidgetFromPlug(int widgetIdx, double normalized) {
    if (IWidget* w = WidgetByIndex(widgetIdx)) w->ApplyHostValue(normalized);
}

// Plain limits are converted through the parameter before being clamped onto each bound widget; an
// unknown parameter changes nothing.
void IGraphics::SetParamLimits(int paramIdx, double low, double high, bool normalized) {
    if (!normalized) {
        IParameter* param = plug_ ? plug_->Param(paramIdx) : nullptr;
        if (!param) return;
        low = param->ToNormalized(low);
        high = param->ToNormalized(high);
    }
    for (IWidget* w : widgets_)
        if (w->ParamIdx() == paramIdx) w->SetClamp(low, high);
}

void IGraphics::MarkAllChanged() {
    for (IWidget* w : widgets_) w->MarkChanged(false);
}

// The caller's box is widened, not reset. For example, widgets at {0,0,10,10} and {20,5,30,15}
// added to an empty box give {0,0,30,15}.
bool IGraphics::CollectDirtyArea(IBox& box) {
    bool found = false;
    for (IWidget* w : widgets_) {
        if (w->NeedsRedraw()) {
            box = box.Union(w->Box());
            found = true;
        }
    }
    if (scaleMenu_ && scaleMenu_->NeedsRedraw()) {
        box = box.Union(scaleMenu_->Box());
        found = true;
    }
    return found;
}

// paintBox_ stays set after the pass for later draw calls. Without widgets, nothing is drawn or
// presented.
bool IGraphics::RenderArea(const IBox& box) {
    if (widgets_.empty()) return false;
    paintBox_ = box;
    for (IWidget* w : widgets_) {
        if (!w->IsHidden() && box.Intersects(w->Box())) w->Render(*this);
        // Every widget is marked drawn, including hidden ones and those outside the box, so after
        // a pass no widget still counts as dirty.
        w->MarkDrawn();
    }
    // The menu lies over every widget.
    if (scaleMenu_) {
        if (box.Intersects(scaleMenu_->Box())) scaleMenu_->Render(*this);
        scaleMenu_->MarkDrawn();
    }
    PresentArea(box);
    return true;
}

int IGraphics::WidgetAt(int x, int y) const {
    // While a widget is captured it receives every event, wherever the pointer is.
    if (capture_ >= 0) return capture_;
    // Searches from the top of the z-order down, skipping hidden and disabled widgets.
    for (int i = int(widgets_.size()) - 1; i >= 0; --i) {
        IWidget* w = widgets_[std::size_t(i)];
        if (w->IsHidden() || w->IsDisabled()) continue;
        if (w->Contains(x, y)) return i;
    }
    return -1;
}

void IGraphics::DrawStripFrame(const IImageStrip& strip, const IBox& box, int frame,
                               const IBlendSpec* blend) {
    int srcY = 0;
    // Frame 1 and single-frame strips read from the top. For height 300, 5 frames and frame 3: 300
    // * 2 / 5 + 0.5 gives srcY 120.
    if (strip.frames > 1 && frame > 1)
        srcY = int(double(strip.height) * (frame - 1) / strip.frames + 0.5);
    BlitStrip(strip, box, 0, srcY, blend);
}

void IGraphics::StrokeRadial(const IArgb& colour, float cx, float cy, float angle, float inner,
                             float outer, const IBlendSpec* blend, bool antialias) {
    // Angle 0 points straight up; positive angles turn clockwise.
    const double s = std::sin(angle), c = std::cos(angle);
    // The angle is in radians. At angle 0 the line runs from (cx, cy - inner) to (cx, cy - outer).
    StrokeLine(colour, float(cx + s * inner), float(cy - c * inner), float(cx + s * outer),
               float(cy - c * outer), blend, antialias);
}

void IGraphics::HandlePointerDown(int x, int y, const IMouseKeys& keys) {
    // Any earlier capture is dropped before the press is routed.
    capture_ = -1;
    lastX_ = lastY_ = -1;
    swallowUp_ = false;
    if (scaleMenu_) {
        // Any press while the menu is open is the menu's: a pick, or a
        // press outside that only closes it.
        const double pick = scaleMenu_->ScaleAt(x, y);
        CloseScaleMenu();
        swallowUp_ = true;
        // A pick of zero or less means the press landed outside the menu's entries, and the menu
        // only closes.
        if (pick > 0.0) RequestScale(pick);
        return;
    }
    const int i = WidgetAt(x, y);
    // The background: no widget, or only those bound to no parameter.
    if (keys.right && (i < 0 || widgets_[std::size_t(i)]->ParamIdx() < 0)) {
        OpenScaleMenu(x, y);
        swallowUp_ = true;
        return;
    }
    // A press on no widget leaves capture at -1, so the drags and release that follow do nothing.
    if (i < 0) return;
    capture_ = i;
    // The press position seeds the first drag delta.
    lastX_ = x;
    lastY_ = y;
    IWidget* w = widgets_[std::size_t(i)];
    w->PointerDown(x, y, keys);
    if (plug_ && w->ParamIdx() >= 0) PluginPort(*plug_).BeginEdit(w->ParamIdx());
}

void IGraphics::HandlePointerUp(int x, int y) {
    if (swallowUp_) {
        swallowUp_ = false;
        capture_ = -1;
        lastX_ = lastY_ = -1;
        return;
    }
    // The release belongs to the widget that took the press, wherever the
    // pointer is now; a press that no widget took releases nothing.
    IWidget* w = WidgetByIndex(capture_);
    capture_ = -1;
    lastX_ = lastY_ = -1;
    if (!w) return;
    w->PointerUp(x, y);
    // This pairs with the BeginEdit sent by the press.
    if (plug_ && w->ParamIdx() >= 0) PluginPort(*plug_).EndEdit(w->ParamIdx());
}

void IGraphics::HandlePointerDrag(int x, int y, const IMouseKeys& keys) {
    IWidget* w = WidgetByIndex(capture_);
    // A drag repeating the last position is dropped, so dx and dy are never both zero. For
    // example, last (10,10) and now (13,8) give dx 3 and dy -2.
    if (!w || (x == lastX_ && y == lastY_)) return;
    const int dx = x - lastX_, dy = y - lastY_;
    lastX_ = x;
    lastY_ = y;
    w->PointerDrag(x, y, dx, dy, keys);
}

bool IGraphics::HandleDoubleClick(int x, int y, const IMouseKeys& keys) {
    if (scaleMenu_) {
        // With the menu open, a double click acts as a press: it picks or closes the menu and
        // swallows its release.
        HandlePointerDown(x, y, keys);
        return false;
    }
    // A double click captures no widget and starts no edit. The result is always false.
    capture_ = -1;
    lastX_ = lastY_ = -1;
    const int i = WidgetAt(x, y);
    if (i >= 0) widgets_[std::size_t(i)]->PointerDoubleClick(x, y, keys);
    return false;
}

void IGraphics::HandleWheel(int x, int y, const IMouseKeys& keys, int notches) {
    const int i = WidgetAt(x, y);
    // Through WidgetAt, a captured widget gets the wheel even when the pointer is elsewhere.
    if (i >= 0) widgets_[std::size_t(i)]->WheelTurn(x, y, keys, notches);
}

bool IGraphics::HandlePointerHover(int, int, const IMouseKeys&) {
    return false;
}

void IGraphics::HandlePointerLeave() {
    for (IWidget* w : widgets_) w->PointerLeave();
    hover_ = -1;
}

bool IGraphics::HandleEscape() {
    if (!scaleMenu_) return false;
    CloseScaleMenu();
    return true;
}

void IGraphics::OpenScaleMenu(int x, int y) {
    // An open menu is replaced. The new one gets the editor size, presumably to fit within it.
    CloseScaleMenu();
    scaleMenu_ = new IScaleMenu(x, y, width_, height_);
    scaleMenu_->SetGraphics(this);
}

void IGraphics::CloseScaleMenu() {
    if (!scaleMenu_) return;
    delete scaleMenu_;
    scaleMenu_ = nullptr;
    // What the menu covered is drawn again.
    MarkAllChanged();
}

}  // namespace vexil
