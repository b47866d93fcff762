/*
 * Holds the platform-independent rules of an editor window: timer period, wheel notches, double
 * clicks, number parsing for typed values, and the state of an inline value entry. OnPointer
 * passes pointer events to the graphics object, except while the entry holds events. The window
 * reports entry events through EntryOpened, EntryFocusChanged and EntryCommitted, which only set
 * state_. The periodic Tick acts on that state by refreshing, applying or closing the entry;
 * otherwise it syncs widgets from the plug-in and collects the dirty area.
 */
#include "framework/editor/EditorWindowLogic.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cstdlib>

#include "framework/core/IParameter.h"
#include "framework/editor/IGraphics.h"
#include "framework/editor/IWidget.h"

namespace vexil {

namespace {

// Decimal order of magnitude of a plain number text (digits, optional point,
// optional exponent), enough to tell overflow from underflow.
long DecimalMagnitude(const char* p, const char* end) {
    // Counts significant integer digits, or else the zeros right after the point. Example:
    // "123e400" gives 3 + 400 = 403 (overflow) and "0.001e-400" gives -2 - 400 = -402 (underflow).
    long intDigits = 0;
    long fracZeros = 0;
    bool nonZero = false;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
        if (*p != '0' || nonZero) {
            nonZero = true;
            ++intDigits;
        }
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p == '0' && !nonZero) ++fracZeros, ++p;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool neg = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
            // Accumulation stops at nine digits, so a long exponent cannot overflow long.
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (neg) exponent = -exponent;
    }
    return (intDigits > 0 ? intDigits : -fracZeros) + exponent;
}

}  // namespace

bool DoubleClickRule::Press(std::uint32_t timeMs, int x, int y) {
    // The unsigned difference survives wraparound of the millisecond counter. Example: time_
    // 0xFFFFFFF0 and timeMs 0x10 differ by 0x20.
    bool isDouble = armed_ && std::uint32_t(timeMs - time_) <= kTimeMs &&
                    std::abs(x - x_) <= kHalfSquare && std::abs(y - y_) <= kHalfSquare;
    // After a double click the rule disarms, so a third quick press starts a new pair instead of
    // counting as another double.
    armed_ = !isDouble;
    time_ = timeMs;
    x_ = x;
    y_ = y;
    return isDouble;
}

int EditorWindowLogic::TimerPeriodMs(int fps) {
    if (fps <= 0) fps = 24;
    // Example: 60 fps gives 16 ms; above 1000 fps the period would be 0, so it becomes 1.
    int period = int(1000.0 / fps);
    return period > 0 ? period : 1;
}

int EditorWindowLogic::WheelNotches(int delta) {
    // Only the low 16 bits count, read as signed, at 120 per notch, truncated toward zero.
    // Example: 0xFF88 is -120, so -1 notch; deltas under 120 give 0.
    return int(std::int16_t(delta)) / 120;
}

double EditorWindowLogic::ParseEnteredNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only plain decimal notation: no hexadecimal, no infinity or NaN words.
    const char* start = p;
    const char* q = p;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
    if (*q == '.') {
        ++q;
        while (std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
    }
    // A mantissa with no digits, such as "." or "e5", reads as 0.
    if (!digits) return 0.0;
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        // The exponent is consumed only when digits follow; "2e" parses as 2.
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
            q = e;
        }
    }
    double value = 0.0;
    // The sign was taken off above, so from_chars sees only the unsigned plain number between
    // start and q.
    auto [end, ec] = std::from_chars(start, q, value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range: the largest finite number when the text
        // is huge (the parameter's clamp takes it from there), 0 when tiny.
        value = DecimalMagnitude(start, q) > 0 ? DBL_MAX : 0.0;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

bool EditorWindowLogic::LayoutEntry(IWidget* widget, IParameter* param, EntryLayout& out) {
    if (!widget || !param) return false;
    const IBox& wb = widget->Box();
    // The entry is centred on the widget box's centre.
    int cx = int((wb.left + wb.right) * 0.5);
    int cy = int((wb.top + wb.bottom) * 0.5);
    char current[256] = {};
    param->FormatCurrent(current);
    out = EntryLayout{};
    out.text = current;
    int n = param->ValueTextCount();
    if (n > 0) {
        out.isList = true;
        size_t longest = 0;
        for (int k = 0; k < n; ++k) {
            const char* t = param->ValueTextFor(k);
            out.items.emplace_back(t ? t : "");
            if (out.items.back().size() > longest) longest = out.items.back().size();
            // With duplicate texts, the last match is the one selected.
            if (out.items.back() == out.text) out.selected = k;
        }
        // The list's size is estimated at 8 pixels per character plus 24, and 36 pixels per item
        // plus one more row. Example: 3 items with a longest text of 5 gives a box 64 by 144.
        int w = int(8 * longest + 24);
        if (w < 24) w = 24;
        int h = 36 * (n + 1);
        int x = cx - w / 2;
        out.box = {x, cy, x + w, cy + h};
    } else {
        // A plain number entry gets a box 36 by 16 centred on the widget.
        out.box = {cx - 18, cy - 8, cx + 18, cy + 8};
    }
    return true;
}

PointerResult EditorWindowLogic::OnPointer(const PointerEvent& e, bool windowHasCapture) {
    // While the entry holds events, only a right press is taken, and it just cancels the entry.
    if (EventsHeldByEntry()) {
        if (e.kind == PointerKind::RightDown) {
            state_ = EntryCancel;
            return {true, CaptureChange::Keep};
        }
        return {false, CaptureChange::Keep};
    }
    switch (e.kind) {
        case PointerKind::Move:
            if (e.keys.left || e.keys.right) {
                // Drags reach the widgets only while the window holds the pointer capture.
                if (windowHasCapture) graphics_.HandlePointerDrag(e.x, e.y, e.keys);
            } else {
                graphics_.HandlePointerHover(e.x, e.y, e.keys);
            }
            return {true, CaptureChange::Keep};
        case PointerKind::RightDown:
            if (control_) {
                // A right press while an entry is open only closes the entry.
                state_ = EntryCancel;
                return {true, CaptureChange::Keep};
            }
            // Without an open entry, a right press is handled like a left press.
            [[fallthrough]];
        case PointerKind::LeftDown:
            graphics_.HandlePointerDown(e.x, e.y, e.keys);
            return {true, CaptureChange::Take};
        case PointerKind::LeftUp:
        case PointerKind::RightUp:
            graphics_.HandlePointerUp(e.x, e.y);
            return {true, CaptureChange::Release};
        case PointerKind::LeftDoubleClick: {
            bool capture = graphics_.HandleDoubleClick(e.x, e.y, e.keys);
            return {true, capture ? CaptureChange::Take : CaptureChange::Keep};
        }
        case PointerKind::Wheel:
            graphics_.HandleWheel(e.x, e.y, e.keys, WheelNotches(e.wheelDelta));
            return {true, CaptureChange::Keep};
        case PointerKind::Leave:
            graphics_.HandlePointerLeave();
            return {true, CaptureChange::Keep};
    }
    return {false, CaptureChange::Keep};
}

bool EditorWindowLogic::Tick(IBox& dirty) {
    dirty = IBox{};
    // While an entry is busy, each tick carries out one entry step and draws nothing.
    if (control_ && state_ != EntryIdle) {
        switch (state_) {
            case EntryRefresh: {
                char current[256] = {};
                param_->FormatCurrent(current);
                control_->SetEntryText(current);
                state_ = EntryIdle;
                break;
            }
            case EntryCancel:
                CloseEntry();
                break;
            case EntryApply:
                ApplyEntry();
                CloseEntry();
                break;
            default:
                state_ = EntryIdle;
                break;
        }
        return false;
    }
    graphics_.SyncFromPlug();
    bool any = graphics_.CollectDirtyArea(dirty);
    // With an entry open and idle, the next tick rewrites its text from the parameter, so ticks
    // alternate between syncing and refreshing.
    if (control_) state_ = EntryRefresh;
    return any;
}

void EditorWindowLogic::ApplyEntry() {
    std::string text = control_->EntryText(31);
    // The text is cut to 31 characters.
    if (text.size() > 31) text.resize(31);
    double value = 0.0;
    if (param_->ValueTextCount() > 0) {
        // Text that matches none of the value texts applies 0.
        if (!param_->FindValueByText(text.c_str(), value)) value = 0.0;
    } else {
        value = ParseEnteredNumber(text.c_str());
    }
    // The value is in the parameter's own units and is converted to normalized form before the
    // widget gets it.
    widget_->ApplyEnteredValue(param_->ToNormalized(value));
}

void EditorWindowLogic::CloseEntry() {
    // The control is saved first because AbandonEntry clears control_; the entry is destroyed only
    // after the logic has let go of it.
    EntryControl* control = control_;
    AbandonEntry();
    if (control) control->DestroyEntry();
}

void EditorWindowLogic::EntryOpened(EntryControl* control, IWidget* widget, IParameter* param) {
    control_ = control;
    widget_ = widget;
    param_ = param;
    state_ = EntryIdle;
}

void EditorWindowLogic::EntryFocusChanged(bool gained) {
    if (!control_) return;
    // Where focus changes arrive after the clicks that caused them (X11
    // delivers them asynchronously), a pick or a cancel made in between
    // must stay; otherwise the entry would hold the events for good.
    if (state_ == EntryApply || state_ == EntryCancel) return;
    state_ = gained ? EntryFocused : EntryIdle;
}

void EditorWindowLogic::EntryCommitted() {
    if (control_) state_ = EntryApply;
}

void EditorWindowLogic::AbandonEntry() {
    control_ = nullptr;
    widget_ = nullptr;
    param_ = nullptr;
    state_ = EntryIdle;
}

}  // namespace vexil
