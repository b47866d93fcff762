/*
 * In-place value entry for the X11 editor: a child window of the editor placed over the widget,
 * painted in software into its own picture and put to the server whole on every Draw. The
 * constructor fits the box inside the editor, then creates and maps the window. The editor's event
 * loop passes every event to HandleEvent, which claims all events for the entry window. Presses,
 * keys and focus changes edit the text, move the caret or open and close the list, and report to
 * the shared logic through EntryFocusChanged and EntryCommitted. SetEntryText and EntryText carry
 * the value in and out.
 */
#include "framework/editor/x11/X11Entry.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "framework/editor/Drel.h"
#include "framework/editor/x11/X11Pixels.h"

namespace {

// Opaque colours as 0xAARRGGBB words, the picture's pixel layout.
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kBlack = 0xff000000u;

}  // namespace

namespace vexil {

// openHeight_ keeps the layout's full height, which a dropped list needs after box_ shrinks to one
// field.
X11Entry::X11Entry(Display* display, Window editor, const EntryLayout& layout,
                   EditorWindowLogic& logic, int editorWidth, int editorHeight, double scale)
    : display_(display),
      logic_(logic),
      isList_(layout.isList),
      scale_(scale),
      glyphs_(BitmapTextScaleAt(scale)),
      fieldHeight_(Scaled(kFieldHeight)),
      itemHeight_(Scaled(kItemHeight)),
      box_(layout.box),
      openHeight_(layout.box.H()),
      text_(layout.text),
      cursor_(layout.text.size()),
      items_(layout.items),
      selected_(layout.selected) {
    // A closed list shows one field; the items drop below it when clicked.
    if (isList_) box_.bottom = box_.top + fieldHeight_;
    // Keep the entry inside the editor so it can always be seen and clicked.
    int w = std::max(1, box_.W());
    int h = std::max(1, box_.H());
    // Example: editor 300 wide, entry 120 wide at left 250 gives x = 180; an entry wider than the
    // editor gets an upper bound of 0, so the range stays valid.
    int x = std::clamp(box_.left, 0, std::max(0, editorWidth - w));
    int y = std::clamp(box_.top, 0, std::max(0, editorHeight - h));
    box_ = {x, y, x + w, y + h};
    // The dropped list may reach only to the editor's bottom, but never gets shorter than the
    // field itself.
    if (isList_) openHeight_ = std::min(openHeight_, std::max(h, editorHeight - y));

    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    attributes.border_pixel = BlackPixel(display_, DefaultScreen(display_));
    attributes.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | FocusChangeMask;
    // The border is one unit at the current scale; depth and visual come from the editor window.
    window_ = XCreateWindow(display_, editor, x, y, unsigned(w), unsigned(h), unsigned(Scaled(1)),
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    // On failure gc_ and visual_ stay null, so Draw does nothing and DestroyEntry frees nothing.
    if (!window_) return;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XWindowAttributes created{};
    // The visual and depth decide how X11PutSurface converts the picture; if the query fails
    // visual_ stays null and Draw never paints.
    if (XGetWindowAttributes(display_, window_, &created)) {
        visual_ = created.visual;
        depth_ = created.depth;
        sameLayout_ = X11SameLayout(display_, visual_, depth_);
    }
    XMapRaised(display_, window_);
}

// Rounds to whole device pixels, at least 1: 14 units at scale 1.5 give 21.
int X11Entry::Scaled(int units) const {
    return std::max(1, int(std::lround(units * scale_)));
}

int X11Entry::TextWidth(size_t n) const {
    // n glyphs span n-1 advances plus the last glyph: advance 7, glyph 6, three glyphs give 20.
    return n > 0 ? int(n - 1) * Advance() + GlyphWidth() : 0;
}

int X11Entry::TextLeft() const {
    // Centres the text; text wider than the box gets a negative left and is cut on both sides.
    return (box_.W() - TextWidth(text_.size())) / 2;
}

int X11Entry::CaretWidth() const {
    // As wide as the line the editor draws, but never over a glyph.
    return std::max(1, std::min(Scaled(1), Advance() - GlyphWidth()));
}

// Centres the caret in the gap before glyph i: advance 7 and glyph 6 leave a 1-pixel gap, so a
// 1-pixel caret starts 1 pixel left of glyph i.
int X11Entry::CaretLeft(size_t i) const {
    const int gap = Advance() - GlyphWidth();
    return TextLeft() + int(i) * Advance() - (gap + CaretWidth()) / 2;
}

size_t X11Entry::CaretAt(int x) const {
    // The nearest gap between glyphs.
    const int cell = Advance();
    // Adding half a cell rounds to the nearest gap: with TextLeft 10 and advance 7, x = 14 gives
    // floor(7/7) = 1, the caret after the first byte.
    const int i = int(std::floor(double(x - TextLeft() + cell / 2) / cell));
    return size_t(std::clamp(i, 0, int(text_.size())));
}

void X11Entry::Fill(int x, int y, int w, int h, std::uint32_t colour) {
    // Plain rectangle fill in picture pixels.
    DrelMaskFill(&picture_, x, y, w, h, 0, colour);
}

void X11Entry::DrawText(int x, int top, const std::string& text, std::uint32_t colour) {
    // A zero-size box with AlignLeft puts the text's top left at (x, top).
    DrawBitmapText(&picture_, text.c_str(), {x, top, x, top}, AlignLeft, glyphs_, colour);
}

void X11Entry::DrawDropMark() {
    // A triangle pointing down, each row a whole-pixel span narrowing to
    // the tip.
    const int w = box_.W();
    // The mark sits at the field's right edge, 14 to 6 units from it with the tip at 10, rows from
    // 8 to 13 units down.
    const int left = w - Scaled(14), right = w - Scaled(6), tip = w - Scaled(10);
    const int top = Scaled(8), rows = std::max(1, Scaled(13) - top);
    for (int k = 0; k < rows; ++k) {
        // Each row is sampled at its middle, and every row keeps at least one pixel.
        const double t = (k + 0.5) / rows;
        const int from = int(std::lround(left + t * (tip - left)));
        const int to = int(std::lround(right - t * (right - tip)));
        Fill(from, top + k, std::max(1, to - from), 1, kBlack);
    }
}

X11Entry::~X11Entry() {
    DestroyEntry();
}

// Handles are cleared so a second call frees nothing twice.
void X11Entry::DestroyEntry() {
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    if (window_) XDestroyWindow(display_, window_);
    window_ = 0;
}

void X11Entry::SetEntryText(const std::string& text) {
    // The editor's timer offers the value's text again and again while the
    // entry waits for the keyboard: the same text keeps the caret where a
    // click put it.
    if (text == text_) return;
    text_ = text;
    cursor_ = text_.size();
    Draw();
}

std::string X11Entry::EntryText(int maxChars) {
    // A negative limit yields an empty string.
    return text_.substr(0, size_t(std::max(0, maxChars)));
}

bool X11Entry::HandleEvent(XEvent& event) {
    // Every event for the entry window counts as handled, even ignored ones, so the editor never
    // sees them.
    if (!window_ || event.xany.window != window_) return false;
    switch (event.type) {
        case Expose:
            // Only the last Expose of a series redraws, and it repaints everything.
            if (event.xexpose.count == 0) Draw();
            break;
        case ButtonPress:
            OnPress(event.xbutton);
            break;
        case KeyPress:
            OnKey(event.xkey);
            break;
        case FocusIn:
            if (event.xfocus.detail != NotifyPointer) {
                focused_ = true;
                logic_.EntryFocusChanged(true);
                Draw();
            }
            break;
        case FocusOut:
            // A FocusOut whose detail is NotifyInferior does not count as losing focus.
            if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) {
                focused_ = false;
                logic_.EntryFocusChanged(false);
                // Losing focus also folds a dropped list.
                SetDropped(false);
                Draw();
            }
            break;
        default:
            break;
    }
    return true;
}

void X11Entry::OnPress(XButtonEvent& button) {
    if (button.button != Button1) return;
    // Clicking into the entry gives it the keyboard focus, as with a system
    // control; the focus change then reaches the logic.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    if (!isList_) {
        cursor_ = CaretAt(button.x);
        Draw();
        return;
    }
    // A closed list opens on any click; an open list closes on a click in its field.
    if (!dropped_ || button.y < fieldHeight_) {
        SetDropped(!dropped_);
        return;
    }
    // Example: field 20, items 18, y = 58 gives (58-20)/18 = 2; clicks below the last item do
    // nothing.
    int index = (button.y - fieldHeight_) / itemHeight_;
    if (index >= 0 && index < int(items_.size())) {
        Select(index);
        SetDropped(false);
        logic_.EntryCommitted();
    }
}

void X11Entry::Select(int index) {
    selected_ = index;
    text_ = items_[size_t(index)];
    cursor_ = text_.size();
    Draw();
}

void X11Entry::SetDropped(bool dropped) {
    if (!isList_ || dropped == dropped_) return;
    dropped_ = dropped;
    // A dropped list is never shorter than its field.
    int h = dropped ? std::max(openHeight_, fieldHeight_) : fieldHeight_;
    XResizeWindow(display_, window_, unsigned(box_.W()), unsigned(h));
    // Raised so the list covers sibling windows in the editor.
    XRaiseWindow(display_, window_);
    Draw();
}

void X11Entry::OnKey(XKeyEvent& key) {
    char buffer[16] = {};
    KeySym sym = 0;
    // n counts the bytes the key produced; sym identifies the special keys.
    int n = XLookupString(&key, buffer, sizeof buffer, &sym, nullptr);
    // Return commits both a text field and a list.
    if (sym == XK_Return || sym == XK_KP_Enter) {
        logic_.EntryCommitted();
        return;
    }
    if (isList_) {
        // Moving through the list changes the choice, which applies it.
        int count = int(items_.size());
        if (count == 0) return;
        if (sym == XK_Down || sym == XK_Up) {
            // With no selection either arrow picks the first item; the clamp stops at the ends
            // without wrapping.
            int next = selected_ < 0 ? 0 : selected_ + (sym == XK_Down ? 1 : -1);
            next = std::clamp(next, 0, count - 1);
            if (next != selected_) {
                Select(next);
                logic_.EntryCommitted();
            }
        }
        return;
    }
    switch (sym) {
        case XK_BackSpace:
            // The caret counts bytes, so Backspace removes the byte before it.
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            break;
        case XK_Delete:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            break;
        case XK_Left:
            if (cursor_ > 0) --cursor_;
            break;
        case XK_Right:
            if (cursor_ < text_.size()) ++cursor_;
            break;
        case XK_Home:
            cursor_ = 0;
            break;
        case XK_End:
            cursor_ = text_.size();
            break;
        default:
            for (int i = 0; i < n; ++i) {
                unsigned char c = static_cast<unsigned char>(buffer[i]);
                // Every byte of the key's result is filtered; untypeable ones are dropped.
                if (Typeable(c)) text_.insert(cursor_++, 1, char(c));
            }
            break;
    }
    Draw();
}

void X11Entry::Draw() {
    if (!window_ || !gc_ || !visual_) return;
    const int w = box_.W();
    // As tall as the window: a dropped list reaches down to its items.
    const int h = isList_ && dropped_ ? std::max(openHeight_, fieldHeight_) : box_.H();
    // The picture is reallocated only when the window's size changes.
    if (picture_.Width() != w || picture_.Height() != h) picture_.Resize(w, h);
    if (!picture_.Bits()) return;
    Fill(0, 0, w, h, kWhite);
    const int fieldH = isList_ ? fieldHeight_ : box_.H();
    // Glyphs are centred vertically in the field.
    const int top = (fieldH - GlyphHeight()) / 2;
    if (isList_) {
        const int margin = Scaled(4);
        DrawText(margin, top, text_, kBlack);
        DrawDropMark();
        if (dropped_) {
            Fill(0, fieldHeight_ - Scaled(1), w, Scaled(1), kBlack);
            for (size_t k = 0; k < items_.size(); ++k) {
                const int row = fieldHeight_ + int(k) * itemHeight_;
                // Items beyond the window's height are not drawn.
                if (row >= h) break;
                const bool chosen = int(k) == selected_;
                if (chosen) Fill(0, row, w, itemHeight_, kBlack);
                DrawText(margin, row + (itemHeight_ - GlyphHeight()) / 2, items_[k],
                         chosen ? kWhite : kBlack);
            }
        }
    } else {
        // One glyph a byte, so the caret's place is the byte's: a byte the
        // font has no glyph for shows as '?'.
        std::string shown = text_;
        for (char& c : shown)
            if (!Typeable(static_cast<unsigned char>(c))) c = '?';
        DrawText(TextLeft(), top, shown, kBlack);
        if (focused_) {
            const int reach = Scaled(2);
            // The caret reaches two units above and below the glyphs.
            Fill(CaretLeft(cursor_), top - reach, CaretWidth(), GlyphHeight() + 2 * reach, kBlack);
        }
    }
    // The whole picture goes to the server each time, not just the changed part.
    X11PutSurface(display_, window_, gc_, visual_, depth_, sameLayout_, picture_, {0, 0, w, h});
    XFlush(display_);
}

}  // namespace vexil
