// The scale menu of the multi-effect's editor: a right-click on the panel's
// background opens it, a pick goes through the editor's scale request, and
// Escape or a press elsewhere closes it without touching the plug-in.
#include <gtest/gtest.h>

#include <vector>

#include "EditorTestKit.h"
#include "framework/editor/IScaleMenu.h"

using namespace quorvex_editor_test;

namespace {

// A spot of bare panel between the sections.
constexpr int kBareX = 470, kBareY = 300;

void Click(vexil::IGraphics& g, int x, int y, bool right) {
    vexil::IMouseKeys keys;
    keys.left = !right;
    keys.right = right;
    g.HandlePointerDown(x, y, keys);
    g.HandlePointerUp(x, y);
}

int ItemY(const vexil::IScaleMenu& menu, int item) {
    return menu.Box().top + vexil::IScaleMenu::kPad + item * vexil::IScaleMenu::kItemHeight +
           vexil::IScaleMenu::kItemHeight / 2;
}

}  // namespace

TEST(QuorvexEditorScaleMenu, PickGoesThroughTheRequestAndOtherwiseNothingChanges) {
    EditorPlug plug;
    vexil::IGraphics& g = plug.G();
    std::vector<double> asked;
    g.SetScaleRequest([&](double s, vexil::IGraphics::ScaleSource) {
        asked.push_back(s);
        return g.SetScale(s);
    });
    ASSERT_LT(g.WidgetByIndex(g.WidgetAt(kBareX, kBareY))->ParamIdx(), 0);

    // Escape closes it; so does a press outside it, which reaches nothing.
    Click(g, kBareX, kBareY, true);
    ASSERT_NE(g.ScaleMenu(), nullptr);
    EXPECT_TRUE(g.HandleEscape());
    EXPECT_EQ(g.ScaleMenu(), nullptr);
    EXPECT_FALSE(g.HandleEscape());
    Click(g, kBareX, kBareY, true);
    ASSERT_NE(g.ScaleMenu(), nullptr);
    vexil::IWidget* knob = plug.W(56);
    const double cutoff = plug.Param(knob->ParamIdx())->Normalized();
    Click(g, knob->Box().left + 5, knob->Box().top + 5, false);
    EXPECT_EQ(g.ScaleMenu(), nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(plug.Param(knob->ParamIdx())->Normalized(), cutoff);

    // Each item asks for its scale; the menu is drawn over the panel and
    // the press and release of the pick reach no widget.
    for (int item : {3, 1, 5, 0}) {
        Click(g, kBareX, kBareY, true);
        ASSERT_NE(g.ScaleMenu(), nullptr);
        const vexil::IScaleMenu& menu = *g.ScaleMenu();
        Click(g, menu.Box().left + 10, ItemY(menu, item), false);
        EXPECT_EQ(g.ScaleMenu(), nullptr);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), vexil::IScaleMenu::kPercents[item] / 100.0);
        EXPECT_EQ(g.Scale(), vexil::IScaleMenu::kPercents[item] / 100.0);
    }
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(HostCalls().empty());

    // A right-click on a knob is the knob's (its value entry), not the menu.
    Click(g, knob->Box().left + 5, knob->Box().top + 5, true);
    EXPECT_EQ(g.ScaleMenu(), nullptr);
}

TEST(QuorvexEditorScaleMenu, StaysInsideTheEditorAndIsDrawnOverThePanel) {
    EditorPlug plug;
    vexil::IGraphics& g = plug.G();
    Click(g, quorvex::editor::kEditorWidth - 2, quorvex::editor::kEditorHeight - 2, true);
    ASSERT_NE(g.ScaleMenu(), nullptr);
    const vexil::IBox box = g.ScaleMenu()->Box();
    EXPECT_LE(box.right, quorvex::editor::kEditorWidth);
    EXPECT_LE(box.bottom, quorvex::editor::kEditorHeight);
    EXPECT_EQ(box.H(), vexil::IScaleMenu::kItems * vexil::IScaleMenu::kItemHeight +
                           2 * vexil::IScaleMenu::kPad);
    // Drawn by the next redraw, and gone from the picture once closed.
    vexil::IBox dirty;
    ASSERT_TRUE(g.CollectDirtyArea(dirty));
    g.RenderArea(dirty);
    const int w = g.DeviceWidth();
    const auto* bits = static_cast<const std::uint32_t*>(g.SurfaceBits());
    const std::uint32_t rim = bits[box.top * w + box.left + box.W() / 2];
    EXPECT_EQ(rim, 0xFF5C5E64u);
    g.HandleEscape();
    dirty = {};
    ASSERT_TRUE(g.CollectDirtyArea(dirty));
    g.RenderArea(dirty);
    EXPECT_NE(bits[box.top * w + box.left + box.W() / 2], rim);
}

// An editor made at 2x decodes only the 2x images; taken back to 1x it
// draws exactly what an editor made at 1x draws, and at 2x again exactly
// its first 2x picture.
TEST(QuorvexEditorScale, MadeAtAScaleAndTakenToAnotherDrawsAsIfMadeThere) {
    auto picture = [](vexil::IGraphics& g) {
        g.SyncFromPlug();
        g.MarkAllChanged();
        g.RenderArea({0, 0, g.Width(), g.Height()});
        const auto* bits = static_cast<const std::uint32_t*>(g.SurfaceBits());
        return std::vector<std::uint32_t>(bits, bits + g.DeviceWidth() * g.DeviceHeight());
    };
    EditorPlug one;
    const std::vector<std::uint32_t> at1 = picture(one.G());
    EditorPlug two;
    two.editor.Destroy();
    ASSERT_TRUE(two.editor.SetScale(2.0));
    two.editor.Make();
    const std::vector<std::uint32_t> at2 = picture(two.G());
    ASSERT_EQ(at2.size(), 4 * at1.size());
    ASSERT_TRUE(two.G().SetScale(1.0));
    EXPECT_TRUE(picture(two.G()) == at1);
    ASSERT_TRUE(two.G().SetScale(2.0));
    EXPECT_TRUE(picture(two.G()) == at2);
}
