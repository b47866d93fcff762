/*
 * These tests cover how the VST2 adapter names its host. They check a table of vendor and product
 * strings mapped to ids under both adjustment styles, and a query that asks the host once and
 * caches the id with a decoded version. They also check the trace line that names the host, and
 * the adjustment that drops side-chain inputs for Audition, and for Orion in multi-effect style.
 * FakeHost scripts the host's answers and counts each request.
 */
#include <gtest/gtest.h>

#include "framework/platform/Trace.h"
#include "tests/vst/FakeHost.h"

// Only the Orion row differs between the styles: 18 in multi-effect, 0 in single. "Cubase with
// reaper inside" giving 1 shows that the REAPER match wins over Cubase. "Live 9" counts only with
// the vendor Ableton. Empty and null strings give 0.
TEST(HostIdentification, Table) {
    const struct {
        const char* vendor;
        const char* product;
        int single;
        int multi;
    } cases[] = {
        {"", "REAPER", 1, 1},
        {"", "Cubase with reaper inside", 1, 1},
        {"Steinberg", "Cubase VST", 3, 3},
        {"", "Nuendo", 4, 4},
        {"", "Cakewalk Sonar", 5, 5},
        {"", "Samplitude", 8, 8},
        {"Image-Line", "Fruity Wrapper", 7, 7},
        {"Ableton", "Live 9", 9, 9},
        {"Other", "Live 9", 0, 0},
        {"", "Melodyne", 12, 12},
        {"", "vstmanlib", 13, 13},
        {"", "com.apple.audio.aulab", 14, 14},
        {"", "Forte", 15, 15},
        {"", "Chainer", 16, 16},
        {"Adobe", "Audition", 17, 17},
        {"", "Orion", 0, 18},
        {"", "", 0, 0},
        {nullptr, nullptr, 0, 0},
    };
    // One instance serves every row, because IdentifyHost takes the strings directly instead of
    // asking the host.
    Instance it;
    for (const auto& c : cases) {
        it.vst->SetHostAdjustmentStyle(vexil::vst2::HostAdjustmentStyle::SingleEffect);
        EXPECT_EQ(it.vst->IdentifyHost(c.vendor, c.product), c.single) << c.product;
        it.vst->SetHostAdjustmentStyle(vexil::vst2::HostAdjustmentStyle::MultiEffect);
        EXPECT_EQ(it.vst->IdentifyHost(c.vendor, c.product), c.multi) << c.product;
    }
}

// The version answer is read as decimal digit pairs, major*65536 + minor*256 + patch. For example,
// 20105 splits as 2.01.05, giving 131333, and 302 splits as 0.3.2, giving 770. An empty product
// skips the version request entirely.
TEST(HostIdentification, AskedOnceWithTheVersionDecoded) {
    const struct {
        const char* product;
        vexil::vst2::VstIntPtr answer;
        int stored;
        int versionCalls;
    } cases[] = {{"Reaper", 302, 770, 1},
                 {"Reaper", 0, 0, 1},
                 {"", 302, 0, 0},
                 {"Cubase", 20105, 2 * 65536 + 256 + 5, 1}};
    for (const auto& c : cases) {
        Instance it;
        it.host.product = c.product;
        it.host.vendorVersion = c.answer;
        const int id = it.vst->QueryHost();
        EXPECT_EQ(it.vst->HostVersion(), c.stored) << c.product << c.answer;
        EXPECT_EQ(it.host.Count(vexil::vst2::audioMasterGetVendorVersion), c.versionCalls);
        // The changed product would map to a different id if it were asked again. An unchanged id
        // and a single product request prove the cached answer is used.
        it.host.product = "Audition";
        EXPECT_EQ(it.vst->QueryHost(), id);  // never asked again
        EXPECT_EQ(it.host.Count(vexil::vst2::audioMasterGetProductString), 1);
    }
}

TEST(HostIdentification, TraceLineNamesTheHost) {
    // The variable is static so the capture-free lambda, passed as a plain hook, can still write
    // to it. Only lines traced from SetHost are kept, and the previous hook is put back at the
    // end.
    static std::string line;
    vexil::TraceHook previous =
        vexil::SetTraceHook([](const char* function, const char* format, va_list args) {
            if (std::string(function) != "SetHost") return;
            char text[512];
            std::vsnprintf(text, sizeof text, format, args);
            line = text;
        });
    {
        Instance it;
        it.host.vendor = "Cockos";
        it.host.product = "REAPER";
        it.host.vendorVersion = 50203;
        it.vst->QueryHost();
        // 50203 decodes to 5.2.3.
        EXPECT_EQ(line, "host_known:Cockos:REAPER:v5.2.3");
    }
    {
        Instance it;
        it.host.product = "Thing";
        it.host.vendorVersion = 10100;
        it.vst->QueryHost();
        // 10100 decodes to 1.1.0, and the zero patch is not printed. The empty vendor leaves an
        // empty field between the colons.
        EXPECT_EQ(line, "host_unknown::Thing:v1.1");
    }
    vexil::SetTraceHook(previous);
}

// In single-effect style the cut happens at the first effVendorSpecific call. A later four-channel
// input arrangement reconnects the side chain, and a second vendor-specific call does not cut it
// again.
TEST(HostIdentification, AuditionLosesTheSideChainInputsOnce) {
    {
        Instance it;  // single-effect style: at the first vendor-specific call
        it.host.product = "Adobe Audition";
        it.Call(vexil::vst2::effOpen);
        EXPECT_EQ(it.plug->ConnectedInputs(), 4);
        it.Call(vexil::vst2::effVendorSpecific, 0, 0, nullptr, 0);
        EXPECT_EQ(it.plug->ConnectedInputs(), 2);
        EXPECT_FALSE(it.Connections().sideChain);
        EXPECT_TRUE(it.Connections().right);
        // A null arrangement is sent before the four-channel one. Only after the four-channel one
        // is the side chain read again.
        it.Call(vexil::vst2::effSetSpeakerArrangement, 0, 0, nullptr);
        vexil::vst2::VstSpeakerArrangement four{};
        four.numChannels = 4;
        it.Call(vexil::vst2::effSetSpeakerArrangement, 0,
                reinterpret_cast<vexil::vst2::VstIntPtr>(&four), nullptr);
        it.Call(vexil::vst2::effVendorSpecific, 0, 0, nullptr, 0);  // only the first one counts
        EXPECT_TRUE(it.Connections().sideChain);
    }
    {
        // In multi-effect style the cut already happens at effOpen.
        Instance it;  // multi-effect style: at effOpen, "orion" counts too
        it.vst->SetHostAdjustmentStyle(vexil::vst2::HostAdjustmentStyle::MultiEffect);
        it.host.product = "Orion";
        it.Call(vexil::vst2::effOpen);
        EXPECT_EQ(it.vst->HostId(), 18);
        EXPECT_EQ(it.plug->ConnectedInputs(), 2);
        EXPECT_FALSE(it.Connections().sideChain);
    }
}
