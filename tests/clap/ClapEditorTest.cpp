// The embedded editor of each .clap in a real X11 parent window (a private
// Xvfb when no display is set): opened and closed ten times, a second
// set_parent, destroy without hide; the scale and sizes it negotiates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/clap/ClapTestHost.h"
#include "tests/support/ScratchSettings.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>

#include "host/EditorHostXvfb.h"
#endif

using namespace clap_test;

TEST(ClapEditor, OpenedAndClosedInAParentWindow) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows editor is checked through the VST 2 editor tests";
#else
    // A private Xvfb is started only when no display is configured. The unique_ptr keeps it alive
    // until the test ends.
    std::unique_ptr<vhost::PrivateXvfb> xvfb;
    if (!vhost::DisplayConfigured()) xvfb = std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ForEachInstance([&](const Product&, Instance& instance) {
        const vexil::clap::clap_plugin_t* p = instance.Plugin();
        const vexil::clap::clap_plugin_gui_t* gui = instance.Gui();
        ASSERT_NE(gui, nullptr);
        const char* api = nullptr;
        bool floating = true;
        // floating starts as true, so a false value afterwards shows the call actually wrote it.
        ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
        EXPECT_STREQ(api, vexil::clap::CLAP_WINDOW_API_X11);
        EXPECT_FALSE(floating);
        // The editor is embedded only; a floating X11 window is refused.
        EXPECT_FALSE(gui->is_api_supported(p, vexil::clap::CLAP_WINDOW_API_X11, true));
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(gui->create(p, vexil::clap::CLAP_WINDOW_API_X11, false));
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            // A height 5 pixels off the editor's own size is refused, while the exact size on the
            // next line is accepted.
            EXPECT_FALSE(gui->set_size(p, w, h + 5));
            EXPECT_TRUE(gui->set_size(p, w, h));
            // The parent window is created at the editor's exact size.
            const Window parent =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, w, h, 0, 0, 0);
            XMapWindow(display, parent);
            // XSync makes sure the parent exists on the server before set_parent hands it to the
            // editor.
            XSync(display, False);
            vexil::clap::clap_window_t window{};
            window.api = vexil::clap::CLAP_WINDOW_API_X11;
            window.x11 = parent;
            ASSERT_TRUE(gui->set_parent(p, &window));
            EXPECT_TRUE(gui->show(p));
            // Odd rounds call set_parent a second time and then hide. Even rounds destroy a shown
            // editor without hiding it first.
            if (round % 2) {
                EXPECT_TRUE(gui->set_parent(p, &window));  // again
                EXPECT_TRUE(gui->hide(p));
            }
            // The editor is destroyed before its parent window, so the parent still exists during
            // destroy.
            gui->destroy(p);
            XDestroyWindow(display, parent);
            XSync(display, False);
        }
        // A create left open is closed with the instance.
        ASSERT_TRUE(gui->create(p, vexil::clap::CLAP_WINDOW_API_X11, false));
    });
    // The display is closed after all instances are done. Any private Xvfb stops when the
    // unique_ptr goes out of scope.
    XCloseDisplay(display);
#endif
}

// The host's scale, the sizes a resizable editor takes, and what is refused.
// Sizes only: they hold before the window opens and need no display.
TEST(ClapEditor, ScaleAndSizeNegotiated) {
    ScratchSettings settings;
#if defined(_WIN32)
    const char* api = vexil::clap::CLAP_WINDOW_API_WIN32;
#else
    const char* api = vexil::clap::CLAP_WINDOW_API_X11;
#endif
    ForEachInstance([&](const Product&, Instance& instance) {
        const vexil::clap::clap_plugin_t* p = instance.Plugin();
        const vexil::clap::clap_plugin_gui_t* gui = instance.Gui();
        ASSERT_NE(gui, nullptr);
        // The host may say its scale before create.
        ASSERT_TRUE(gui->set_scale(p, 2.0));
        ASSERT_TRUE(gui->create(p, api, false));
        std::uint32_t w = 0, h = 0;
        // Returning to scale 1 makes get_size report the base size that every later check
        // multiplies.
        ASSERT_TRUE(gui->set_scale(p, 1.0));
        ASSERT_TRUE(gui->get_size(p, &w, &h));
        const std::uint32_t baseW = w, baseH = h;
        EXPECT_EQ(baseH, 350u);
        // 274 is kSingleEditorWidth; every product's editor is 350 high.
        EXPECT_TRUE(baseW == 790u || baseW == 274u);
        for (double scale : {1.5, 2.0, 1.0, 3.0, 1.25}) {
            ASSERT_TRUE(gui->set_scale(p, scale)) << scale;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            // Sizes are rounded, not truncated: at 1.25, 274 × 1.25 = 342.5 becomes 343 and 350 ×
            // 1.25 = 437.5 becomes 438.
            EXPECT_EQ(w, std::uint32_t(std::lround(baseW * scale))) << scale;
            EXPECT_EQ(h, std::uint32_t(std::lround(baseH * scale))) << scale;
        }
        ASSERT_TRUE(gui->set_scale(p, 1.5));
        // Refused values include scales below 1 or above 3, NaN and infinity. Each refusal leaves
        // the size at 1.5×, for example 274 × 1.5 = 411.
        for (double bad : {0.0, -1.0, -2.0, 0.5, 0.999, 3.001, 4.0, std::nan(""),
                           std::numeric_limits<double>::infinity()}) {
            EXPECT_FALSE(gui->set_scale(p, bad)) << bad;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_EQ(w, std::uint32_t(std::lround(baseW * 1.5))) << bad;
        }

        // Resizing keeps the aspect ratio between 1x and 3x.
        EXPECT_TRUE(gui->can_resize(p));
        vexil::clap::clap_gui_resize_hints_t hints{};
        ASSERT_TRUE(gui->get_resize_hints(p, &hints));
        EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);
        EXPECT_TRUE(hints.preserve_aspect_ratio);
        EXPECT_EQ(hints.aspect_ratio_width, baseW);
        EXPECT_EQ(hints.aspect_ratio_height, baseH);
        struct Ask {
            std::uint32_t w, h;
        };
        // The requests cover: a width off the aspect ratio, sizes beyond 3×, sizes below 1×, the
        // largest uint32 (which must not overflow), and a tall request at 1.5× width.
        for (Ask ask : {Ask{2 * baseW + 37, 2 * baseH}, Ask{5000, 5000}, Ask{10, 10},
                        Ask{0xffffffffu, 0xffffffffu}, Ask{baseW * 3 / 2, 9999}}) {
            std::uint32_t aw = ask.w, ah = ask.h;
            ASSERT_TRUE(gui->adjust_size(p, &aw, &ah));
            // The adjusted width never grows beyond the request unless the request was below base.
            // It always stays between 1× and 3× and keeps the ratio within 0.01.
            EXPECT_LE(aw, std::max(ask.w, baseW));
            EXPECT_GE(aw, baseW);
            EXPECT_LE(aw, 3 * baseW);
            EXPECT_NEAR(double(aw) / ah, double(baseW) / baseH, 0.01);
            // Every adjusted size must then be accepted exactly as given.
            ASSERT_TRUE(gui->set_size(p, aw, ah)) << aw << " x " << ah;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_EQ(w, aw);
            EXPECT_EQ(h, ah);
        }
        // The size starts at 2× so each refusal below can be checked to leave it unchanged.
        ASSERT_TRUE(gui->set_size(p, 2 * baseW, 2 * baseH));
        // Refused sizes: a ratio 9 pixels off, one pixel under 1×, zero, 4×, and the uint32
        // maximum.
        for (Ask bad : {Ask{2 * baseW, 2 * baseH + 9}, Ask{baseW - 1, baseH}, Ask{0, 0},
                        Ask{4 * baseW, 4 * baseH}, Ask{0xffffffffu, 0xffffffffu}}) {
            EXPECT_FALSE(gui->set_size(p, bad.w, bad.h)) << bad.w << " x " << bad.h;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_EQ(w, 2 * baseW);
        }
        gui->destroy(p);
    });
}
