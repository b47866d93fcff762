// The in-place value entry of the X11 editor window, drawn by us: an edit
// box or a value list in a child window of the editor. It reports focus
// changes and commits to the shared window logic, which decides when the
// value is applied or the entry closed.
//
// Its picture is drawn offscreen at the device density and put into its
// window, its text in the editor's own bitmap font (BitmapFont.h), which is
// drawn for 1x, 1.5x and 2x, so the text is sharp at every scale whatever
// fonts the display has. The caret and a click's place in the text come
// from the same glyph metrics. The edit box takes the characters the font
// draws (printable ASCII); others are not typed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/editor/BitmapFont.h"
#include "framework/editor/DrelSurface.h"
#include "framework/editor/EditorWindowLogic.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace vexil {

class X11Entry : public EntryControl {
  public:
    // Creates and maps the entry window; Valid() is false when that failed.
    // The layout's box and the editor's size are in device pixels; scale is
    // the editor's, which the entry's text, rows and marks follow.
    X11Entry(Display* display, Window editor, const EntryLayout& layout, EditorWindowLogic& logic,
             int editorWidth, int editorHeight, double scale);
    ~X11Entry() override;
    X11Entry(const X11Entry&) = delete;
    X11Entry& operator=(const X11Entry&) = delete;

    bool Valid() const { return window_ != 0; }
    Window Handle() const { return window_; }
    // Handles an event addressed to the entry window; false for others.
    bool HandleEvent(XEvent& event);

    void SetEntryText(const std::string& text) override;
    std::string EntryText(int maxChars) override;
    void DestroyEntry() override;

    bool IsList() const { return isList_; }
    bool Dropped() const { return dropped_; }
    int Selected() const { return selected_; }

    // At 1x; the entry's rows are these at its scale.
    static constexpr int kFieldHeight = 20;
    static constexpr int kItemHeight = 16;

    // Whether the edit box takes a typed character: those its font draws.
    static bool Typeable(unsigned char c) { return c >= 32 && c < 127; }

  private:
    int Scaled(int units) const;
    // Device pixels of the text's glyphs: one cell per byte in the edit box.
    int Advance() const { return glyphs_.set->advance * glyphs_.magnification; }
    int GlyphWidth() const { return glyphs_.set->width * glyphs_.magnification; }
    int GlyphHeight() const { return glyphs_.set->height * glyphs_.magnification; }
    int TextWidth(size_t n) const;
    // Where the edit box's text starts, and the caret's left edge and width
    // before byte i (in the gap between two glyphs).
    int TextLeft() const;
    int CaretLeft(size_t i) const;
    int CaretWidth() const;
    // The byte a click at x in the edit box puts the caret before.
    size_t CaretAt(int x) const;
    void DrawText(int x, int top, const std::string& text, std::uint32_t colour);
    void Fill(int x, int y, int w, int h, std::uint32_t colour);
    void DrawDropMark();
    void Draw();
    void OnKey(XKeyEvent& key);
    void OnPress(XButtonEvent& button);
    void SetDropped(bool dropped);
    void Select(int index);

    Display* display_;
    EditorWindowLogic& logic_;
    Window window_ = 0;
    GC gc_ = nullptr;
    Visual* visual_ = nullptr;  // the entry window's
    int depth_ = 0;
    bool sameLayout_ = false;  // the visual stores pixels as the picture does
    DrelMemorySurface picture_;
    bool isList_;
    double scale_;
    BitmapTextScale glyphs_;
    int fieldHeight_;  // device pixels
    int itemHeight_;
    IBox box_;        // closed geometry in editor pixels
    int openHeight_;  // list height when dropped
    std::string text_;
    size_t cursor_ = 0;
    std::vector<std::string> items_;
    int selected_;
    bool dropped_ = false;
    bool focused_ = false;
};

}  // namespace vexil
