// The adapter around a small fixture product, in process: editor gestures
// become begin, value and end output events (with a flush request when the
// host is not processing), and changes from outside the audio thread wait
// for the audio thread while active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "framework/clap/ClapPlugin.h"
#include "framework/core/PluginPort.h"
#include "tests/fixture_gain/FixtureGain.h"

namespace {

struct Host {
    vexil::clap::clap_host_t record{};
    int flushRequests = 0;
    int callbackRequests = 0;
    int rescans = 0;
    int dirty = 0;
    vexil::clap::clap_host_params_t params{};
    vexil::clap::clap_host_state_t state{};
    Host() {
        record.clap_version = vexil::clap::CLAP_VERSION;
        record.host_data = this;
        record.name = "adapter test";
        record.version = "1";
        params.rescan = [](const vexil::clap::clap_host_t* h, std::uint32_t) {
            ++static_cast<Host*>(h->host_data)->rescans;
        };
        state.mark_dirty = [](const vexil::clap::clap_host_t* h) {
            ++static_cast<Host*>(h->host_data)->dirty;
        };
        record.request_callback = [](const vexil::clap::clap_host_t* h) {
            ++static_cast<Host*>(h->host_data)->callbackRequests;
        };
        params.clear = [](const vexil::clap::clap_host_t*, vexil::clap::clap_id, std::uint32_t) {};
        params.request_flush = [](const vexil::clap::clap_host_t* h) {
            ++static_cast<Host*>(h->host_data)->flushRequests;
        };
        record.get_extension = [](const vexil::clap::clap_host_t* h,
                                  const char* id) -> const void* {
            Host* self = static_cast<Host*>(h->host_data);
            if (!std::strcmp(id, vexil::clap::CLAP_EXT_STATE)) return &self->state;
            return std::strcmp(id, vexil::clap::CLAP_EXT_PARAMS) ? nullptr : &self->params;
        };
    }
};

struct Collected {
    std::vector<std::pair<std::uint16_t, double>> events;  // type, value (gestures: -1)
    vexil::clap::clap_output_events_t list{};
    Collected() {
        list.ctx = this;
        list.try_push = [](const vexil::clap::clap_output_events_t* l,
                           const vexil::clap::clap_event_header_t* e) {
            auto* self = static_cast<Collected*>(l->ctx);
            double value = -1.0;
            if (e->type == vexil::clap::CLAP_EVENT_PARAM_VALUE)
                value = reinterpret_cast<const vexil::clap::clap_event_param_value_t*>(e)->value;
            self->events.emplace_back(e->type, value);
            return true;
        };
    }
};

const vexil::clap::clap_plugin_descriptor_t kDescriptor{
    vexil::clap::CLAP_VERSION, "test.fixture", "Fixture", "", "", "", "", "1.0.0", "", nullptr};

}  // namespace

TEST(ClapAdapter, EditorGesturesReachTheHost) {
    Host host;
    auto* product = new FixtureGain;
    auto* adapter = new vexil::clap::ClapPlugin(&host.record, &kDescriptor, product);
    const vexil::clap::clap_plugin_t* plugin = adapter->Record();
    ASSERT_TRUE(plugin->init(plugin));
    const auto* params = static_cast<const vexil::clap::clap_plugin_params_t*>(
        plugin->get_extension(plugin, vexil::clap::CLAP_EXT_PARAMS));

    // Not processing: the host is asked for a flush, which carries them.
    vexil::PluginPort port(*product);
    port.BeginEdit(FixtureGain::kGain);
    port.SetFromEditor(FixtureGain::kGain, 0.25);
    port.EndEdit(FixtureGain::kGain);
    EXPECT_EQ(host.flushRequests, 3);
    Collected out;
    params->flush(plugin, nullptr, &out.list);
    const double value = product->Param(FixtureGain::kGain)->Value();
    const std::vector<std::pair<std::uint16_t, double>> expected{
        {vexil::clap::CLAP_EVENT_PARAM_GESTURE_BEGIN, -1.0},
        {vexil::clap::CLAP_EVENT_PARAM_VALUE, value},
        {vexil::clap::CLAP_EVENT_PARAM_VALUE, value},
        {vexil::clap::CLAP_EVENT_PARAM_GESTURE_END, -1.0}};
    EXPECT_EQ(out.events, expected);

    // Processing: no flush request; the next block carries them, and the
    // change waits for the audio thread.
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing(plugin));
    plugin->process(plugin, nullptr);
    const int changedBefore = product->paramChangedCount;
    port.SetFromEditor(FixtureGain::kMix, 0.5);
    EXPECT_EQ(host.flushRequests, 3);
    EXPECT_EQ(product->paramChangedCount, changedBefore);

    std::vector<double> l(64, 0.0), r(64, 0.0);
    double* channels[2] = {l.data(), r.data()};
    vexil::clap::clap_audio_buffer_t in{nullptr, channels, 2, 0, 0},
        outBuffer{nullptr, channels, 2, 0, 0};
    Collected blockOut;
    vexil::clap::clap_process_t process{};
    process.frames_count = 64;
    process.audio_inputs = &in;
    process.audio_inputs_count = 1;
    process.audio_outputs = &outBuffer;
    process.audio_outputs_count = 1;
    process.out_events = &blockOut.list;
    EXPECT_EQ(plugin->process(plugin, &process), vexil::clap::CLAP_PROCESS_TAIL);
    EXPECT_GT(product->paramChangedCount, changedBefore);
    ASSERT_EQ(blockOut.events.size(), 1u);
    EXPECT_EQ(blockOut.events[0].first, vexil::clap::CLAP_EVENT_PARAM_VALUE);
    // Taken once: the next block has nothing left to apply.
    const int changedAfter = product->paramChangedCount;
    EXPECT_EQ(plugin->process(plugin, &process), vexil::clap::CLAP_PROCESS_TAIL);
    EXPECT_EQ(product->paramChangedCount, changedAfter);

    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

// Values the product changes on its own reach the host as a rescan and a
// dirty state, from its main thread (on_main_thread), whatever thread asked.
TEST(ClapAdapter, ProductChangesReachTheHostOnItsMainThread) {
    Host host;
    auto* adapter = new vexil::clap::ClapPlugin(&host.record, &kDescriptor, new FixtureGain);
    const vexil::clap::clap_plugin_t* plugin = adapter->Record();
    ASSERT_TRUE(plugin->init(plugin));
    std::thread([&] { adapter->ParameterListChanged(); }).join();
    EXPECT_EQ(host.callbackRequests, 1);
    EXPECT_EQ(host.rescans, 0);
    plugin->on_main_thread(plugin);
    plugin->on_main_thread(plugin);  // once only
    EXPECT_EQ(host.rescans, 1);
    EXPECT_EQ(host.dirty, 1);
    plugin->destroy(plugin);
}

// The process status lets a host put the instance to sleep: the tail (an
// infinite one) while there is sound, sleep once input and output have been
// silent for two seconds. A sound or a reset starts the count again.
TEST(ClapAdapter, ProcessStatusSleepsOnlyAfterLongSilence) {
    Host host;
    auto* product = new FixtureGain;
    const vexil::clap::clap_plugin_t* plugin =
        (new vexil::clap::ClapPlugin(&host.record, &kDescriptor, product))->Record();
    ASSERT_TRUE(plugin->init(plugin));
    const auto* tail = static_cast<const vexil::clap::clap_plugin_tail_t*>(
        plugin->get_extension(plugin, vexil::clap::CLAP_EXT_TAIL));
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(plugin->activate(plugin, 8000.0, 1, 1000));
    ASSERT_TRUE(plugin->start_processing(plugin));
    EXPECT_GE(tail->get(plugin), 0x7FFFFFFFu);

    std::vector<float> inL(1000), inR(1000), outL(1000), outR(1000);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    vexil::clap::clap_audio_buffer_t in{ins, nullptr, 2, 0, 0}, out{outs, nullptr, 2, 0, 0};
    vexil::clap::clap_process_t process{};
    process.frames_count = 1000;
    process.audio_inputs = &in;
    process.audio_inputs_count = 1;
    process.audio_outputs = &out;
    process.audio_outputs_count = 1;
    auto block = [&](float level) {
        std::fill(inL.begin(), inL.end(), 0.0f);
        std::fill(inR.begin(), inR.end(), 0.0f);
        inR[500] = level;
        return plugin->process(plugin, &process);
    };

    EXPECT_EQ(block(0.5f), vexil::clap::CLAP_PROCESS_TAIL);
    // The sixteenth silent block makes two seconds.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(block(0.0f), vexil::clap::CLAP_PROCESS_TAIL) << i;
    EXPECT_EQ(block(0.0f), vexil::clap::CLAP_PROCESS_SLEEP);
    EXPECT_EQ(block(0.0f), vexil::clap::CLAP_PROCESS_SLEEP);
    EXPECT_EQ(block(1e-6f), vexil::clap::CLAP_PROCESS_TAIL);  // woken by a sound
    for (int i = 0; i < 15; ++i) block(0.0f);
    plugin->reset(plugin);
    EXPECT_EQ(block(0.0f), vexil::clap::CLAP_PROCESS_TAIL);  // a reset starts the count again
    for (int i = 0; i < 14; ++i) block(0.0f);
    EXPECT_EQ(block(0.0f), vexil::clap::CLAP_PROCESS_SLEEP);

    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}
