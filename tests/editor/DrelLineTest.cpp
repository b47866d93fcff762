// The line routine: clipping, straight runs, the stepping walk and its
// anti-aliased form, drawn white over black on an 8 x 8 surface.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "framework/editor/Drel.h"

namespace {
using Pixels = std::map<std::pair<int, int>, int>;  // (x, y) -> red channel, drawn only

// One parametrized drawing: the two end points, whether anti-aliasing is on, and the red byte
// expected at each lit pixel. The line is white, so red stands in for every channel.
struct LineCase {
    const char* what;
    float x1, y1, x2, y2;
    bool antialias;
    Pixels expected;  // every pixel not listed stays black
};

// In the shallow anti-aliased case the slope is 2 / 4 = 0.5. At x = 1 the ideal y is 0.5, so rows
// 0 and 1 each get half of 255, truncated to 127. At x = 2 the line sits exactly on row 1 and gets
// the full 255. The anti-aliased diagonal leaves out its last pixel (4,4). The vertical run is
// drawn end to end at full strength even with anti-aliasing on.
const LineCase kLines[] = {
    {"diagonal",
     0,
     0,
     4,
     4,
     false,
     {{{0, 0}, 255}, {{1, 1}, 255}, {{2, 2}, 255}, {{3, 3}, 255}, {{4, 4}, 255}}},
    {"diagonal anti-aliased stops short",
     0,
     0,
     4,
     4,
     true,
     {{{0, 0}, 255}, {{1, 1}, 255}, {{2, 2}, 255}, {{3, 3}, 255}}},
    {"shallow",
     0,
     0,
     4,
     2,
     false,
     {{{0, 0}, 255}, {{1, 0}, 255}, {{2, 1}, 255}, {{3, 1}, 255}, {{4, 2}, 255}}},
    {"shallow anti-aliased",
     0,
     0,
     4,
     2,
     true,
     {{{0, 0}, 255}, {{1, 0}, 127}, {{1, 1}, 127}, {{2, 1}, 255}, {{3, 1}, 127}, {{3, 2}, 127}}},
    {"steep backwards",
     1,
     4,
     0,
     0,
     false,
     {{{1, 4}, 255}, {{1, 3}, 255}, {{1, 2}, 255}, {{0, 1}, 255}, {{0, 0}, 255}}},
    {"vertical run upwards",
     3,
     6,
     3,
     1,
     true,
     {{{3, 1}, 255}, {{3, 2}, 255}, {{3, 3}, 255}, {{3, 4}, 255}, {{3, 5}, 255}, {{3, 6}, 255}}},
    {"single point", 2.9f, 5.7f, 2.2f, 5.1f, false, {{{2, 5}, 255}}},
    {"clipped horizontal",
     -10,
     5,
     10,
     5,
     false,
     {{{0, 5}, 255},
      {{1, 5}, 255},
      {{2, 5}, 255},
      {{3, 5}, 255},
      {{4, 5}, 255},
      {{5, 5}, 255},
      {{6, 5}, 255},
      {{7, 5}, 255}}},
    {"clipped on both ends",
     -4,
     -4,
     11,
     11,
     false,
     {{{0, 0}, 255},
      {{1, 1}, 255},
      {{2, 2}, 255},
      {{3, 3}, 255},
      {{4, 4}, 255},
      {{5, 5}, 255},
      {{6, 6}, 255},
      {{7, 7}, 255}}},
    {"wholly outside", -5, -5, -1, -10, false, {}},
    {"outside across a corner", -3, 2, 2, -3, false, {}},
    {"absurd coordinates",
     -1e30f,
     3,
     1e30f,
     3,
     false,
     {{{0, 3}, 255},
      {{1, 3}, 255},
      {{2, 3}, 255},
      {{3, 3}, 255},
      {{4, 3}, 255},
      {{5, 3}, 255},
      {{6, 3}, 255},
      {{7, 3}, 255}}},
};

class Line : public testing::TestWithParam<LineCase> {};

// Starts from opaque black, draws opaque white in copy mode at full opacity, then checks all 64
// pixels. Pixels missing from the map must stay 0, so a stray pixel fails as surely as a missing
// one.
TEST_P(Line, DrawsExactlyTheExpectedPixels) {
    const LineCase& c = GetParam();
    vexil::DrelMemorySurface s(8, 8);
    // Bits() is filled as 64 words, one for each pixel of the 8 x 8 surface.
    for (int i = 0; i < 64; ++i) s.Bits()[i] = 0xFF000000;
    vexil::DrelLine(&s, c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF, 1.0f, vexil::DrelModeCopy, c.antialias);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            auto it = c.expected.find({x, y});
            const int want = it == c.expected.end() ? 0 : it->second;
            // Bits 16 to 23 of each 0xAARRGGBB word hold the red byte.
            EXPECT_EQ(int((s.Row(y)[x] >> 16) & 255), want) << c.what << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Line, testing::ValuesIn(kLines));

TEST(DrelLineGate, ModeAndOpacityDecideWhetherAnythingIsDrawn) {
    struct Gate {
        int mode;
        float opacity;
        bool draws;
    } gates[] = {{vexil::DrelModeCopy, 0.0f, false},
                 {vexil::DrelModeCopy, -0.5f, false},
                 {vexil::DrelModeAdd, -0.5f, true},
                 {vexil::DrelModeDodge, 0.5f, true},
                 {7, 1.0f, false}};
    for (const Gate& g : gates) {
        vexil::DrelMemorySurface s(4, 4);
        // A mid-grey background gives any blend room to move the pixel either way, so "drawn" is
        // simply "pixel (2,1) differs from the fill".
        for (int i = 0; i < 16; ++i) s.Bits()[i] = 0x80808080;
        vexil::DrelLine(&s, 0, 1, 3, 1, 0x40404040, g.opacity, g.mode, false);
        EXPECT_EQ(s.Row(1)[2] != 0x80808080, g.draws) << g.mode << " " << g.opacity;
    }
}

// A single NaN end point blocks the whole line, including the anti-aliased walk. All 16 words keep
// their zero.
TEST(DrelLineGate, NaNCoordinatesDrawNothing) {
    vexil::DrelMemorySurface s(4, 4);
    for (int i = 0; i < 16; ++i) s.Bits()[i] = 0;
    vexil::DrelLine(&s, std::nanf(""), 0, 3, 3, 0xFFFFFFFF, 1.0f, vexil::DrelModeCopy, true);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.Bits()[i], 0u);
}
}  // namespace

namespace {
// Rows stored from the bottom up, as in a Windows DIB.
class BottomUpSurface : public vexil::DrelMemorySurface {
  public:
    using vexil::DrelMemorySurface::DrelMemorySurface;
    // Only the storage-order flag changes; each boxed surface is compared with a full drawing on
    // the same kind of surface.
    bool IsBottomUp() const override { return true; }
};
}  // namespace

// A line limited to a box writes exactly the full line's pixels inside the
// box and nothing outside, whichever way the rows are stored.
TEST(DrelLineInBox, WritesTheFullLinesPixelsInsideTheBoxOnly) {
    // Read as left, top, right, bottom, with right and bottom exclusive, per the test at the inner
    // loop: columns 3 to 8, rows 2 to 6.
    const vexil::DrelBox box = {3, 2, 9, 7};
    for (bool bottomUp : {false, true}) {
        for (bool antialias : {false, true}) {
            SCOPED_TRACE(testing::Message() << "bottom-up " << bottomUp << " aa " << antialias);
            vexil::DrelMemorySurface top(12, 10);
            BottomUpSurface bottom(12, 10);
            vexil::DrelSurface& full = bottomUp ? static_cast<vexil::DrelSurface&>(bottom) : top;
            vexil::DrelMemorySurface topBox(12, 10);
            BottomUpSurface bottomBox(12, 10);
            vexil::DrelSurface& boxed =
                bottomUp ? static_cast<vexil::DrelSurface&>(bottomBox) : topBox;
            for (vexil::DrelSurface* s : {&full, &boxed})
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 12; ++x) s->Row(y)[x] = 0xFF000000u;
            // The reference line crosses the whole 12 x 10 surface from bottom left to top right,
            // so it passes through the box.
            vexil::DrelLine(&full, 0.5f, 9.0f, 11.0f, 0.5f, 0xFFFFFFFF, 1.0f, vexil::DrelModeCopy,
                            antialias);
            vexil::DrelLineInBox(&boxed, 0.5f, 9.0f, 11.0f, 0.5f, 0xFFFFFFFF, 1.0f,
                                 vexil::DrelModeCopy, antialias, box);
            int inside = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool in =
                        x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                    // Inside the box the boxed drawing must match the full drawing pixel for
                    // pixel; outside it must keep the black fill.
                    const std::uint32_t want = in ? full.Row(y)[x] : 0xFF000000u;
                    ASSERT_EQ(boxed.Row(y)[x], want) << x << "," << y;
                    // Counts lit pixels inside the box, so the test cannot pass on a box the line
                    // never reaches.
                    inside += in && want != 0xFF000000u;
                }
            EXPECT_GT(inside, 0);
        }
    }
}
