/*
 * Draws text with a fixed 5 x 7 bitmap design, one bit per dot, and builds 1.5x and 2x versions of
 * that design at compile time by rule rather than by scaling a picture. MakeDenseGlyphs fills one
 * GlyphTable per density, and kSets pairs each table with its glyph box and pen steps.
 * BitmapTextScaleAt or BitmapTextMagnified picks a set plus a whole-pixel magnification.
 * DrawBitmapText then walks the text line by line: NextGlyph turns bytes into glyph indices,
 * LineWidth and LineStart place centred or right-aligned lines, and each set bit becomes a square
 * as wide as the magnification.
 */
#include "framework/editor/BitmapFont.h"

#include "framework/editor/Drel.h"

namespace vexil {

namespace {
// The dimensions of the 1x design; Dot treats anything outside them as empty.
constexpr int kGlyphW = 5, kGlyphH = 7;
// An advance of 6 leaves one blank column between 5-wide glyphs, and a line height of 9 leaves two
// blank rows under 7-high glyphs.
constexpr int kAdvance = 6, kLineHeight = 9;

// Rows of printable ASCII 32..126, top row first, bit 4 = leftmost column.
constexpr std::uint8_t kGlyphs[95][kGlyphH] = {
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000},  // space
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100},  // !
    {0b01010, 0b01010, 0b01010, 0b00000, 0b00000, 0b00000, 0b00000},  // "
    {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010},  // #
    {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100},  // $
    {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011},  // %
    {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101},  // &
    {0b00100, 0b00100, 0b00100, 0b00000, 0b00000, 0b00000, 0b00000},  // '
    {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010},  // (
    {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000},  // )
    {0b00000, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0b00000},  // *
    {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000},  // +
    {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000},  // ,
    {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000},  // -
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100},  // .
    {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000},  // /
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000},  // :
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b00100, 0b01000},  // ;
    {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010},  // <
    {0b00000, 0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000},  // =
    {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000},  // >
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100},  // ?
    {0b01110, 0b10001, 0b00001, 0b01101, 0b10101, 0b10101, 0b01110},  // @
    {0b01110, 0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001},  // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110},  // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110},  // C
    {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100},  // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111},  // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000},  // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111},  // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100},  // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001},  // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111},  // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001},  // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001},  // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101},  // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001},  // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110},  // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010},  // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001},  // X
    {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100},  // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111},  // Z
    {0b01110, 0b01000, 0b01000, 0b01000, 0b01000, 0b01000, 0b01110},  // [
    {0b00000, 0b10000, 0b01000, 0b00100, 0b00010, 0b00001, 0b00000},  // backslash
    {0b01110, 0b00010, 0b00010, 0b00010, 0b00010, 0b00010, 0b01110},  // ]
    {0b00100, 0b01010, 0b10001, 0b00000, 0b00000, 0b00000, 0b00000},  // ^
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111},  // _
    {0b01000, 0b00100, 0b00010, 0b00000, 0b00000, 0b00000, 0b00000},  // `
    {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111},  // a
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b11110},  // b
    {0b00000, 0b00000, 0b01110, 0b10000, 0b10000, 0b10001, 0b01110},  // c
    {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111},  // d
    {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110},  // e
    {0b00110, 0b01001, 0b01000, 0b11100, 0b01000, 0b01000, 0b01000},  // f
    {0b00000, 0b01111, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110},  // g
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001},  // h
    {0b00100, 0b00000, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110},  // i
    {0b00010, 0b00000, 0b00110, 0b00010, 0b00010, 0b10010, 0b01100},  // j
    {0b10000, 0b10000, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010},  // k
    {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // l
    {0b00000, 0b00000, 0b11010, 0b10101, 0b10101, 0b10001, 0b10001},  // m
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001},  // n
    {0b00000, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110},  // o
    {0b00000, 0b00000, 0b11110, 0b10001, 0b11110, 0b10000, 0b10000},  // p
    {0b00000, 0b00000, 0b01101, 0b10011, 0b01111, 0b00001, 0b00001},  // q
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10000, 0b10000, 0b10000},  // r
    {0b00000, 0b00000, 0b01110, 0b10000, 0b01110, 0b00001, 0b11110},  // s
    {0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01001, 0b00110},  // t
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101},  // u
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // v
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10101, 0b10101, 0b01010},  // w
    {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001},  // x
    {0b00000, 0b00000, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110},  // y
    {0b00000, 0b00000, 0b11111, 0b00010, 0b00100, 0b01000, 0b11111},  // z
    {0b00010, 0b00100, 0b00100, 0b01000, 0b00100, 0b00100, 0b00010},  // {
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // |
    {0b01000, 0b00100, 0b00100, 0b00010, 0b00100, 0b00100, 0b01000},  // }
    {0b00000, 0b00000, 0b01000, 0b10101, 0b00010, 0b00000, 0b00000},  // ~
};

// The 5 x 7 design at a density (see BitmapGlyphsAt).
struct GlyphTable {
    // 14 rows fit the tallest set (2x: 2 * 7). The 1.5x set uses 11 rows and the 1x set 7, and the
    // rows a set does not use stay zero. 16 bits hold the widest row, 10 columns at 2x.
    std::uint16_t rows[95][14] = {};
};

// Out-of-range positions read as empty, so the neighbour tests of the 2x rule need no edge cases.
// Column 0 is bit 4 of the design row.
constexpr bool Dot(int glyph, int col, int row) {
    return col >= 0 && col < kGlyphW && row >= 0 && row < kGlyphH &&
           (kGlyphs[glyph][row] >> (kGlyphW - 1 - col) & 1);
}

// 1.5x: the pixel span of each design column and row.
constexpr int kSpanCols[kGlyphW] = {2, 1, 2, 1, 2};
// The spans add up to 8 columns and 11 rows, the 8 x 11 box kSets gives the 1.5x set.
constexpr int kSpanRows[kGlyphH] = {2, 1, 2, 1, 2, 1, 2};

// Any percent other than 100 or 150 takes the 2x branch; the function only runs in constant
// evaluation for the three tables below.
constexpr GlyphTable MakeDenseGlyphs(int percent) {
    GlyphTable t;
    for (int g = 0; g < 95; ++g) {
        if (percent == 100) {
            // 1x is the design itself, bit 4 leftmost.
            for (int r = 0; r < kGlyphH; ++r) t.rows[g][r] = kGlyphs[g][r];
        } else if (percent == 150) {
            // y counts output rows. Each design row is emitted kSpanRows[r] times, so the rows 2,
            // 1, 2, ... give 11 rows.
            int y = 0;
            for (int r = 0; r < kGlyphH; ++r)
                for (int k = 0; k < kSpanRows[r]; ++k, ++y) {
                    std::uint16_t bits = 0;
                    // Bits are shifted in left to right, so the leftmost pixel ends in bit 7. A
                    // design row 10001 with spans 2, 1, 2, 1, 2 gives 11 0 00 0 11, that is
                    // 0b11000011.
                    for (int c = 0; c < kGlyphW; ++c)
                        for (int j = 0; j < kSpanCols[c]; ++j)
                            bits = std::uint16_t(bits << 1 | (Dot(g, c, r) ? 1 : 0));
                    t.rows[g][y] = bits;
                }
        } else {
            // 2x: each dot becomes 2 x 2 pixels. One pixel of an empty dot
            // is filled where the dot's two neighbours on that pixel's
            // corner are set and the dot diagonally across that corner is
            // not (a step in a diagonal, not the inside of a corner), so
            // diagonals run without gaps and round corners soften.
            for (int r = 0; r < kGlyphH; ++r)
                for (int c = 0; c < kGlyphW; ++c)
                    for (int q = 0; q < 4; ++q) {
                        // Bit 0 of q picks the right or left pixel of the 2 x 2 block and bit 1
                        // the lower or upper one; dx and dy point at the neighbours beyond that
                        // pixel's corner.
                        const int dx = q & 1 ? 1 : -1, dy = q & 2 ? 1 : -1;
                        bool on = Dot(g, c, r);
                        // Take dots (4,1) and (3,2) set and (3,1) and (4,2) empty. For dot (3,1)
                        // with q = 3, the right and lower neighbours are set and the lower-right
                        // dot is not, so its bottom-right pixel (x 7, y 3) fills and bridges the
                        // diagonal step.
                        if (!on && Dot(g, c + dx, r) && Dot(g, c, r + dy) &&
                            !Dot(g, c + dx, r + dy))
                            on = true;
                        if (on) {
                            // x runs 0..9 and y 0..13; bit 9 (2 * kGlyphW - 1) is the leftmost
                            // pixel, matching BitmapGlyphSet's rule that bit width - 1 is
                            // leftmost.
                            const int y = 2 * r + (q >> 1), x = 2 * c + (q & 1);
                            t.rows[g][y] =
                                std::uint16_t(t.rows[g][y] | 1u << (2 * kGlyphW - 1 - x));
                        }
                    }
        }
    }
    return t;
}

constexpr GlyphTable kGlyphs100 = MakeDenseGlyphs(100);
constexpr GlyphTable kGlyphs150 = MakeDenseGlyphs(150);
constexpr GlyphTable kGlyphs200 = MakeDenseGlyphs(200);
// Each set's pen steps are the 1x steps at its density: 6 * 1.5 = 9 and 9 * 1.5 = 13.5 taken as
// 14; 6 * 2 = 12 and 9 * 2 = 18.
constexpr BitmapGlyphSet kSets[3] = {
    {kGlyphW, kGlyphH, kAdvance, kLineHeight, kGlyphs100.rows},
    {8, 11, 9, 14, kGlyphs150.rows},
    {10, 14, 12, 18, kGlyphs200.rows},
};

// Next character to draw and the position after it; multi-byte UTF-8
// sequences collapse to one '?'.
const char* NextGlyph(const char* p, int& glyph) {
    // The pointer moves past the first byte before anything is checked, so every call consumes at
    // least one byte.
    const unsigned char c = static_cast<unsigned char>(*p++);
    if (c >= 32 && c < 127) {
        glyph = c - 32;
        return p;
    }
    glyph = '?' - 32;
    // A lead byte (0xC0 and up) swallows the continuation bytes (10xxxxxx) that follow it. A stray
    // continuation byte or a control character becomes its own '?'. The skip stops at the
    // terminating zero, since zero is not a continuation byte.
    if (c >= 0xC0)
        while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    return p;
}

// Width in device pixels of the line starting at p.
int LineWidth(const char* p, const BitmapTextScale& glyphs) {
    int n = 0;
    for (int g; *p && *p != '\n'; ++n) p = NextGlyph(p, g);
    const BitmapGlyphSet& set = *glyphs.set;
    return n > 0 ? ((n - 1) * set.advance + set.width) * glyphs.magnification : 0;
}

// Where a line w pixels wide starts in the box.
int LineStart(const IBox& box, int w, int align) {
    if (align == AlignCentre) return box.left + (box.right - box.left - w) / 2;
    if (align == AlignRight) return box.right - w;
    return box.left;
}
}  // namespace

// Only these three densities have drawn sets; other magnifications come from BitmapTextScale.
const BitmapGlyphSet* BitmapGlyphsAt(int densityPercent) {
    switch (densityPercent) {
        case 100:
            return &kSets[0];
        case 150:
            return &kSets[1];
        case 200:
            return &kSets[2];
        default:
            return nullptr;
    }
}

// Heights under 12 give 1. Otherwise 12 gives 15 / 8 = 1, 16 gives 2 and 29 gives 4.
int BitmapFontScale(int pixelHeight) {
    return pixelHeight >= 12 ? (pixelHeight + 3) / 8 : 1;
}

BitmapTextScale BitmapTextScaleAt(double density) {
    // The densest drawing of the glyphs that is no larger than asked: a
    // drawn set, magnified by whole pixels (1.5x twice is 3x).
    BitmapTextScale drawn{&kSets[0], 1};
    // A density below 1 matches nothing, and the 1x set at magnification 1 stays.
    double best = 0.0;
    // Sets are tried densest first and only a strictly larger size replaces the best. For 3.0,
    // 1.5x times 2 wins over 1x times 3; for 5.0, 1x times 5 beats 1.5x times 3 (4.5) and 2x times
    // 2 (4). The largest size reachable is 2x times 8, 16.
    for (int i = 2; i >= 0; --i)
        for (int m = 1; m <= 8; ++m) {
            const double size = m * (i == 0 ? 1.0 : i == 1 ? 1.5 : 2.0);
            // The 1e-9 margins let sizes that equal the density, or equal the current best,
            // compare as equal despite rounding.
            if (size <= density + 1e-9 && size > best + 1e-9) {
                best = size;
                drawn = {&kSets[i], m};
            }
        }
    return drawn;
}

BitmapTextScale BitmapTextMagnified(int scale) {
    // Magnifications below 1 are raised to 1, so glyphs always draw at least at their set size.
    return {&kSets[0], scale < 1 ? 1 : scale};
}

bool DrawBitmapText(DrelSurface* surface, const char* text, const IBox& box, int align,
                    BitmapTextScale glyphs, std::uint32_t colour) {
    // A surface without pixel memory is refused as well as a null one.
    if (!surface || !surface->Bits() || !text) return false;
    const BitmapGlyphSet& set = *glyphs.set;
    const int mag = glyphs.magnification;
    // Fully opaque colours (top byte 255) go through DrelMaskFill with an and-word of 0 and the
    // colour as the or-word; any other alpha is blended through DrelFillBox with the colour's own
    // alpha.
    const bool opaque = (colour >> 24) == 255;
    int y = box.top;
    for (const char* p = text; *p;) {
        // Left-aligned lines start at the box without being measured.
        int x = align == AlignLeft ? box.left : LineStart(box, LineWidth(p, glyphs), align);
        while (*p && *p != '\n') {
            int glyph;
            p = NextGlyph(p, glyph);
            // Each set bit becomes a square whose side is the magnification, at its column and row
            // times that magnification from the pen position.
            for (int row = 0; row < set.height; ++row)
                for (int col = 0; col < set.width; ++col) {
                    if (!(set.rows[glyph][row] >> (set.width - 1 - col) & 1)) continue;
                    const int px = x + col * mag, py = y + row * mag;
                    if (opaque) {
                        DrelMaskFill(surface, px, py, mag, mag, 0, colour);
                    } else {
                        DrelFillBox(surface, px, py, mag, mag, colour, 1.0f,
                                    DrelModeCopy | DrelUseSourceAlpha);
                    }
                }
            x += set.advance * mag;
        }
        // The newline is consumed here, so the next pass starts on the following line; "\n\n"
        // still advances y twice, giving blank lines.
        if (*p == '\n') ++p;
        // y moves down by the set's line height for every line, so text below the box is drawn
        // rather than cut off.
        y += set.lineHeight * mag;
    }
    return true;
}

}  // namespace vexil
