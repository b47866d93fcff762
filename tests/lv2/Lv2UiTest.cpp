// The editor as an LV2 UI, driven by a small UI host of the test's own in a
// real X11 parent window on a private Xvfb: the
// description hosts read, painting from idle alone, the user's drags
// reaching the host through touch and write, port events shown, ten
// open-and-close rounds, hosts that never call idle or offer none, and the
// host's scale at instantiation and later.
// gtest first: Xlib's macros would break its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <dirent.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "host/EditorHostXvfb.h"
#include "host/X11Pointer.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/support/ScratchSettings.h"

using namespace lv2_test;

namespace {

int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// One X connection and a server of the file's own: the test reads the
// editor's pixels back from the server, and another program's window on a
// shared display (tests run side by side) would cover them.
Display* TestDisplay() {
    static std::unique_ptr<vhost::PrivateXvfb> xvfb =
        std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// What the UI asked of the host, and on which thread.
struct Calls {
    struct Write {
        std::uint32_t port;
        float value;
    };
    std::vector<Write> writes;
    std::vector<std::pair<std::uint32_t, bool>> touches;
    std::vector<std::string> order;  // "touch+", "write", "touch-"
    int width = 0, height = 0;
    bool offThread = false;
    std::thread::id host = std::this_thread::get_id();
    void Note() { offThread |= std::this_thread::get_id() != host; }
};

// The UI of one plug-in instance, embedded in a parent window of ours.
class UiHost {
  public:
    UiHost(Instance& instance, const LilvPlugin* plugin, bool offerIdle) {
        display_ = TestDisplay();
        parent_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 800, 400, 0, 0, 0);
        XMapWindow(display_, parent_);
        XSync(display_, False);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        lilv_free(path);
        lilv_uis_free(uis);
        if (!library_) return;
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(
            dlsym(library_, "lv2ui_descriptor"));
        desc_ = entry ? entry(0) : nullptr;
        if (!desc_) return;
        resize_ = {&calls, [](LV2UI_Feature_Handle h, int w, int hgt) {
                       auto* c = static_cast<Calls*>(h);
                       c->Note();
                       c->width = w;
                       c->height = hgt;
                       return 0;
                   }};
        touch_ = {&calls, [](LV2UI_Feature_Handle h, std::uint32_t port, bool grabbed) {
                      auto* c = static_cast<Calls*>(h);
                      c->Note();
                      c->touches.push_back({port, grabbed});
                      c->order.push_back(grabbed ? "touch+" : "touch-");
                  }};
        features_ = {{LV2_UI__parent, reinterpret_cast<void*>(parent_)},
                     {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance.Lilv())},
                     {LV2_UI__resize, &resize_},
                     {LV2_UI__touch, &touch_},
                     {LV2_URID__map, World::Get().Urids().MapFeature()}};
        if (offerIdle) features_.push_back({LV2_UI__idleInterface, nullptr});
        for (const LV2_Feature& f : features_) featureList_.push_back(&f);
        featureList_.push_back(nullptr);
        uri_ = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    }
    ~UiHost() {
        Close();
        if (parent_) XDestroyWindow(display_, parent_);
        XSync(display_, False);
        if (library_) dlclose(library_);
    }

    bool Open() {
        if (!desc_) return false;
        handle_ = desc_->instantiate(desc_, uri_.c_str(), "", &Write, &calls, &widget_,
                                     featureList_.data());
        return handle_ != nullptr;
    }
    void Close() {
        if (handle_) desc_->cleanup(handle_);
        handle_ = nullptr;
    }
    const LV2UI_Descriptor* Descriptor() const { return desc_; }
    Window Widget() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget_)); }
    // The host's window goes before the UI is cleaned up.
    void DestroyParent() {
        XDestroyWindow(display_, parent_);
        XSync(display_, False);
        parent_ = 0;
    }

    // Calls idle for the given time, about 60 times a second.
    int IdleFor(int ms) {
        const auto* idle =
            static_cast<const LV2UI_Idle_Interface*>(desc_->extension_data(LV2_UI__idleInterface));
        int result = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            result = idle->idle(handle_);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        } while (result == 0 && std::chrono::steady_clock::now() < end);
        return result;
    }
    // Calls idle until the condition holds or the time is up (a loaded
    // machine may take a while to deliver the first expose).
    bool IdleUntil(const std::function<bool()>& done, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (IdleFor(16) != 0 || std::chrono::steady_clock::now() >= end) return done();
        }
        return true;
    }
    void PortEvent(std::uint32_t port, float value) {
        desc_->port_event(handle_, port, sizeof value, 0, &value);
    }
    // The editor window's pixels.
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> out;
        XImage* image = XGetImage(display_, Widget(), 0, 0, static_cast<unsigned>(calls.width),
                                  static_cast<unsigned>(calls.height), AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < calls.height; ++y)
            for (int x = 0; x < calls.width; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return out;
    }
    // A left-button drag inside the editor, as the server would deliver it.
    void Drag(int x, int y, int dy) {
        const auto settle = [&] {
            XSync(display_, False);
            IdleFor(40);
        };
        vhost::x11::SendButton(display_, Widget(), ButtonPress, x, y, Button1, 0, CurrentTime);
        settle();
        for (int step = 1; step <= 4; ++step) {
            vhost::x11::SendMotion(display_, Widget(), x, y + dy * step / 4, Button1Mask,
                                   CurrentTime);
            settle();
        }
        vhost::x11::SendButton(display_, Widget(), ButtonRelease, x, y + dy, Button1, Button1Mask,
                               CurrentTime);
        settle();
    }

    // The host's scale as the ui:scaleFactor option, from the next Open.
    void OfferScale(float scale) {
        scale_ = scale;
        UridMap& urids = World::Get().Urids();
        options_ = {{LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_UI__scaleFactor), sizeof(float),
                     urids.Map(LV2_ATOM__Float), &scale_},
                    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        features_.push_back({LV2_OPTIONS__options, options_.data()});
        featureList_.clear();
        for (const LV2_Feature& f : features_) featureList_.push_back(&f);
        featureList_.push_back(nullptr);
    }
    // A later scale through the UI's options interface.
    std::uint32_t SetScale(float scale) {
        const auto* options = static_cast<const LV2_Options_Interface*>(
            desc_->extension_data(LV2_OPTIONS__interface));
        if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
        UridMap& urids = World::Get().Urids();
        const LV2_Options_Option set[] = {{LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_UI__scaleFactor),
                                           sizeof(float), urids.Map(LV2_ATOM__Float), &scale},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        return options->set(handle_, set);
    }

    Calls calls;

  private:
    static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer) {
        auto* c = static_cast<Calls*>(controller);
        c->Note();
        if (format != 0 || size != sizeof(float)) return;
        float v;
        std::memcpy(&v, buffer, sizeof v);
        c->writes.push_back({port, v});
        c->order.push_back("write");
    }

    Display* display_ = nullptr;
    Window parent_ = 0;
    void* library_ = nullptr;
    const LV2UI_Descriptor* desc_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    std::string uri_;
    LV2UI_Resize resize_{};
    LV2UI_Touch touch_{};
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> featureList_;
    float scale_ = 1.0f;
    std::vector<LV2_Options_Option> options_;
};

int Distinct(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

}  // namespace

TEST(Lv2Ui, DescribedAsAnX11UiInThePluginBinary) {
    for (const std::string& uri : World::Get().PluginUris()) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        LilvNode* x11 = lilv_new_uri(World::Get().Lilv(), LV2_UI__X11UI);
        EXPECT_TRUE(lilv_ui_is_a(ui, x11));
        lilv_node_free(x11);
        EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)),
                     lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)));
        lilv_uis_free(uis);
    }
}

// Host-driven: no thread of the editor's own, painting and the host calls
// all from idle, ten rounds, and port events shown.
TEST(Lv2Ui, IdleDrivesTheEditorAndPortEventsReachIt) {
    ASSERT_NE(TestDisplay(), nullptr);
    for (const std::string& uri : World::Get().PluginUris()) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        Instance instance(plugin, 44100.0, 512);
        instance.ConnectAll(512);
        instance.Activate();
        UiHost host(instance, plugin, true);
        ASSERT_NE(host.Descriptor(), nullptr);
        const int threads = ThreadCount();
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(host.Open());
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_GT(host.calls.width, 100);
            EXPECT_GT(host.calls.height, 100);
            {
                UiHost second(instance, plugin, true);
                EXPECT_FALSE(second.Open()) << "one editor per instance";
            }
            EXPECT_EQ(host.IdleFor(round == 0 ? 300 : 60), 0);
            instance.Run(512);
            if (round == 0) {
                EXPECT_TRUE(host.IdleUntil([&] { return Distinct(host.Pixels()) > 16; }, 10000))
                    << "the editor painted";
                host.IdleFor(100);
                const auto before = host.Pixels();
                // The host moves every control to its maximum (automation, a
                // preset): the editor follows without the audio running.
                for (const ControlInfo& c : instance.Controls()) host.PortEvent(c.index, c.maximum);
                EXPECT_TRUE(host.IdleUntil([&] { return host.Pixels() != before; }, 10000));
            }
            host.Close();
            EXPECT_EQ(ThreadCount(), threads);
        }
        EXPECT_TRUE(host.calls.writes.empty());
        EXPECT_FALSE(host.calls.offThread);
    }
}

// A drag on the phaser's first knob: begin, values and end reach the host in
// order, on its thread; the values it writes back take effect.
TEST(Lv2Ui, DragsReachTheHostThroughTouchAndWrite) {
    ASSERT_NE(TestDisplay(), nullptr);
    const std::string uri = "https://norvu.com/plugins/com.norvu.quorvex.phaser";
    const LilvPlugin* plugin = World::Get().Plugin(uri);
    ASSERT_NE(plugin, nullptr);
    Instance instance(plugin, 44100.0, 512);
    instance.ConnectAll(512);
    instance.Activate();
    const auto untouched = instance.SavedBytes();
    UiHost host(instance, plugin, true);
    ASSERT_TRUE(host.Open());
    host.IdleFor(100);
    host.Drag(48 + 20, 140 + 20, 60);
    host.IdleFor(100);
    const Calls& calls = host.calls;
    ASSERT_FALSE(calls.writes.empty());
    ASSERT_EQ(calls.touches.size(), 2u);
    const std::uint32_t port = calls.touches[0].first;
    EXPECT_TRUE(calls.touches[0].second);
    EXPECT_EQ(calls.touches[1], std::make_pair(port, false));
    EXPECT_EQ(calls.order.front(), "touch+");
    EXPECT_EQ(calls.order.back(), "touch-");
    std::size_t control = 0;
    while (control < instance.Controls().size() && instance.Controls()[control].index != port)
        ++control;
    ASSERT_LT(control, instance.Controls().size());
    for (const Calls::Write& w : calls.writes) EXPECT_EQ(w.port, port);
    const float last = calls.writes.back().value;
    EXPECT_NE(last, instance.Controls()[control].defaultValue);
    EXPECT_FALSE(calls.offThread);
    // The editor changed the running instance; the host then stores the
    // written value in the port, and the instance agrees with one where the
    // host had set that value itself.
    EXPECT_NE(instance.SavedBytes(), untouched);
    instance.ControlAt(control) = last;
    instance.Run(512);
    Instance direct(plugin, 44100.0, 512);
    direct.ConnectAll(512);
    direct.Activate();
    direct.ControlAt(control) = last;
    direct.Run(512);
    EXPECT_EQ(instance.SavedBytes(), direct.SavedBytes());
    host.Close();
}

// A host that offers idle and never calls it, one that offers none, and one
// that destroys its window first: no hang, no crash, no thread left.
TEST(Lv2Ui, HostsThatNeverIdleOrLoseTheirWindow) {
    ASSERT_NE(TestDisplay(), nullptr);
    const std::string uri = World::Get().PluginUris().front();
    const LilvPlugin* plugin = World::Get().Plugin(uri);
    Instance instance(plugin, 44100.0, 512);
    instance.ConnectAll(512);
    instance.Activate();
    const int threads = ThreadCount();
    {
        UiHost never(instance, plugin, true);
        ASSERT_TRUE(never.Open());
        instance.Run(512);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        never.PortEvent(instance.Controls()[0].index, instance.Controls()[0].maximum);
    }
    {
        UiHost threaded(instance, plugin, false);
        ASSERT_TRUE(threaded.Open());
        EXPECT_EQ(ThreadCount(), threads + 1) << "the editor's own event thread";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_GT(Distinct(threaded.Pixels()), 16);
    }
    EXPECT_EQ(ThreadCount(), threads);
    {
        UiHost lost(instance, plugin, true);
        ASSERT_TRUE(lost.Open());
        lost.IdleFor(50);
        lost.DestroyParent();
        EXPECT_EQ(lost.IdleFor(500), 1) << "idle reports the window gone";
    }
    instance.Run(512);
}

// The host's ui:scaleFactor at instantiation and through the options
// interface; the size the UI reports follows it, refused scales change
// nothing.
TEST(Lv2Ui, TheHostsScaleFactorSizesTheEditor) {
    ScratchSettings settings;
    ASSERT_NE(TestDisplay(), nullptr);  // a desktop at 1x
    const std::string uri = World::Get().PluginUris().front();
    const LilvPlugin* plugin = World::Get().Plugin(uri);
    Instance instance(plugin, 44100.0, 512);
    instance.ConnectAll(512);
    instance.Activate();
    int baseW = 0, baseH = 0;
    {
        UiHost host(instance, plugin, true);
        ASSERT_TRUE(host.Open());
        baseW = host.calls.width;
        baseH = host.calls.height;
    }
    ASSERT_GT(baseW, 100);
    struct Case {
        float offered;
        double scale;  // what the editor takes
    };
    const Case cases[] = {{1.0f, 1.0},  {1.5f, 1.5}, {2.0f, 2.0}, {0.0f, 1.0},
                          {-2.0f, 1.0}, {0.5f, 1.0}, {3.5f, 1.0}, {std::nanf(""), 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        UiHost host(instance, plugin, true);
        host.OfferScale(c.offered);
        ASSERT_TRUE(host.Open());
        EXPECT_EQ(host.calls.width, std::lround(baseW * c.scale));
        EXPECT_EQ(host.calls.height, std::lround(baseH * c.scale));
    }
    // Later: the new size is reported at once; a bad value changes nothing.
    UiHost host(instance, plugin, true);
    host.OfferScale(1.0f);
    ASSERT_TRUE(host.Open());
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) instance.Run(512);
    });
    EXPECT_EQ(host.SetScale(2.0f), std::uint32_t(LV2_OPTIONS_SUCCESS));
    EXPECT_EQ(host.calls.width, 2 * baseW);
    host.IdleFor(60);
    for (float bad : {0.0f, 4.0f, std::nanf("")}) {
        EXPECT_EQ(host.SetScale(bad), std::uint32_t(LV2_OPTIONS_ERR_BAD_VALUE)) << bad;
        EXPECT_EQ(host.calls.width, 2 * baseW) << bad;
    }
    EXPECT_EQ(host.SetScale(1.5f), std::uint32_t(LV2_OPTIONS_SUCCESS));
    EXPECT_EQ(host.calls.width, std::lround(baseW * 1.5));
    EXPECT_EQ(host.IdleFor(60), 0);
    stop = true;
    audio.join();
    EXPECT_FALSE(host.calls.offThread);
}
