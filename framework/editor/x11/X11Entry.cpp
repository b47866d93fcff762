#include "framework/editor/x11/X11Entry.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vexil {

X11Entry::X11Entry(Display* display, Window editor, const EntryLayout& layout,
                   EditorWindowLogic& logic, int editorWidth, int editorHeight, double scale)
    : display_(display),
      logic_(logic),
      isList_(layout.isList),
      scale_(scale),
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
    int x = std::clamp(box_.left, 0, std::max(0, editorWidth - w));
    int y = std::clamp(box_.top, 0, std::max(0, editorHeight - h));
    box_ = {x, y, x + w, y + h};
    if (isList_) openHeight_ = std::min(openHeight_, std::max(h, editorHeight - y));

    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    attributes.border_pixel = BlackPixel(display_, DefaultScreen(display_));
    attributes.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | FocusChangeMask;
    window_ = XCreateWindow(display_, editor, x, y, unsigned(w), unsigned(h), unsigned(Scaled(1)),
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!window_) return;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    LoadFont();
    if (font_) XSetFont(display_, gc_, font_->fid);
    XMapRaised(display_, window_);
}

int X11Entry::Scaled(int units) const {
    return std::max(1, int(std::lround(units * scale_)));
}

namespace {

// The pixel size field of a full font name, or -1.
int PixelSize(const char* name) {
    int field = 0;
    for (const char* c = name; *c; ++c) {
        if (*c != '-') continue;
        if (++field == 7) return std::atoi(c + 1);
    }
    return -1;
}

}  // namespace

void X11Entry::LoadFont() {
    constexpr const char* kFamily = "-misc-fixed-medium-r-*-*-%d-*-*-*-*-*-iso8859-1";
    char name[96];
    const int want = Scaled(kFontPixels);
    if (want != kFontPixels) {
        // The closest sharp size the server has, if it is near the scaled
        // one; otherwise the family drawn at that size, where the server
        // scales its fonts; otherwise the closest size it has.
        int best = -1;
        int count = 0;
        if (char** names = XListFonts(display_, "-misc-fixed-medium-r-*-*-*-*-*-*-*-*-iso8859-1",
                                      200, &count)) {
            for (int i = 0; i < count; ++i) {
                const int px = PixelSize(names[i]);
                if (px > 0 && (best < 0 || std::abs(px - want) < std::abs(best - want))) best = px;
            }
            XFreeFontNames(names);
        }
        const bool near = best > 0 && std::abs(best - want) * 8 <= want;
        std::snprintf(name, sizeof name, kFamily, near ? best : want);
        font_ = XLoadQueryFont(display_, name);
        if (!font_ && best > 0) {
            std::snprintf(name, sizeof name, kFamily, best);
            font_ = XLoadQueryFont(display_, name);
        }
    }
    if (!font_) {
        std::snprintf(name, sizeof name, kFamily, kFontPixels);
        font_ = XLoadQueryFont(display_, name);
    }
    if (!font_) font_ = XLoadQueryFont(display_, "fixed");
    if (font_ && want != kFontPixels) {
        const int got = font_->ascent + font_->descent;
        if (got > 0 && std::abs(got - want) * 8 > want) zoom_ = double(want) / got;
    }
}

int X11Entry::TextWidth(const std::string& text, size_t n) const {
    const int count = int(std::min(n, text.size()));
    const int w = font_ ? XTextWidth(font_, text.c_str(), count) : count * 6;
    return zoom_ == 1.0 ? w : int(std::lround(w * zoom_));
}

int X11Entry::Ascent() const {
    const int a = font_ ? font_->ascent : 10;
    return zoom_ == 1.0 ? a : int(std::lround(a * zoom_));
}

int X11Entry::Descent() const {
    const int d = font_ ? font_->descent : 3;
    return zoom_ == 1.0 ? d : int(std::lround(d * zoom_));
}

void X11Entry::DrawText(int x, int baseline, const std::string& text) {
    const int n = int(text.size());
    if (zoom_ == 1.0 || !font_) {
        XDrawString(display_, window_, gc_, x, baseline, text.c_str(), n);
        return;
    }
    // The text at the font's size in a one-bit picture, each of its pixels
    // then filled as a block of the magnified size.
    const int w = XTextWidth(font_, text.c_str(), n);
    const int h = font_->ascent + font_->descent;
    if (w <= 0 || h <= 0) return;
    Pixmap picture = XCreatePixmap(display_, window_, unsigned(w), unsigned(h), 1);
    GC pen = XCreateGC(display_, picture, 0, nullptr);
    XSetForeground(display_, pen, 0);
    XFillRectangle(display_, picture, pen, 0, 0, unsigned(w), unsigned(h));
    XSetForeground(display_, pen, 1);
    XSetFont(display_, pen, font_->fid);
    XDrawString(display_, picture, pen, 0, font_->ascent, text.c_str(), n);
    if (XImage* image = XGetImage(display_, picture, 0, 0, unsigned(w), unsigned(h), 1, XYPixmap)) {
        auto at = [&](int i) { return int(std::floor(i * zoom_)); };
        const int top = baseline - Ascent();
        std::vector<XRectangle> blocks;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                if (XGetPixel(image, px, py))
                    blocks.push_back({short(x + at(px)), short(top + at(py)),
                                      static_cast<unsigned short>(at(px + 1) - at(px)),
                                      static_cast<unsigned short>(at(py + 1) - at(py))});
        if (!blocks.empty())
            XFillRectangles(display_, window_, gc_, blocks.data(), int(blocks.size()));
        XDestroyImage(image);
    }
    XFreeGC(display_, pen);
    XFreePixmap(display_, picture);
}

X11Entry::~X11Entry() {
    DestroyEntry();
}

void X11Entry::DestroyEntry() {
    if (font_) XFreeFont(display_, font_);
    font_ = nullptr;
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    if (window_) XDestroyWindow(display_, window_);
    window_ = 0;
}

void X11Entry::SetEntryText(const std::string& text) {
    text_ = text;
    cursor_ = text_.size();
    Draw();
}

std::string X11Entry::EntryText(int maxChars) {
    return text_.substr(0, size_t(std::max(0, maxChars)));
}

bool X11Entry::HandleEvent(XEvent& event) {
    if (!window_ || event.xany.window != window_) return false;
    switch (event.type) {
        case Expose:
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
            if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) {
                focused_ = false;
                logic_.EntryFocusChanged(false);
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
        int w = font_ ? TextWidth(text_, text_.size()) : 0;
        int left = (box_.W() - w) / 2;
        cursor_ = text_.size();
        if (font_) {
            for (size_t i = 0; i <= text_.size(); ++i) {
                if (left + TextWidth(text_, i) >= button.x) {
                    cursor_ = i;
                    break;
                }
            }
        }
        Draw();
        return;
    }
    if (!dropped_ || button.y < fieldHeight_) {
        SetDropped(!dropped_);
        return;
    }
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
    int h = dropped ? std::max(openHeight_, fieldHeight_) : fieldHeight_;
    XResizeWindow(display_, window_, unsigned(box_.W()), unsigned(h));
    XRaiseWindow(display_, window_);
    Draw();
}

void X11Entry::OnKey(XKeyEvent& key) {
    char buffer[16] = {};
    KeySym sym = 0;
    int n = XLookupString(&key, buffer, sizeof buffer, &sym, nullptr);
    if (sym == XK_Return || sym == XK_KP_Enter) {
        logic_.EntryCommitted();
        return;
    }
    if (isList_) {
        // Moving through the list changes the choice, which applies it.
        int count = int(items_.size());
        if (count == 0) return;
        if (sym == XK_Down || sym == XK_Up) {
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
                if (c >= 32 && c != 127) text_.insert(cursor_++, 1, char(c));
            }
            break;
    }
    Draw();
}

void X11Entry::Draw() {
    if (!window_ || !gc_) return;
    int screen = DefaultScreen(display_);
    unsigned long black = BlackPixel(display_, screen);
    unsigned long white = WhitePixel(display_, screen);
    int ascent = Ascent();
    int descent = Descent();
    auto textWidth = [&](const std::string& s, size_t n) { return TextWidth(s, n); };
    int w = box_.W();
    XClearWindow(display_, window_);
    XSetForeground(display_, gc_, black);
    int fieldH = isList_ ? fieldHeight_ : box_.H();
    int baseline = (fieldH + ascent - descent) / 2;
    const int margin = Scaled(4);
    if (isList_) {
        DrawText(margin, baseline, text_);
        // The drop-down mark.
        XPoint mark[3] = {{short(w - Scaled(14)), short(Scaled(8))},
                          {short(w - Scaled(6)), short(Scaled(8))},
                          {short(w - Scaled(10)), short(Scaled(13))}};
        XFillPolygon(display_, window_, gc_, mark, 3, Convex, CoordModeOrigin);
        if (dropped_) {
            XFillRectangle(display_, window_, gc_, 0, fieldHeight_ - Scaled(1), unsigned(w),
                           unsigned(Scaled(1)));
            for (size_t k = 0; k < items_.size(); ++k) {
                int top = fieldHeight_ + int(k) * itemHeight_;
                int itemBaseline = top + (itemHeight_ + ascent - descent) / 2;
                if (int(k) == selected_) {
                    XFillRectangle(display_, window_, gc_, 0, top, unsigned(w),
                                   unsigned(itemHeight_));
                    XSetForeground(display_, gc_, white);
                }
                DrawText(margin, itemBaseline, items_[k]);
                XSetForeground(display_, gc_, black);
            }
        }
    } else {
        int tw = textWidth(text_, text_.size());
        int left = (w - tw) / 2;
        DrawText(left, baseline, text_);
        if (focused_) {
            int cx = left + textWidth(text_, cursor_);
            const int thick = Scaled(1);
            if (thick == 1)
                XDrawLine(display_, window_, gc_, cx, baseline - ascent, cx, baseline + descent);
            else
                XFillRectangle(display_, window_, gc_, cx - thick / 2, baseline - ascent,
                               unsigned(thick), unsigned(ascent + descent + 1));
        }
    }
    XFlush(display_);
}

}  // namespace vexil
