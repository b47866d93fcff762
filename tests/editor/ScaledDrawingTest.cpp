// The editor drawn at a device scale: surfaces in device pixels, images at
// the scale made once, lines drawn at device resolution rather than blown
// up, and positions in units mapping to device pixels and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakePlug.h"
#include "TestGraphics.h"

namespace {

struct Scaled : testing::Test {
    FakePlug plug;
    TestGraphics* g = new TestGraphics(&plug, 40, 30, 18);
    void SetUp() override { plug.AttachEditor(g); }
    int SurfaceW() { return g->DrawingSurface()->Width(); }
    int SurfaceH() { return g->DrawingSurface()->Height(); }
    // White line on black, anti-aliased, over the whole surface.
    void Line(float x1, float y1, float x2, float y2) {
        g->FillBox({255, 0, 0, 0}, {0, 0, 40, 30});
        g->StrokeLine({255, 255, 255, 255}, x1, y1, x2, y2, nullptr, true);
    }
    // Across the line at device column (or row) i: the pixels partly lit
    // (its soft edge) and the light summed, in whole pixels.
    void Across(bool rows, int i, int& soft, double& light) {
        soft = 0;
        light = 0.0;
        const auto* bits = static_cast<const std::uint32_t*>(g->SurfaceBits());
        for (int j = 0; j < (rows ? SurfaceW() : SurfaceH()); ++j) {
            const int v = int(bits[rows ? i * SurfaceW() + j : j * SurfaceW() + i] & 0xFF);
            // Full weight through the source alpha lands on 254, not 255.
            if (v > 0 && v < 254) ++soft;
            light += v / 255.0;
        }
    }
};

TEST_F(Scaled, RefusedScalesChangeNothing) {
    ASSERT_TRUE(g->SetScale(1.5));
    for (double bad : {0.0, -1.0, 0.5, 0.999, 3.001, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(g->SetScale(bad)) << bad;
        EXPECT_FALSE(g->RequestScale(bad)) << bad;
        EXPECT_EQ(g->Scale(), 1.5);
        EXPECT_EQ(g->DrawScale(), 1.5);
        EXPECT_EQ(SurfaceW(), 60);
        EXPECT_EQ(SurfaceH(), 45);
    }
}

TEST_F(Scaled, SurfaceTakesTheDeviceSizeAndUnitsMapBothWays) {
    for (double s : {1.0, 1.25, 1.5, 2.0, 3.0, 1.0}) {
        ASSERT_TRUE(g->SetScale(s));
        EXPECT_EQ(SurfaceW(), std::lround(40 * s));
        EXPECT_EQ(SurfaceH(), std::lround(30 * s));
        // The device pixel a unit starts at is inside that unit, and every
        // device pixel belongs to the unit whose span holds it.
        for (int u = 0; u < 40; ++u) {
            EXPECT_EQ(g->UnitCoord(g->DeviceCoord(u)), u) << s;
            EXPECT_EQ(g->UnitCoord(g->DeviceCoord(u + 1) - 1), u) << s;
        }
        // Covers reach outward: a redraw of a box repaints all its pixels.
        const vexil::IBox box = {3, 4, 17, 21};
        const vexil::IBox device = g->DeviceBox(box), cover = g->DeviceCover(box);
        EXPECT_EQ(cover.Union(device), cover) << s;
        EXPECT_EQ(g->UnitCover(cover).Union(box), g->UnitCover(cover)) << s;
    }
}

TEST_F(Scaled, ImagesAreMadeOncePerScaleAtTheDeviceSize) {
    const vexil::IImageStrip strip = g->LoadStrip(12, "", 3);  // 10 x 12, three frames of 4
    ASSERT_EQ(strip.height, 12);
    EXPECT_EQ(g->DeviceStrip(strip).surface, strip.surface);
    for (double s : {1.25, 2.0, 3.0}) {
        ASSERT_TRUE(g->SetScale(s));
        const vexil::IImageStrip device = g->DeviceStrip(strip);
        EXPECT_EQ(device.width, std::lround(10 * s));
        EXPECT_EQ(device.height, 3 * std::lround(4 * s));
        EXPECT_EQ(device.frames, 3);
        // Drawing asks again; the same pixels come back.
        const int decodes = TestGraphics::decodes;
        g->DrawStripFrame(strip, {0, 0, 10, 4}, 2);
        EXPECT_EQ(g->DeviceStrip(strip).surface, device.surface);
        EXPECT_EQ(TestGraphics::decodes, decodes);
    }
}

TEST_F(Scaled, ALineIsAUnitWideWithEdgesNoSofterThanAt1x) {
    // A shallow line measured across its columns, a steep one across its
    // rows, away from the ends.
    struct Case {
        float x1, y1, x2, y2;
        bool rows;
        int from, to;  // units
    };
    for (const Case c : {Case{2, 5, 37, 19, false, 4, 35}, Case{5, 2, 15, 28, true, 4, 26}}) {
        Line(c.x1, c.y1, c.x2, c.y2);
        int soft1 = 0;
        for (int i = c.from; i < c.to; ++i) {
            int soft;
            double light;
            Across(c.rows, i, soft, light);
            soft1 = std::max(soft1, soft);
        }
        EXPECT_GT(soft1, 0);
        for (double s : {1.5, 2.0, 3.0}) {
            ASSERT_TRUE(g->SetScale(s));
            Line(c.x1, c.y1, c.x2, c.y2);
            for (int i = int(c.from * s); i < int(c.to * s); ++i) {
                int soft;
                double light;
                Across(c.rows, i, soft, light);
                EXPECT_LE(soft, soft1) << "scale " << s << " at " << i;
                // As much light across the line as a unit is wide.
                EXPECT_NEAR(light, s, 0.05 * s) << "scale " << s << " at " << i;
            }
        }
        ASSERT_TRUE(g->SetScale(1.0));
    }
}

TEST_F(Scaled, FillsAndTextLandOnTheDevicePixelsOfTheirUnits) {
    ASSERT_TRUE(g->SetScale(2.0));
    const vexil::IBlendSpec replace = {vexil::BlendReplace, 1.0f};
    g->FillBox({255, 0, 0, 0}, {0, 0, 40, 30}, &replace);
    g->FillBox({255, 255, 0, 0}, {3, 4, 5, 6}, &replace);
    const auto* bits = static_cast<const std::uint32_t*>(g->SurfaceBits());
    int red = 0;
    for (int i = 0; i < SurfaceW() * SurfaceH(); ++i) red += bits[i] == 0xFFFF0000u;
    EXPECT_EQ(red, 16);
    EXPECT_EQ(bits[8 * SurfaceW() + 6], 0xFFFF0000u);
    EXPECT_EQ(bits[11 * SurfaceW() + 9], 0xFFFF0000u);
    // An 'I' of the bitmap font at 2x: the dense glyph set, 10 x 14 pixels.
    g->FillBox({255, 0, 0, 0}, {0, 0, 40, 30}, &replace);
    vexil::IFontSpec font;
    font.colour = {255, 255, 255, 255};
    g->WriteText(font, "I", {2, 2, 30, 20});
    int top = SurfaceH(), bottom = -1;
    for (int y = 0; y < SurfaceH(); ++y)
        for (int x = 0; x < SurfaceW(); ++x)
            if (bits[y * SurfaceW() + x] != 0xFF000000u) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 4 + 14 - 1);
}

}  // namespace
