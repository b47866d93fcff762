// Images built into the binary by quorvex_add_resources are found by id.
#include <gtest/gtest.h>

#include <memory>

#include "FakePlug.h"
#include "framework/editor/Drel.h"
#include "framework/editor/IFrameWidget.h"
#include "framework/editor/IGraphicsOffscreen.h"

namespace {
TEST(Resources, PngResourcesDecodeById) {
    // Resource 101 decodes to a 3 by 2 surface checked pixel by pixel as packed 32-bit values; an
    // unknown id gives null.
    std::unique_ptr<vexil::DrelSurface> rgba(vexil::DrelLoadPngResource(nullptr, 101, nullptr));
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->Width(), 3);
    ASSERT_EQ(rgba->Height(), 2);
    EXPECT_EQ(rgba->Row(0)[0], 0xFF0A141Eu);
    EXPECT_EQ(rgba->Row(0)[1], 0x8028323Cu);
    EXPECT_EQ(rgba->Row(1)[2], 0x0C090A0Bu);
    EXPECT_EQ(vexil::DrelLoadPngResource(nullptr, 999, nullptr), nullptr);
}

TEST(Resources, EditorsLoadStripsFromTheModule) {
    FakePlug plug;
    auto* g = new vexil::IGraphicsOffscreen(&plug, 4, 4, 18);
    // Two frames stacked in a strip 4 rows high, so each frame is 2 rows.
    const vexil::IImageStrip strip = g->LoadStrip(102, "strip", 2);  // red frame over blue frame
    ASSERT_NE(strip.surface, nullptr);
    EXPECT_EQ(strip.height, 4);
    // Bound to no parameter, so the test sets its value directly.
    auto* frame = new vexil::IFrameWidget(&plug, 0, 0, -1, strip, vexil::BlendReplace);
    g->AddWidget(frame);
    plug.AttachEditor(g);
    // Value 1.0 shows the last frame, the blue one, and 0.0 below shows the first, red one.
    frame->SetValue(1.0);
    g->RenderAll();
    EXPECT_EQ(g->ReadPixel(1, 1), (vexil::IArgb{255, 0, 0, 255}));
    frame->SetValue(0.0);
    g->RenderAll();
    EXPECT_EQ(g->ReadPixel(1, 1), (vexil::IArgb{255, 255, 0, 0}));
}
}  // namespace
