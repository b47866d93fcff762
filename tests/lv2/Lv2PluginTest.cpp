// The LV2 bundles as a strict host sees them: the description, processing
// under awkward hosts, state and presets.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <cstring>
#include <limits>
#include <memory>

#include "host/vst2/PluginInstance.h"
#include "tests/lv2/Lv2Signals.h"
#include "tests/lv2/Lv2TestHost.h"

using namespace lv2_test;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// The URIs are read from the shared world on each call. The bundle test expects exactly four.
std::vector<std::string> Uris() {
    return World::Get().PluginUris();
}

// The VST 2 library with the same bundle name, loaded with default options. It serves as the
// reference for parameter, input and program counts.
std::unique_ptr<vhost::PluginInstance> Vst2Of(const LilvPlugin* plugin) {
    return vhost::PluginInstance::Load(std::string(QUORVEX_PLUGIN_DIR) + "/" +
                                       World::Get().BundleName(plugin) + ".so");
}

// Every control moved off its default, within its range.
void MoveControls(Instance& in) {
    // Even-indexed controls go to their maximum and odd ones to a quarter of their range. Where
    // that value equals the default, the minimum is used instead: for example, a 0 to 1 control at
    // an even index that defaults to 1 is set to 0.
    for (std::size_t i = 0; i < in.Controls().size(); ++i) {
        const ControlInfo& c = in.Controls()[i];
        const float v = c.minimum + (c.maximum - c.minimum) * (i % 2 ? 0.25f : 1.0f);
        in.ControlAt(i) = v == c.defaultValue ? c.minimum : v;
    }
}

// The port is looked up by symbol, and a missing port gives false. Both nodes made here are freed
// before returning.
bool HasProperty(const LilvPlugin* plugin, const char* symbol, const char* property) {
    LilvWorld* world = World::Get().Lilv();
    LilvNode* sym = lilv_new_string(world, symbol);
    LilvNode* prop = lilv_new_uri(world, property);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, sym);
    const bool has = port && lilv_port_has_property(plugin, port, prop);
    lilv_node_free(sym);
    lilv_node_free(prop);
    return has;
}

}  // namespace

TEST(Lv2Bundles, EveryProductDescribesItsPortsAndPresets) {
    const auto uris = Uris();
    ASSERT_EQ(uris.size(), 4u);
    for (const std::string& uri : uris) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        ASSERT_TRUE(plugin);
        EXPECT_TRUE(lilv_plugin_verify(plugin));
        auto vst = Vst2Of(plugin);
        Instance in(plugin, kRate, kBlock);
        ASSERT_TRUE(in.Ok());
        // Each VST 2 parameter must have exactly one LV2 control port.
        EXPECT_EQ(static_cast<int>(in.Controls().size()), vst->NumParams());
        // Four VST 2 inputs mean a stereo side chain. It must then appear as sc_l and sc_r ports
        // flagged isSideChain, and be absent otherwise.
        const bool sideChain = vst->NumInputs() == 4;
        EXPECT_EQ(in.PortIndex("sc_l") >= 0, sideChain);
        if (sideChain) {
            EXPECT_TRUE(HasProperty(plugin, "sc_l", LV2_CORE_PREFIX "isSideChain"));
            EXPECT_TRUE(HasProperty(plugin, "sc_r", LV2_CORE_PREFIX "isSideChain"));
        }
        EXPECT_GE(in.PortIndex("control"), 0);
        for (const ControlInfo& c : in.Controls()) {
            SCOPED_TRACE(c.symbol);
            EXPECT_LE(c.minimum, c.defaultValue);
            EXPECT_LE(c.defaultValue, c.maximum);
            // The range must have non-zero width. Together with the two checks above, this means
            // the default lies inside a real range.
            EXPECT_LT(c.minimum, c.maximum);
            // Toggled ports must span exactly 0 to 1.
            if (HasProperty(plugin, c.symbol.c_str(), LV2_CORE__toggled)) {
                EXPECT_EQ(c.minimum, 0.0f);
                EXPECT_EQ(c.maximum, 1.0f);
            }
            // Enumerated ports must be integer and have one scale point per integer in their
            // range. For example, a minimum of 0 and a maximum of 3 needs four points.
            if (HasProperty(plugin, c.symbol.c_str(), LV2_CORE__enumeration)) {
                EXPECT_TRUE(HasProperty(plugin, c.symbol.c_str(), LV2_CORE__integer));
                LilvWorld* world = World::Get().Lilv();
                LilvNode* sym = lilv_new_string(world, c.symbol.c_str());
                LilvScalePoints* points =
                    lilv_port_get_scale_points(plugin, lilv_plugin_get_port_by_symbol(plugin, sym));
                EXPECT_EQ(lilv_scale_points_size(points),
                          static_cast<unsigned>(c.maximum - c.minimum + 1));
                lilv_scale_points_free(points);
                lilv_node_free(sym);
            }
        }
        // Factory programs only: a product without any has no presets.
        const auto presets = World::Get().Presets(plugin);
        // A product may have no presets, but never more presets than VST 2 programs.
        EXPECT_LE(static_cast<int>(presets.size()), vst->NumPrograms());
        for (const LilvNode* preset : presets) {
            SCOPED_TRACE(lilv_node_as_uri(preset));
            const PresetValues values = ReadPreset(preset);
            EXPECT_FALSE(values.label.empty());
            // Each preset must set every control, and counts must show each symbol exactly once.
            // Counts catches duplicates that values would hide by overwriting, and at throws if a
            // control is missing.
            ASSERT_EQ(values.values.size(), in.Controls().size());
            for (const ControlInfo& c : in.Controls()) {
                EXPECT_EQ(values.counts.at(c.symbol), 1) << c.symbol;
                const float v = values.values.at(c.symbol);
                // Every preset value must lie within its port's declared range.
                EXPECT_TRUE(v >= c.minimum && v <= c.maximum) << c.symbol << " = " << v;
            }
        }
    }
}

// Silence, noise and bursts of NaN and infinity, in odd and long frame
// counts, with the ports connected after activation as some hosts do.
TEST(Lv2Processing, AwkwardInputAndFrameCountsStayFinite) {
    for (const std::string& uri : Uris()) {
        SCOPED_TRACE(uri);
        Instance in(World::Get().Plugin(uri), kRate, kBlock);
        ASSERT_TRUE(in.Ok());
        // The instance is activated before its buffers are connected. ConnectAll sizes them to
        // 4096 frames, the largest count run below.
        in.Activate();
        in.ConnectAll(4096);
        MoveControls(in);
        in.SetTransport(0, 120.0, true);
        const auto noise = Noise(4096, 7);
        // The counts include zero frames, plus counts above, at and below the block size of 512.
        const std::uint32_t counts[] = {0, 1, 7, 333, 512, 4096, 511, 13};
        // Round 0 feeds silence, round 1 noise with bursts, and round 2 clean noise. In round 1,
        // frames 3, 100, 197 and so on become NaN at odd indices and infinity at even ones.
        for (int round = 0; round < 3; ++round) {
            for (std::uint32_t n : counts) {
                SCOPED_TRACE(n);
                for (const char* ch : {"in_l", "in_r", "sc_l", "sc_r"}) {
                    float* buf = in.Audio(ch);
                    // Products without a side chain have no sc_l or sc_r port, so Audio returns
                    // null and the loop skips them.
                    if (!buf) continue;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        buf[i] = round == 0 ? 0.0f : noise[i];
                        if (round == 1 && i % 97 == 3)
                            buf[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN()
                                           : std::numeric_limits<float>::infinity();
                    }
                }
                in.Run(n);
                EXPECT_TRUE(AllFinite(in.Audio("out_l"), n));
                EXPECT_TRUE(AllFinite(in.Audio("out_r"), n));
            }
        }
        // Noise after the bad input still comes through, at the defaults.
        for (std::size_t i = 0; i < in.Controls().size(); ++i)
            in.ControlAt(i) = in.Controls()[i].defaultValue;
        // This run goes unmeasured, so the controls have been read once at their defaults before
        // the measured run.
        in.Run(4096);
        std::memcpy(in.Audio("in_l"), noise.data(), 4096 * sizeof(float));
        std::memcpy(in.Audio("in_r"), noise.data(), 4096 * sizeof(float));
        in.Run(4096);
        double energy = 0.0;
        for (int i = 0; i < 4096; ++i) energy += std::fabs(in.Audio("out_l")[i]);
        // The sum of absolute output over 4096 frames must exceed 1, so output must not stay
        // silent after the NaN and infinity bursts.
        EXPECT_GT(energy, 1.0);
    }
}

// A host that gives no options and no URID map, runs before connecting or
// activating anything, connects only the main audio ports (or not even the
// outputs) and runs long calls.
TEST(Lv2Processing, BareHostAndUnconnectedOptionalPorts) {
    for (const std::string& uri : Uris()) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        // A block size of 0, created through the alternative constructor. No connection is made
        // before the first Run.
        Instance in(plugin, 48000.0, 0, false);
        ASSERT_TRUE(in.Ok());
        std::vector<float> l = Noise(10000, 1), r = Noise(10000, 2), ol(10000), orr(10000);
        in.Run(64);  // nothing connected, not even activated
        in.Connect(static_cast<std::uint32_t>(in.PortIndex("in_l")), l.data());
        in.Connect(static_cast<std::uint32_t>(in.PortIndex("in_r")), r.data());
        in.Activate();
        in.Run(10000);  // outputs unconnected
        in.Connect(static_cast<std::uint32_t>(in.PortIndex("out_l")), ol.data());
        in.Connect(static_cast<std::uint32_t>(in.PortIndex("out_r")), orr.data());
        in.Run(10000);
        // Once the outputs are finally connected, every one of the 10000 frames must be finite.
        EXPECT_TRUE(AllFinite(ol.data(), ol.size()));
        EXPECT_TRUE(AllFinite(orr.data(), orr.size()));
        StateTable table;
        EXPECT_NE(in.Save(table), LV2_STATE_SUCCESS);  // no map: no state
        // Deactivating and reactivating, then a zero-frame run, must be accepted after all of the
        // above.
        in.Deactivate();
        in.Activate();
        in.Run(0);
    }
}

// The limiter lamp and the meters reach the control outputs: lit by a loud
// signal, dark (the meters all but) after three seconds of silence, always
// in range.
TEST(Lv2Processing, ReadoutsFollowTheSignal) {
    for (const std::string& uri : Uris()) {
        SCOPED_TRACE(uri);
        Instance in(World::Get().Plugin(uri), kRate, kBlock);
        ASSERT_TRUE(in.Ok());
        // At least two readouts are required, one of them the limiter lamp read below.
        ASSERT_GE(in.Readouts().size(), 2u);
        in.ConnectAll(kBlock);
        in.Activate();
        const auto noise = Noise(kBlock, 11);
        // Every block checks every readout against its declared range, not just the final values.
        auto run = [&](float gain, int blocks) {
            for (int b = 0; b < blocks; ++b) {
                for (const char* ch : {"in_l", "in_r"})
                    for (int i = 0; i < kBlock; ++i) in.Audio(ch)[i] = gain * noise[i];
                in.Run(kBlock);
                for (const ControlInfo& r : in.Readouts()) {
                    const float v = in.Readout(r.symbol);
                    ASSERT_TRUE(v >= r.minimum && v <= r.maximum) << r.symbol << " = " << v;
                }
            }
        };
        // Six times the noise level for 40 blocks (about 0.46 s) must light every readout above
        // zero and push the lamp above 0.5.
        run(6.0f, 40);
        for (const ControlInfo& r : in.Readouts())
            EXPECT_GT(in.Readout(r.symbol), 0.0f) << r.symbol;
        EXPECT_GT(in.Readout("limiter"), 0.5f);
        // 3 × 44100 / 512 is 258.4, truncated to 258 blocks: 132096 frames, just under three
        // seconds of silence.
        run(0.0f, static_cast<int>(3 * kRate / kBlock));
        // The lamp must go fully dark, while the meters need only fall below 0.02.
        EXPECT_EQ(in.Readout("limiter"), 0.0f);
        for (const ControlInfo& r : in.Readouts())
            EXPECT_LT(in.Readout(r.symbol), 0.02f) << r.symbol;
    }
}

TEST(Lv2Processing, InPlaceBuffersGiveTheSameOutput) {
    for (const std::string& uri : Uris()) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        // Two instances with identical settings: one with separate input and output buffers, one
        // where the outputs overwrite the inputs.
        Instance apart(plugin, kRate, kBlock), inPlace(plugin, kRate, kBlock);
        apart.ConnectAll(1000);
        inPlace.ConnectAll(1000);
        const auto l = Noise(1000, 3), r = Noise(1000, 4);
        std::memcpy(apart.Audio("in_l"), l.data(), 1000 * sizeof(float));
        std::memcpy(apart.Audio("in_r"), r.data(), 1000 * sizeof(float));
        std::vector<float> sharedL = l, sharedR = r;
        inPlace.Connect(static_cast<std::uint32_t>(inPlace.PortIndex("in_l")), sharedL.data());
        inPlace.Connect(static_cast<std::uint32_t>(inPlace.PortIndex("in_r")), sharedR.data());
        // The outputs share the input buffers, so each sample is read and then overwritten in
        // place. The result must match the separate-buffer run bit for bit.
        inPlace.Connect(static_cast<std::uint32_t>(inPlace.PortIndex("out_l")), sharedL.data());
        inPlace.Connect(static_cast<std::uint32_t>(inPlace.PortIndex("out_r")), sharedR.data());
        apart.Activate();
        inPlace.Activate();
        apart.Run(1000);
        inPlace.Run(1000);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(apart.Audio("out_l")[i], sharedL[i]) << i;
            ASSERT_EQ(apart.Audio("out_r")[i], sharedR[i]) << i;
        }
    }
}

TEST(Lv2State, RoundTripIntoAFreshInstanceReproducesEveryParameter) {
    for (const std::string& uri : Uris()) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        Instance a(plugin, kRate, kBlock), b(plugin, kRate, kBlock);
        a.ConnectAll(64);
        b.ConnectAll(64);
        a.Activate();
        // The state of an untouched, activated instance, used below to show that moving the
        // controls changes the bytes.
        const auto fresh = a.SavedBytes();
        MoveControls(a);
        a.Run(64);
        // A control port set to NaN is not a value: nothing changes.
        a.ControlAt(0) = std::numeric_limits<float>::quiet_NaN();
        a.Run(64);
        StateTable saved;
        ASSERT_EQ(a.Save(saved), LV2_STATE_SUCCESS);
        // Exactly one property is stored: a plain-old-data atom chunk, checked by the next two
        // lines.
        ASSERT_EQ(saved.size(), 1u);
        const StoredProperty& p = OurProperty(saved);
        EXPECT_EQ(p.type, World::Get().Urids().Map(LV2_ATOM__Chunk));
        EXPECT_TRUE(p.flags & LV2_STATE_IS_POD);
        EXPECT_NE(p.value, fresh);
        ASSERT_EQ(b.Restore(saved), LV2_STATE_SUCCESS);
        // Restoring updates the saved bytes even before activation, and activating and running
        // afterwards leaves them unchanged.
        EXPECT_EQ(b.SavedBytes(), p.value);
        b.Activate();
        b.Run(64);
        EXPECT_EQ(b.SavedBytes(), p.value);
    }
}

TEST(Lv2State, HostileStateIsRefusedWithNothingChanged) {
    const auto uris = Uris();
    for (const std::string& uri : uris) {
        SCOPED_TRACE(uri);
        const LilvPlugin* plugin = World::Get().Plugin(uri);
        Instance source(plugin, kRate, kBlock), target(plugin, kRate, kBlock);
        source.ConnectAll(64);
        MoveControls(source);
        source.Run(64);
        StateTable good;
        ASSERT_EQ(source.Save(good), LV2_STATE_SUCCESS);
        // A foreign product's state, under our key.
        const std::string other = uris[(&uri - uris.data() + 1) % uris.size()];
        Instance foreign(World::Get().Plugin(other), kRate, kBlock);
        const auto foreignBytes = foreign.SavedBytes();
        // A fresh foreign instance must still produce bytes, so the foreign-product case tests
        // real data.
        ASSERT_FALSE(foreignBytes.empty());

        target.ConnectAll(64);
        target.Activate();
        target.Run(64);
        // A snapshot taken after activation and one run. Every refused case must leave exactly
        // these bytes.
        const auto before = target.SavedBytes();
        const std::vector<std::uint8_t>& bytes = OurProperty(good).value;
        struct Case {
            const char* what;
            StateTable table;
        };
        std::vector<Case> cases;
        // Each case copies the good table and alters only our property in it, so each case differs
        // from good in one way.
        auto with = [&](const char* what, auto change) {
            StateTable t = good;
            change(OurProperty(t));
            cases.push_back({what, t});
        };
        with("wrong type",
             [](StoredProperty& p) { p.type = World::Get().Urids().Map(LV2_ATOM__String); });
        with("one byte more", [](StoredProperty& p) { p.value.push_back(0); });
        with("truncated", [&](StoredProperty& p) { p.value.resize(bytes.size() / 2); });
        with("last byte missing", [&](StoredProperty& p) { p.value.pop_back(); });
        with("empty", [](StoredProperty& p) { p.value.clear(); });
        with("damaged magic", [](StoredProperty& p) { p.value[0] ^= 0x20; });
        with("chunk length past the end", [](StoredProperty& p) {
            // The chunk length field follows magic, layout, id and three words.
            const std::size_t idLength = p.value[8];
            // Byte 8 is read as the id length. With an id length of 4, for example, byte 24 is
            // overwritten with 0xff.
            p.value[20 + idLength] = 0xff;
        });
        with("foreign product", [&](StoredProperty& p) { p.value = foreignBytes; });
        // A table with no property at all, as opposed to the empty value above.
        cases.push_back({"missing", StateTable{}});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each refused restore is followed by a run, and the bytes must still equal the
            // earlier snapshot. A refusal therefore changes nothing, even after processing.
            EXPECT_NE(target.Restore(c.table), LV2_STATE_SUCCESS);
            target.Run(64);
            EXPECT_EQ(target.SavedBytes(), before);
        }
        // The good state is still accepted afterwards, so the refusals left the instance able to
        // restore.
        EXPECT_EQ(target.Restore(good), LV2_STATE_SUCCESS);
        EXPECT_EQ(target.SavedBytes(), bytes);
    }
}
