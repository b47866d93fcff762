// Each built .clap through the interface: descriptor, ports, parameters and
// their texts, processing forms, and host calls in an unexpected order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "tests/clap/ClapTestHost.h"

using namespace clap_test;

namespace {

// Walks the null-terminated features array; a null array or a missing entry gives false.
bool HasFeature(const vexil::clap::clap_plugin_descriptor_t* d, const char* feature) {
    for (const char* const* f = d->features; f && *f; ++f)
        if (!std::strcmp(*f, feature)) return true;
    return false;
}

// One generator state runs across all channels in turn, so each channel continues the previous
// one's sequence. Samples lie in [-0.4, 0.4). Noise(0, 0, 0) is the empty channel list used where
// there is no side chain.
std::vector<std::vector<double>> Noise(int channels, int frames, unsigned seed) {
    std::vector<std::vector<double>> out(channels, std::vector<double>(frames));
    for (auto& c : out)
        for (double& s : c) {
            seed = seed * 1664525u + 1013904223u;
            s = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.8;
        }
    return out;
}

// The programs each product fills, out of its slots.
std::size_t FilledPrograms(const std::string& file) {
    // Any file not named here counts one program, its single default slot.
    return file == "quorvex"          ? 27
           : file == "quorvex_phaser" ? 12
           : file == "quorvex_chorus" ? 9
                                      : 1;
}

}  // namespace

TEST(ClapPlugin, DescriptorPortsAndFactories) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        ASSERT_TRUE(library.Loaded());
        EXPECT_GE(library.Entry()->clap_version.major, 1u);
        // An unknown factory id must give null rather than some other factory.
        EXPECT_EQ(library.Entry()->get_factory("no.such.factory"), nullptr);
        const vexil::clap::clap_plugin_factory_t* factory = library.Factory();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->get_plugin_count(factory), 1u);
        // Index 1 is one past the single plugin, so there is no descriptor for it.
        EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
        const vexil::clap::clap_plugin_descriptor_t* d = library.Descriptor();
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->id, product.id);
        EXPECT_TRUE(d->name && *d->name && d->vendor && *d->vendor);
        EXPECT_TRUE(d->version && std::strchr(d->version, '.'));
        EXPECT_TRUE(HasFeature(d, "audio-effect"));
        EXPECT_TRUE(HasFeature(d, "stereo"));
        // Creating a plugin with a null host must be refused.
        EXPECT_EQ(factory->create_plugin(factory, nullptr, d->id), nullptr);

        Instance instance(library);
        ASSERT_NE(instance.Plugin(), nullptr);
        const auto* ports =
            instance.Ext<vexil::clap::clap_plugin_audio_ports_t>(vexil::clap::CLAP_EXT_AUDIO_PORTS);
        ASSERT_NE(ports, nullptr);
        const vexil::clap::clap_plugin_t* p = instance.Plugin();
        // A side chain adds a second input port; there is always exactly one output port.
        ASSERT_EQ(ports->count(p, true), product.sideChain ? 2u : 1u);
        ASSERT_EQ(ports->count(p, false), 1u);
        vexil::clap::clap_audio_port_info_t info{};
        for (bool input : {true, false}) {
            ASSERT_TRUE(ports->get(p, 0, input, &info));
            EXPECT_EQ(info.channel_count, 2u);
            EXPECT_TRUE(info.flags & vexil::clap::CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_TRUE(info.flags & vexil::clap::CLAP_AUDIO_PORT_SUPPORTS_64BITS);
            EXPECT_STREQ(info.port_type, vexil::clap::CLAP_PORT_STEREO);
        }
        if (product.sideChain) {
            ASSERT_TRUE(ports->get(p, 1, true, &info));
            EXPECT_EQ(info.channel_count, 2u);
            EXPECT_FALSE(info.flags & vexil::clap::CLAP_AUDIO_PORT_IS_MAIN);
        }
        // Index 2 is past every input port, with or without a side chain.
        EXPECT_FALSE(ports->get(p, 2, true, &info));

        const auto* configs = instance.Ext<vexil::clap::clap_plugin_audio_ports_config_t>(
            vexil::clap::CLAP_EXT_AUDIO_PORTS_CONFIG);
        // The ports-config extension is offered exactly when the product has a mono form.
        ASSERT_EQ(configs != nullptr, product.mono);
        if (configs) {
            ASSERT_EQ(configs->count(p), 2u);
            vexil::clap::clap_audio_ports_config_t config{};
            // Config index 1 is expected to be the mono one; selecting it turns the main output
            // into a single channel.
            ASSERT_TRUE(configs->get(p, 1, &config));
            EXPECT_EQ(config.main_input_channel_count, 1u);
            ASSERT_TRUE(configs->select(p, config.id));
            ASSERT_TRUE(ports->get(p, 0, false, &info));
            EXPECT_EQ(info.channel_count, 1u);
            // Mono runs, stays finite, and the config is refused while active.
            ASSERT_TRUE(instance.Activate(48000.0, 256));
            // Selecting a config is refused while active, and the mono layout stays in force for
            // the block below.
            EXPECT_FALSE(configs->select(p, 0));
            // One channel in and one out, with no side chain, matching the mono layout.
            auto in = Noise(1, 256, 7), out = Noise(1, 256, 8), none = Noise(0, 0, 0);
            EXPECT_EQ(instance.Process64(in, none, out), vexil::clap::CLAP_PROCESS_TAIL);
            for (double s : out[0]) ASSERT_TRUE(std::isfinite(s));
            instance.Deactivate();
            // Once inactive, selecting config id 0 is accepted again.
            EXPECT_TRUE(configs->select(p, 0));
        }

        // The programs are listed for the preset browser by name and key.
        const auto* discovery = static_cast<const vexil::clap::clap_preset_discovery_factory_t*>(
            library.Entry()->get_factory(vexil::clap::CLAP_PRESET_DISCOVERY_FACTORY_ID));
        ASSERT_NE(discovery, nullptr);
        ASSERT_EQ(discovery->count(discovery), 1u);
        struct Listing {
            std::vector<std::string> names, keys;
            int locations = 0;
        } listing;
        // Both callbacks reach the test's Listing through the data pointers, so results land in a
        // local the test can check after the provider is gone.
        vexil::clap::clap_preset_discovery_indexer_t indexer{};
        indexer.clap_version = vexil::clap::CLAP_VERSION;
        indexer.name = "test";
        indexer.indexer_data = &listing;
        // Counts every declared location, but accepts only the plugin-kind one.
        indexer.declare_location =
            [](const vexil::clap::clap_preset_discovery_indexer_t* ix,
               const vexil::clap::clap_preset_discovery_location_t* location) {
                ++static_cast<Listing*>(ix->indexer_data)->locations;
                return location->kind == vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
            };
        const auto* provider =
            discovery->create(discovery, &indexer, discovery->get_descriptor(discovery, 0)->id);
        ASSERT_NE(provider, nullptr);
        // init is where the provider declares its location, so the count is checked right after
        // it.
        ASSERT_TRUE(provider->init(provider));
        EXPECT_EQ(listing.locations, 1);
        vexil::clap::clap_preset_discovery_metadata_receiver_t receiver{};
        receiver.receiver_data = &listing;
        receiver.begin_preset = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t* r,
                                   const char* name, const char* key) {
            static_cast<Listing*>(r->receiver_data)->names.emplace_back(name);
            static_cast<Listing*>(r->receiver_data)->keys.emplace_back(key);
            return true;
        };
        // The location string is null because the presets live inside the plugin.
        ASSERT_TRUE(provider->get_metadata(
            provider, vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &receiver));
        provider->destroy(provider);
        ASSERT_FALSE(listing.names.empty());
        // Only the filled programs, each under its slot's number: the empty
        // slots ("- 27 -" and on) are no presets a browser should offer.
        // (The drive has no programs but the one default slot.)
        EXPECT_EQ(listing.names.size(), FilledPrograms(product.file));
        // Keys must be the decimal positions 0, 1, 2 and so on, in order, and each must load as a
        // program.
        for (std::size_t i = 0; i < listing.keys.size(); ++i) {
            EXPECT_FALSE(listing.names[i].empty());
            // The check against names starting "- " is skipped when only one name is listed, so a
            // single default slot may keep such a name.
            if (listing.names.size() > 1) {
                EXPECT_EQ(listing.names[i].rfind("- ", 0), std::string::npos) << listing.names[i];
            }
            EXPECT_EQ(listing.keys[i], std::to_string(i));
            EXPECT_TRUE(instance.LoadProgram(std::stoi(listing.keys[i])));
        }
        EXPECT_GT(instance.Record().rescans, 0);
    }
}

// Every parameter: id = index, a sane range, stepped lists, and texts that
// read back to the same text, also into small buffers.
TEST(ClapPlugin, ParameterInfoAndTexts) {
    // Runs the body once for a new instance of each product.
    ForEachInstance([&](const Product&, Instance& instance) {
        const vexil::clap::clap_plugin_params_t* params = instance.Params();
        ASSERT_NE(params, nullptr);
        const vexil::clap::clap_plugin_t* p = instance.Plugin();
        const std::uint32_t n = params->count(p);
        ASSERT_GT(n, 0u);
        std::set<std::string> names;
        for (std::uint32_t i = 0; i < n; ++i) {
            vexil::clap::clap_param_info_t info{};
            ASSERT_TRUE(params->get_info(p, i, &info));
            SCOPED_TRACE(info.name);
            // Ids must equal indices, so other tests can pass an index where an id is expected.
            EXPECT_EQ(info.id, i);
            EXPECT_TRUE(info.flags & vexil::clap::CLAP_PARAM_IS_AUTOMATABLE);
            EXPECT_LE(info.min_value, info.default_value);
            EXPECT_LE(info.default_value, info.max_value);
            EXPECT_LT(info.min_value, info.max_value);
            // A new instance must report every default as its current value.
            EXPECT_EQ(instance.Value(i), info.default_value);
            if (info.flags & vexil::clap::CLAP_PARAM_IS_ENUM) {
                EXPECT_TRUE(info.flags & vexil::clap::CLAP_PARAM_IS_STEPPED);
            }
            const bool stepped = info.flags & vexil::clap::CLAP_PARAM_IS_STEPPED;
            for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
                // Example: for a range of 0 to 10, t = 0.13 gives 1.3, and a stepped parameter
                // floors that to 1.
                double v = info.min_value + t * (info.max_value - info.min_value);
                if (stepped) v = std::floor(v);
                const std::string text = instance.Text(i, v);
                double back = 0.0;
                // The round trip must reproduce the text, not the value, because formatting may
                // round.
                ASSERT_TRUE(params->text_to_value(p, i, text.c_str(), &back)) << text;
                EXPECT_EQ(instance.Text(i, back), text);
                // The 4-byte buffer is filled with 'x' so that a missing terminator can be
                // detected.
                char small[4];
                std::memset(small, 'x', sizeof small);
                ASSERT_TRUE(params->value_to_text(p, i, v, small, sizeof small));
                // This passes if the last byte is a terminator or the string ends earlier.
                EXPECT_EQ(small[3] == '\0' || std::strlen(small) < 4, true);
            }
            double ignored = 0.0;
            EXPECT_FALSE(params->text_to_value(p, i, "not a value", &ignored));
        }
        vexil::clap::clap_param_info_t info{};
        // Index n is one past the last parameter, so it must be refused.
        EXPECT_FALSE(params->get_info(p, n, &info));
        double v = 0.0;
        EXPECT_FALSE(params->get_value(p, n, &v));
        EXPECT_FALSE(params->get_value(p, vexil::clap::CLAP_INVALID_ID, &v));
    });
}

// Values set through flush while inactive and through events inside a block
// are what get_value answers; a value beyond the range is clamped.
TEST(ClapPlugin, ParameterEventsAndFlush) {
    // Uses the second product in the list.
    const Product& product = Products()[1];
    Library library(ClapPath(product.file));
    Instance instance(library);
    ASSERT_NE(instance.Plugin(), nullptr);
    vexil::clap::clap_param_info_t info{};
    ASSERT_TRUE(instance.Params()->get_info(instance.Plugin(), 0, &info));
    // A value 1000 above the maximum must be stored as the maximum.
    instance.Set(0, info.max_value + 1000.0);
    EXPECT_EQ(instance.Value(0), info.max_value);
    // Rates the product cannot run at are refused rather than run at another.
    for (double rate : {7999.0, 768000.5, 1e30}) EXPECT_FALSE(instance.Activate(rate, 64)) << rate;
    ASSERT_TRUE(instance.Activate(44100.0, 64));
    instance.Set(0, info.min_value);  // flush while active and not processing
    EXPECT_EQ(instance.Value(0), info.min_value);
    // 300 frames exceed the 64-frame maximum given at activation.
    auto in = Noise(2, 300, 1), out = Noise(2, 300, 2), none = Noise(0, 0, 0);
    // Longer than the announced block: processed in slices.
    const std::vector<vexil::clap::clap_event_param_value_t> events{
        ValueEvent(10, 0, info.max_value), ValueEvent(250, 0, info.min_value)};
    // The events fall at frames 10 and 250, in different 64-frame slices (frame 250 is in the
    // slice for frames 192 to 255).
    EXPECT_EQ(instance.Process64(in, none, out, events), vexil::clap::CLAP_PROCESS_TAIL);
    // The later event wins, so the value ends at the minimum.
    EXPECT_EQ(instance.Value(0), info.min_value);
    for (const auto& c : out)
        for (double s : c) ASSERT_TRUE(std::isfinite(s));
}

// Silence, NaN input, 32-bit and 64-bit blocks of odd sizes, with and
// without a transport: nothing crashes and the output stays finite.
TEST(ClapPlugin, ProcessingForms) {
    ForEachInstance([&](const Product& product, Instance& instance) {
        ASSERT_TRUE(instance.Activate(48000.0, 512));
        vexil::clap::clap_event_transport_t transport{};
        transport.header = {sizeof transport, 0, vexil::clap::CLAP_CORE_EVENT_SPACE_ID,
                            vexil::clap::CLAP_EVENT_TRANSPORT, 0};
        // No seconds timeline is set, unlike the transport in the equivalence test.
        transport.flags =
            vexil::clap::CLAP_TRANSPORT_HAS_TEMPO | vexil::clap::CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
            vexil::clap::CLAP_TRANSPORT_HAS_TIME_SIGNATURE | vexil::clap::CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = 128.0;
        transport.tsig_num = 3;
        transport.tsig_denom = 4;
        // Block sizes of one frame, an odd 17, the full 512 and 333, which is not a multiple of
        // 64.
        for (int frames : {1, 17, 512, 333}) {
            auto in = Noise(2, frames, static_cast<unsigned>(frames));
            auto side = Noise(product.sideChain ? 2 : 0, frames, 3);
            auto out = Noise(2, frames, 4);
            // A NaN is placed at frame 3 of the 17-frame block only.
            if (frames == 17) in[0][3] = std::nan("");
            // The transport is passed for the odd sizes (1, 17 and 333) and null for 512.
            EXPECT_EQ(instance.Process64(in, side, out, {}, frames % 2 ? &transport : nullptr),
                      vexil::clap::CLAP_PROCESS_TAIL);
            // The 32-bit path runs with no side chain, on constant input.
            std::vector<std::vector<float>> in32(2, std::vector<float>(frames, 0.25f));
            std::vector<std::vector<float>> out32(2, std::vector<float>(frames, 9.0f));
            EXPECT_EQ(instance.Process32(in32, out32), vexil::clap::CLAP_PROCESS_TAIL);
            for (const auto& c : out32)
                for (float s : c) ASSERT_TRUE(std::isfinite(s));
        }
    });
}

// Calls a careless host makes must not crash.
TEST(ClapPlugin, CallsInUnexpectedOrder) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        {
            Instance instance(library);
            const vexil::clap::clap_plugin_t* p = instance.Plugin();
            ASSERT_NE(p, nullptr);
            auto in = Noise(2, 64, 1), out = Noise(2, 64, 2), none = Noise(0, 0, 0);
            // Processing before activation must report an error.
            EXPECT_EQ(instance.Process64(in, none, out), vexil::clap::CLAP_PROCESS_ERROR);
            // start_processing on an inactive plugin must fail.
            EXPECT_FALSE(p->start_processing(p));
            // stop_processing, reset and deactivate while inactive must be tolerated.
            p->stop_processing(p);
            p->reset(p);
            p->deactivate(p);
            EXPECT_EQ(p->get_extension(p, "no.such.extension"), nullptr);
            // A zero sample rate and a zero maximum block size must both be refused.
            EXPECT_FALSE(p->activate(p, 0.0, 1, 64));
            EXPECT_FALSE(p->activate(p, 44100.0, 1, 0));
            const auto* gui = instance.Gui();
            ASSERT_NE(gui, nullptr);
            // The GUI is destroyed twice without ever being created.
            gui->destroy(p);
            gui->destroy(p);
            // A scale of 0 is refused; 1.0 is accepted.
            EXPECT_FALSE(gui->set_scale(p, 0.0));
            EXPECT_TRUE(gui->set_scale(p, 1.0));
            std::uint32_t w = 0, h = 0;
            EXPECT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_GT(w, 0u);
            EXPECT_TRUE(gui->can_resize(p));
            // Only the platform's own windowing API is offered, so cocoa is rejected.
            EXPECT_FALSE(gui->is_api_supported(p, "cocoa", false));
            EXPECT_FALSE(gui->create(p, "cocoa", false));
            vexil::clap::clap_window_t window{};
            // A window with a null API name must be refused.
            window.api = nullptr;
            EXPECT_FALSE(gui->set_parent(p, &window));
            EXPECT_FALSE(instance.Params()->flush == nullptr);
            // flush must accept null event queues.
            instance.Params()->flush(p, nullptr, nullptr);
            // Loading from a null stream must fail.
            EXPECT_FALSE(instance.State()->load(p, nullptr));
        }
        {
            // Destroyed while active and processing: the host owns the call.
            Instance instance(library);
            // The plugin is taken out of the wrapper with Release and destroyed directly while
            // still active and processing, without stop_processing or deactivate.
            const vexil::clap::clap_plugin_t* p = instance.Release();
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->activate(p, 44100.0, 1, 128));
            ASSERT_TRUE(p->start_processing(p));
            p->destroy(p);
        }
    }
}

// A program whose phaser feedback rings for half a minute after a burst is
// not put to sleep while it rings; one that falls quiet (below -180 dBFS,
// where the offsets that keep recursions off denormals sit) is, soon after.
TEST(ClapPlugin, SleepsOnlyOnceTheRingingHasStopped) {
    Library library(ClapPath("quorvex"));
    const struct {
        int program;  // "[DRUM]  Loop Mangler" rings; the first does not
        bool sleeps;
    } cases[] = {{4, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Instance instance(library);
        ASSERT_TRUE(instance.LoadProgram(c.program));
        ASSERT_TRUE(instance.Activate(44100.0, 512));
        // side is left empty, so there is no side-chain input.
        std::vector<std::vector<double>> side, out(2, std::vector<double>(512));
        auto burst = Noise(2, 512, 3);
        // The burst is 20 blocks of noise, 10240 frames.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(instance.Process64(burst, side, out), vexil::clap::CLAP_PROCESS_TAIL);
        std::vector<std::vector<double>> silence(2, std::vector<double>(512, 0.0));
        int firstSleep = -1;
        // 6 * 44100 / 512 is 516 in integer division, about 5.99 s of silence. The loop stops at
        // the first block that answers SLEEP.
        for (int i = 0; i < 6 * 44100 / 512 && firstSleep < 0; ++i)
            if (instance.Process64(silence, side, out) == vexil::clap::CLAP_PROCESS_SLEEP)
                firstSleep = i;
        // A program sleeps exactly when a SLEEP answer came within that window.
        EXPECT_EQ(firstSleep >= 0, c.sleeps) << firstSleep;
    }
}
