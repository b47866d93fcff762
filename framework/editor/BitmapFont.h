// A small built-in 5 x 7 bitmap font, so an editor can draw text without a
// display or a system font (offscreen pictures, tests, the Linux window).
#pragma once

#include <cstdint>

#include "framework/editor/IGraphicsTypes.h"

namespace vexil {

// The font's glyphs drawn for a pixel density: 5 x 7 at 1x, 8 x 11 at 1.5x,
// 10 x 14 at 2x. The denser glyphs come from the 5 x 7 design by fixed
// rules, not by magnifying a picture: at 2x every dot becomes 2 x 2 and
// diagonal steps are filled in (corners rounded the way a pen would draw
// them); at 1.5x the columns take 2, 1, 2, 1, 2 pixels and the rows 2, 1,
// 2, 1, 2, 1, 2, so strokes stay whole pixels and glyphs stay symmetric.
struct BitmapGlyphSet {
    int width, height;        // glyph box in pixels
    int advance, lineHeight;  // pen steps in pixels
    // rows[glyph][row] for printable ASCII 32..126, bit (width - 1) is the
    // leftmost column.
    const std::uint16_t (*rows)[14];
};
// The set for a density in percent (100, 150, 200); null for any other.
const BitmapGlyphSet* BitmapGlyphsAt(int densityPercent);

// Whole-number magnification for a requested pixel height (at least 1).
int BitmapFontScale(int pixelHeight);
// The glyphs text is drawn with: a drawn glyph set, magnified by whole
// pixels. Its glyph box, advance and line height in device pixels are the
// set's times the magnification.
struct BitmapTextScale {
    const BitmapGlyphSet* set;
    int magnification;
};
// At a density (device pixels per font pixel): the densest drawn glyph set,
// magnified by whole pixels, that is no larger (1x, 1.5x, 2x, 3x, ...).
BitmapTextScale BitmapTextScaleAt(double density);
// The 1x glyphs magnified `scale` times (at least once).
BitmapTextScale BitmapTextMagnified(int scale);

// Draws text into the box, top-aligned, left, centred or right per line
// (align 0, 1, 2), not clipped to the box. Bytes outside printable ASCII
// draw as '?', one per UTF-8 character. False without a drawing surface
// or text.
bool DrawBitmapText(DrelSurface* surface, const char* text, const IBox& box, int align,
                    BitmapTextScale glyphs, std::uint32_t colour);

}  // namespace vexil
