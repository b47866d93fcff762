// The embedded editor of each .clap in a real X11 parent window (a private
// Xvfb when no display is set): opened and closed ten times, a second
// set_parent, destroy without hide.
#include <gtest/gtest.h>

#include <memory>

#include "tests/clap/ClapTestHost.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>

#include "host/EditorHostXvfb.h"
#endif

using namespace clap_test;

TEST(ClapEditor, OpenedAndClosedInAParentWindow) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows editor is checked through the VST 2 editor tests";
#else
    std::unique_ptr<vhost::PrivateXvfb> xvfb;
    if (!vhost::DisplayConfigured()) xvfb = std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        Instance instance(library);
        const clap_plugin_t* p = instance.Plugin();
        ASSERT_NE(p, nullptr);
        const auto* gui = instance.Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
        EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE(floating);
        EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_FALSE(gui->set_size(p, w + 1, h));
            EXPECT_TRUE(gui->set_size(p, w, h));
            const Window parent =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, w, h, 0, 0, 0);
            XMapWindow(display, parent);
            XSync(display, False);
            clap_window_t window{};
            window.api = CLAP_WINDOW_API_X11;
            window.x11 = parent;
            ASSERT_TRUE(gui->set_parent(p, &window));
            EXPECT_TRUE(gui->show(p));
            if (round % 2) {
                EXPECT_TRUE(gui->set_parent(p, &window));  // again
                EXPECT_TRUE(gui->hide(p));
            }
            gui->destroy(p);
            XDestroyWindow(display, parent);
            XSync(display, False);
        }
        // A create left open is closed with the instance.
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    }
    XCloseDisplay(display);
#endif
}
