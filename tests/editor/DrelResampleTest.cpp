// Images for scales between the drawn densities: area average, premultiplied,
// frame by frame, cached per size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/editor/DrelResample.h"
#include "framework/editor/ImageCache.h"

namespace {
// Packs the four channels into an 0xAARRGGBB word.
std::uint32_t Argb(int a, int r, int g, int b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 |
           std::uint32_t(b);
}
// Returns the byte at the given bit shift: 0 for blue, 8 green, 16 red, 24 alpha.
int Ch(std::uint32_t p, int shift) {
    return int(p >> shift & 255);
}

TEST(DrelResample, HalfSizeIsTheMeanOfEachTwoByTwoBlock) {
    vexil::DrelMemorySurface src(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            src.Row(y)[x] = Argb(255, (x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256, x * y * 13);
    // Reads as source, frame count, output width and output height per frame, by the frame test
    // below: 6 x 4 becomes 3 x 2.
    std::unique_ptr<vexil::DrelSurface> out(vexil::DrelResampleStrip(&src, 1, 3, 2));
    ASSERT_TRUE(out);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int shift : {0, 8, 16}) {
                const int sum =
                    Ch(src.Row(2 * y)[2 * x], shift) + Ch(src.Row(2 * y)[2 * x + 1], shift) +
                    Ch(src.Row(2 * y + 1)[2 * x], shift) + Ch(src.Row(2 * y + 1)[2 * x + 1], shift);
                // The rounded mean of four bytes: a sum of 10 gives (10 + 2) / 4 = 3.
                EXPECT_EQ(Ch(out->Row(y)[x], shift), (sum + 2) / 4) << x << "," << y;
                EXPECT_EQ(Ch(out->Row(y)[x], 24), 255);
            }

    // Transparent pixels lend no colour, whatever their colour bytes hold.
    vexil::DrelMemorySurface edge(2, 2);
    edge.Row(0)[0] = Argb(255, 200, 40, 0);
    edge.Row(0)[1] = Argb(0, 0, 255, 255);
    edge.Row(1)[0] = Argb(0, 255, 255, 255);
    edge.Row(1)[1] = Argb(0, 0, 0, 0);
    std::unique_ptr<vexil::DrelSurface> one(vexil::DrelResampleStrip(&edge, 1, 1, 1));
    ASSERT_TRUE(one);
    // Only one of the four pixels is opaque. Alpha becomes (255 + 2) / 4 = 64, and the colour
    // comes wholly from that pixel, because the average is taken over premultiplied values.
    EXPECT_EQ(one->Row(0)[0], Argb(64, 200, 40, 0));
}

// Alpha 180 must come out exact at every size, shrinking and growing alike, with no rounding drift
// in colour or alpha.
TEST(DrelResample, AConstantImageStaysConstantAtAnySize) {
    vexil::DrelMemorySurface src(47, 33);
    const std::uint32_t colour = Argb(180, 10, 200, 99);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 47; ++x) src.Row(y)[x] = colour;
    // Down from a 1.5x or 2x set to odd sizes, and up beyond 2x.
    for (const auto& size : {std::pair{40, 29}, {31, 22}, {24, 17}, {70, 49}, {1, 1}}) {
        std::unique_ptr<vexil::DrelSurface> out(
            vexil::DrelResampleStrip(&src, 1, size.first, size.second));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->Width(), size.first);
        ASSERT_EQ(out->Height(), size.second);
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x)
                ASSERT_EQ(out->Row(y)[x], colour) << size.first << " " << x << "," << y;
    }
}

// Three frames of 7 rows, the middle one transparent. Each output frame must hold only its own
// colour, even where a cell of 5 rows does not divide 7 evenly.
TEST(DrelResample, FramesOfAStripDoNotBleed) {
    const std::uint32_t colours[3] = {Argb(255, 255, 0, 0), Argb(0, 0, 0, 0), Argb(255, 0, 0, 255)};
    vexil::DrelMemorySurface src(9, 3 * 7);
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) src.Row(f * 7 + y)[x] = colours[f];
    // Cells of 5 (7 / 5 is not whole) and 10 (enlarged).
    for (int cell : {5, 10}) {
        std::unique_ptr<vexil::DrelSurface> out(vexil::DrelResampleStrip(&src, 3, 6, cell));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->Height(), 3 * cell);
        for (int f = 0; f < 3; ++f)
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(out->Row(f * cell + y)[x], colours[f]) << cell << " frame " << f;
    }
}

TEST(DrelResample, RefusesWhatItCannotResample) {
    vexil::DrelMemorySurface src(4, 6), empty;
    EXPECT_EQ(vexil::DrelResampleStrip(nullptr, 1, 2, 2), nullptr);
    EXPECT_EQ(vexil::DrelResampleStrip(&empty, 1, 2, 2), nullptr);
    // Also refused: a null source, an empty surface, and a zero width.
    EXPECT_EQ(vexil::DrelResampleStrip(&src, 4, 2, 2), nullptr);  // 6 rows are not 4 frames
    EXPECT_EQ(vexil::DrelResampleStrip(&src, 2, 0, 2), nullptr);
}

TEST(DrelResample, TheCacheMakesEachSizeOnce) {
    auto* surface = new vexil::DrelMemorySurface(8, 8);
    vexil::RegisterSurface(surface);
    // Width, height and frame count follow the field reads below. The height 8 covers both frames,
    // so each frame is 4 rows tall. Asking for 6 x 3 gives a 6 x 6 strip.
    const vexil::IImageStrip strip = {surface, 8, 8, 2};
    const vexil::IImageStrip a = vexil::CachedResampledStrip(strip, 6, 3);
    ASSERT_TRUE(a.surface);
    EXPECT_EQ(a.width, 6);
    EXPECT_EQ(a.height, 6);
    EXPECT_EQ(a.frames, 2);
    // The same size asked again returns the same surface; a new size returns a different one.
    EXPECT_EQ(vexil::CachedResampledStrip(strip, 6, 3).surface, a.surface);
    const vexil::IImageStrip b = vexil::CachedResampledStrip(strip, 5, 3);
    EXPECT_NE(b.surface, a.surface);
    // Three frames do not divide 8 rows, so no surface comes back.
    EXPECT_FALSE(vexil::CachedResampledStrip({surface, 8, 8, 3}, 6, 3).surface);
    vexil::ReleaseSurface(b.surface);
    vexil::ReleaseSurface(a.surface);
    vexil::ReleaseSurface(surface);
}
}  // namespace
