// The bitmap font's glyphs at each density keep the 5 x 7 design.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/editor/BitmapFont.h"

namespace {
bool On(const vexil::BitmapGlyphSet& set, char c, int x, int y) {
    if (x < 0 || y < 0 || x >= set.width || y >= set.height) return false;
    return set.rows[c - 32][y] >> (set.width - 1 - x) & 1;
}

// First pixel of design column or row i at a density.
int Start(int percent, int i) {
    if (percent == 100) return i;
    if (percent == 200) return 2 * i;
    return i + (i + 1) / 2;  // spans 2, 1, 2, 1, ...
}

TEST(BitmapGlyphs, EveryDensityKeepsTheDesignInsideItsBox) {
    const vexil::BitmapGlyphSet* one = vexil::BitmapGlyphsAt(100);
    ASSERT_TRUE(one);
    for (int percent : {100, 150, 200}) {
        const vexil::BitmapGlyphSet* set = vexil::BitmapGlyphsAt(percent);
        ASSERT_TRUE(set) << percent;
        EXPECT_EQ(set->advance, set->width + percent / 100);
        for (int g = 0; g < 95; ++g) {
            for (int y = 0; y < set->height; ++y)
                EXPECT_EQ(set->rows[g][y] >> set->width, 0) << percent << " glyph " << g;
            for (int y = set->height; y < 14; ++y) EXPECT_EQ(set->rows[g][y], 0);
            // Every dot of the design is solid ink over its whole box.
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c) {
                    if (!On(*one, char(32 + g), c, r)) continue;
                    for (int y = Start(percent, r); y < Start(percent, r + 1); ++y)
                        for (int x = Start(percent, c); x < Start(percent, c + 1); ++x)
                            ASSERT_TRUE(On(*set, char(32 + g), x, y))
                                << percent << " '" << char(32 + g) << "' " << x << "," << y;
                }
        }
        EXPECT_EQ(set->rows[0][0] | set->rows[0][set->height - 1], 0);  // space
    }
    for (int percent : {0, 125, 300, -100}) EXPECT_EQ(vexil::BitmapGlyphsAt(percent), nullptr);
}

// Every printable character (what a user can type into a value entry) has
// ink of its own at every density: none is blank, none looks like another.
TEST(BitmapGlyphs, EveryPrintableCharacterDrawsAndIsDistinct) {
    for (int percent : {100, 150, 200}) {
        const vexil::BitmapGlyphSet* set = vexil::BitmapGlyphsAt(percent);
        ASSERT_TRUE(set) << percent;
        auto rows = [&](char c) {
            return std::vector<std::uint16_t>(set->rows[c - 32], set->rows[c - 32] + 14);
        };
        for (char c = 33; c < 127; ++c) {
            EXPECT_NE(rows(c), std::vector<std::uint16_t>(14, 0)) << percent << " '" << c << "'";
            for (char d = 33; d < c; ++d)
                EXPECT_NE(rows(c), rows(d)) << percent << " '" << c << "' '" << d << "'";
        }
    }
}

TEST(BitmapGlyphs, DiagonalsAtTwiceTheDensityHaveNoGaps) {
    const vexil::BitmapGlyphSet& set = *vexil::BitmapGlyphsAt(200);
    // '/' climbs one dot per row: at 2x each step touches the next by an
    // edge, so every row between its ends has three pixels.
    for (int y = 3; y < 11; ++y) {
        int lit = 0;
        for (int x = 0; x < set.width; ++x) lit += On(set, '/', x, y);
        EXPECT_EQ(lit, 3) << y;
    }
    // A solid area's corner stays square ('E' top left).
    EXPECT_TRUE(On(set, 'E', 0, 0));
    EXPECT_FALSE(On(set, 'O', 0, 0));
    EXPECT_TRUE(On(set, 'O', 1, 1));
}
}  // namespace
