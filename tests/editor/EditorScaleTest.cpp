// Where the editor's scale comes from: the per-user settings file, the
// desktop's setting, the sizes a resizable editor takes, and the slot that
// weighs the user's remembered choice, the host's word and the desktop's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "framework/core/EditorScale.h"
#include "framework/editor/DesktopScale.h"
#include "framework/editor/EditorSizing.h"
#include "framework/editor/EditorSlot.h"
#include "framework/platform/UserSettings.h"
#include "tests/editor/FakePlug.h"
#include "tests/editor/TestGraphics.h"
#include "tests/support/ScratchSettings.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>
// After Xlib.h, which it needs.
#include <X11/Xatom.h>

#include "host/EditorHostXvfb.h"
#endif

namespace fs = std::filesystem;

namespace {

using SettingsFolder = ScratchSettings;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(UserSettings, MissingDamagedAndValidFiles) {
    SettingsFolder folder;
    const std::string file = folder.File().string();
    EXPECT_EQ(file, vexil::UserSettingsPath());
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), std::nullopt);  // missing

    struct Case {
        const char* text;
        std::optional<double> found;
    };
    const Case cases[] = {
        {"a.b 1.5\n", 1.5},
        {"a.b 1.5\r\nc.d 2\n", 1.5},
        {"# a comment\nc.d 2\na.b 2.5", 2.5},  // no final newline
        {"a.b 1.5\na.b 2\n", 2.0},             // the last one counts
        {"a.b\n", std::nullopt},
        {"a.b \n", std::nullopt},
        {"a.b 1.5x\n", std::nullopt},
        {"a.b nan\n", std::nullopt},
        {"a.b inf\n", std::nullopt},
        {"a.bc 1.5\n", std::nullopt},
        {"a.b 1,5\n", std::nullopt},
        {"\xff\xfe\x00garbage", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write(c.text);
        EXPECT_EQ(vexil::ReadUserSetting("a.b"), c.found);
    }
    // A file far larger than any settings file is not read at all.
    folder.Write("a.b 2\n" + std::string(100 * 1024, '#'));
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), std::nullopt);
    // A folder where the file should be.
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), std::nullopt);
    EXPECT_FALSE(vexil::WriteUserSetting("a.b", 2.0));
}

TEST(UserSettings, WritesKeepOtherLinesAndDropDamagedOnes) {
    SettingsFolder folder;
    fs::remove_all(folder.File().parent_path());  // the folder is made too
    ASSERT_TRUE(vexil::WriteUserSetting("a.b", 1.5));
    ASSERT_TRUE(vexil::WriteUserSetting("c.d", 2.0));
    ASSERT_TRUE(vexil::WriteUserSetting("a.b", 1.25));
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), 1.25);
    EXPECT_EQ(vexil::ReadUserSetting("c.d"), 2.0);

    folder.Write("junk line\nc.d 3\n\xff\xff\n");
    ASSERT_TRUE(vexil::WriteUserSetting("a.b", 1.75));
    EXPECT_EQ(vexil::ReadUserSetting("c.d"), 3.0);
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), 1.75);
    const std::string text = ReadAll(folder.File().string());
    EXPECT_EQ(text.find("junk"), std::string::npos);
    // Nothing is left beside the file.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.File().parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // Keys that would break the format, and numbers that are none.
    EXPECT_FALSE(vexil::WriteUserSetting("a b", 1.0));
    EXPECT_FALSE(vexil::WriteUserSetting("", 1.0));
    EXPECT_FALSE(vexil::WriteUserSetting("a#b", 1.0));
    EXPECT_FALSE(vexil::WriteUserSetting("a.b", std::nan("")));
    EXPECT_EQ(vexil::ReadUserSetting("a.b"), 1.75);
}

TEST(DesktopScale, ResourcesGdkScaleAndDpi) {
    struct Case {
        const char* resources;
        double scale;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
        {"Xft.dpi: 120", 1.25},
        {"Xft.dpi:\t96\n", 1.0},
        {"Xft.dpi:\t72\n", 1.0},   // smaller desktops: 1x
        {"Xft.dpi:\t480\n", 3.0},  // larger ones: 3x
        {"Xft.dpi:\tlarge\n", 0.0},
        {"Xft.dpi:\t192x\n", 0.0},
        {"Xft.dpi:\t-192\n", 0.0},
        {"Xft.dpi:\tnan\n", 0.0},
        {"*.dpi:\t192\n", 0.0},
        {"Xcursor.size:\t48\n", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources ? c.resources : "(null)");
        EXPECT_DOUBLE_EQ(vexil::DesktopScaleFromResources(c.resources), c.scale);
    }
    EXPECT_EQ(vexil::DesktopScaleFromGdk("2"), 2.0);
    EXPECT_EQ(vexil::DesktopScaleFromGdk("9"), 3.0);
    EXPECT_EQ(vexil::DesktopScaleFromGdk("0"), 0.0);
    EXPECT_EQ(vexil::DesktopScaleFromGdk("1.5"), 0.0);
    EXPECT_EQ(vexil::DesktopScaleFromGdk(""), 0.0);
    EXPECT_EQ(vexil::DesktopScaleFromGdk(nullptr), 0.0);
    EXPECT_EQ(vexil::DesktopScaleFromDpi(std::numeric_limits<double>::infinity()), 0.0);
}

#if !defined(_WIN32)
// The desktop of a private X server whose Xft.dpi is set as xrdb sets it.
TEST(DesktopScale, ReadFromTheDisplaysResources) {
    unsetenv("GDK_SCALE");
    vhost::PrivateXvfb xvfb(640, 480);
    EXPECT_EQ(vexil::LookupDesktopScale(), 1.0);  // nothing set
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.c_str()),
                    int(resources.size()));
    XSync(display, False);
    EXPECT_EQ(vexil::LookupDesktopScale(), 2.0);
    setenv("GDK_SCALE", "3", 1);  // GDK_SCALE before the resource
    EXPECT_EQ(vexil::LookupDesktopScale(), 3.0);
    unsetenv("GDK_SCALE");
    XCloseDisplay(display);
}
#endif

TEST(EditorSizing, SnapsToTheAspectRatioAtWholePixels) {
    struct Case {
        int w, h;          // asked
        int snapW, snapH;  // given
    };
    const Case cases[] = {
        {790, 350, 790, 350},     {1185, 525, 1185, 525},
        {1580, 700, 1580, 700},   {1600, 700, 1581, 700},  // the widest that fits
        {1580, 900, 1580, 700},   {100, 100, 790, 350},    // never below 1x
        {5000, 5000, 2370, 1050},                          // never above 3x
        {1000, 1000, 1000, 443},  {0, 0, 790, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        int w = c.w, h = c.h;
        ASSERT_TRUE(vexil::SnapEditorSize(790, 350, w, h));
        EXPECT_EQ(w, c.snapW);
        EXPECT_EQ(h, c.snapH);
        // Every size Snap gives is one the editor takes exactly.
        double scale = 0.0;
        ASSERT_TRUE(vexil::EditorScaleFor(790, 350, w, h, scale));
        EXPECT_EQ(vexil::DevicePixels(790, scale), w);
        EXPECT_EQ(vexil::DevicePixels(350, scale), h);
    }
    // Snap gives each size again, for every width of the narrow editor.
    for (int w0 = 274; w0 <= 3 * 274; ++w0) {
        for (int h0 : {350, 500, 700, 10000}) {
            int w = w0, h = h0;
            ASSERT_TRUE(vexil::SnapEditorSize(274, 350, w, h));
            int w2 = w, h2 = h;
            ASSERT_TRUE(vexil::SnapEditorSize(274, 350, w2, h2));
            ASSERT_EQ(w2, w) << w0 << " x " << h0;
            ASSERT_EQ(h2, h) << w0 << " x " << h0;
            double scale = 0.0;
            ASSERT_TRUE(vexil::EditorScaleFor(274, 350, w, h, scale)) << w << " x " << h;
            EXPECT_EQ(vexil::DevicePixels(274, scale), w);
            EXPECT_EQ(vexil::DevicePixels(350, scale), h);
        }
    }
    double scale = 0.0;
    EXPECT_FALSE(vexil::EditorScaleFor(790, 350, 1580, 600, scale));   // another ratio
    EXPECT_FALSE(vexil::EditorScaleFor(790, 350, 700, 310, scale));    // below 1x
    EXPECT_FALSE(vexil::EditorScaleFor(790, 350, 3160, 1400, scale));  // above 3x
    EXPECT_FALSE(vexil::EditorScaleFor(0, 350, 790, 350, scale));
    EXPECT_EQ(scale, 0.0);
}

namespace {

// A product whose editor is an offscreen one of 790 x 350 units.
struct ScalePlug : FakePlug {
    ScalePlug() {
        vexil::EditorFactory factory;
        factory.width = 790;
        factory.height = 350;
        factory.make = [](vexil::VexilBase& plug, double) -> vexil::IGraphics* {
            return new TestGraphics(&plug, 790, 350, 30);
        };
        SetEditorFactory(factory);
    }
};

}  // namespace

TEST(EditorSlotScale, TheUsersChoiceThenTheHostThenTheDesktop) {
    SettingsFolder folder;
#if !defined(_WIN32)
    unsetenv("GDK_SCALE");
    unsetenv("DISPLAY");  // no desktop: 1x
#endif
    ScalePlug plug;
    {
        vexil::EditorSlot slot(plug);
        EXPECT_EQ(slot.Scale(), 1.0);
        EXPECT_EQ(slot.Width(), 790);
        EXPECT_EQ(slot.Height(), 350);
        // Refused host scales change nothing.
        for (double bad :
             {0.0, -1.0, 0.5, 3.01, std::nan(""), std::numeric_limits<double>::infinity()}) {
            EXPECT_FALSE(slot.SetHostScale(bad)) << bad;
            EXPECT_FALSE(slot.SetScale(bad)) << bad;
        }
        EXPECT_EQ(slot.Width(), 790);
        ASSERT_TRUE(slot.SetHostScale(1.5));
        EXPECT_EQ(slot.Width(), 1185);
        EXPECT_EQ(slot.Height(), 525);
        vexil::IGraphics* editor = slot.Make();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Scale(), 1.5);

        // The user's choice: refused by a slot without a way to resize, and
        // by a host that says no; then taken and remembered.
        EXPECT_FALSE(editor->RequestScale(2.0));
        int asked = 0;
        bool agree = false;
        slot.SetResizeHost([&](int w, int h) {
            ++asked;
            EXPECT_EQ(w, 1580);
            EXPECT_EQ(h, 700);
            return agree;
        });
        EXPECT_FALSE(editor->RequestScale(2.0));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(editor->Scale(), 1.5);
        EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id), std::nullopt);
        EXPECT_FALSE(editor->RequestScale(3.5));
        EXPECT_EQ(asked, 1);
        agree = true;
        EXPECT_TRUE(editor->RequestScale(2.0));
        EXPECT_EQ(editor->Scale(), 2.0);
        EXPECT_EQ(slot.Width(), 1580);
        EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id), 2.0);
        // Now the host's word is accepted but overruled.
        EXPECT_TRUE(slot.SetHostScale(1.0));
        EXPECT_EQ(slot.Scale(), 2.0);
    }
    {
        // A new editor opens at the remembered choice, whatever the host says.
        vexil::EditorSlot slot(plug);
        EXPECT_TRUE(slot.SetHostScale(1.5));
        EXPECT_EQ(slot.Width(), 1580);
        // A damaged file: the host's word again.
        folder.Write("\x01\x02 not a settings file");
        slot.Destroy();
        vexil::EditorSlot other(plug);
        EXPECT_TRUE(other.SetHostScale(1.5));
        EXPECT_EQ(other.Width(), 1185);
        ASSERT_NE(other.Make(), nullptr);
        EXPECT_EQ(other.Get()->Scale(), 1.5);
    }
}

// A line for every product stands in for a product without a line of its
// own; the product's own line, and the host's word where neither is valid.
TEST(EditorSlotScale, ALineForEveryProductStandsInForTheProductsOwn) {
    SettingsFolder folder;
    ScalePlug plug;
    const std::string own = plug.Info().id;
    struct Case {
        std::string text;
        double scale;
    };
    const Case cases[] = {
        {"* 2\n", 2.0},
        {own + " 1.5\n* 2\n", 1.5},
        {"* 2\n" + own + " 1.25\n", 1.25},
        {own + " 7\n* 2\n", 2.0},  // the product's own is out of range
        {"* 0.5\n", 3.0},          // so is the line for every product
        {"other.product 2\n", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write(c.text);
        vexil::EditorSlot slot(plug);
        EXPECT_TRUE(slot.SetHostScale(3.0));
        EXPECT_EQ(slot.Scale(), c.scale);
    }
}

TEST(EditorSlotScale, AChoiceOnTheEditorsThreadWaitsForTheHostsThread) {
    SettingsFolder folder;
    ScalePlug plug;
    vexil::EditorSlot slot(plug);
    ASSERT_TRUE(slot.SetHostScale(1.0));
    int asked = 0;
    int wakes = 0;
    slot.SetResizeHost(
        [&](int, int) {
            ++asked;
            return true;
        },
        [&] { ++wakes; });
    vexil::IGraphics* editor = slot.Make();
    ASSERT_NE(editor, nullptr);
    bool result = false;
    std::thread([&] { result = editor->RequestScale(1.5); }).join();
    EXPECT_TRUE(result);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(editor->Scale(), 1.0);
    slot.Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor->Scale(), 1.5);
    slot.Pump();  // once only
    EXPECT_EQ(asked, 1);
}

// What waits for the host's thread keeps where it came from: the user's
// choice is remembered, a screen's density is not.
TEST(EditorSlotScale, WhatWaitsForTheHostsThreadKeepsItsSource) {
    const struct {
        vexil::IGraphics::ScaleSource source;
        bool remembered;
    } cases[] = {{vexil::IGraphics::ScaleSource::User, true},
                 {vexil::IGraphics::ScaleSource::Screen, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered ? "user" : "screen");
        SettingsFolder folder;
        ScalePlug plug;
        vexil::EditorSlot slot(plug);
        slot.SetResizeHost([](int, int) { return true; });
        vexil::IGraphics* editor = slot.Make();
        ASSERT_NE(editor, nullptr);
        const double before = editor->Scale();
        const double asked = before == 2.0 ? 1.5 : 2.0;
        bool result = false;
        std::thread([&] { result = editor->RequestScale(asked, c.source); }).join();
        EXPECT_TRUE(result);
        EXPECT_EQ(editor->Scale(), before);
        slot.Pump();
        EXPECT_EQ(editor->Scale(), asked);
        EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id),
                  c.remembered ? std::optional<double>(asked) : std::nullopt);
    }
}

TEST(EditorSlotScale, AScreensDensityIsTakenOnlyWhileNothingOverrulesIt) {
    SettingsFolder folder;
    ScalePlug plug;
    vexil::EditorSlot slot(plug);
    int asked = 0;
    slot.SetResizeHost([&](int, int) {
        ++asked;
        return true;
    });
    vexil::IGraphics* editor = slot.Make();
    ASSERT_NE(editor, nullptr);
    constexpr auto kScreen = vexil::IGraphics::ScaleSource::Screen;
    // Nothing but the desktop had a word: the new screen's density is taken,
    // and not remembered as the user's choice.
    EXPECT_TRUE(editor->RequestScale(2.0, kScreen));
    EXPECT_EQ(editor->Scale(), 2.0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id), std::nullopt);
    // The host's word overrules the screen's.
    ASSERT_TRUE(slot.SetHostScale(1.5));
    EXPECT_FALSE(editor->RequestScale(2.0, kScreen));
    EXPECT_EQ(editor->Scale(), 1.5);
    // So does the user's remembered choice.
    EXPECT_TRUE(editor->RequestScale(1.25));
    EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id), 1.25);
    EXPECT_FALSE(editor->RequestScale(3.0, kScreen));
    EXPECT_EQ(editor->Scale(), 1.25);
    EXPECT_EQ(vexil::ReadUserSetting(plug.Info().id), 1.25);
    EXPECT_EQ(asked, 2);
}
