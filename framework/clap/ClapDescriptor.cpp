/*
 * Builds the product's CLAP descriptor once, on the first call, from its ProductInfo. Absent
 * vendor, url and description become empty strings. The packed version number is formatted as
 * dotted text, and a null-terminated feature list is picked by effect kind. Later calls return
 * that same descriptor whatever info they pass.
 */
#include "framework/clap/ClapDescriptor.h"

#include <cstdio>

namespace vexil::clap {

namespace {

// Every list ends in nullptr, as the features field needs. Kinds other than the four named get the
// utility list. The arrays are static, so the returned pointer outlives the call.
const char* const* FeaturesOf(EffectKind kind) {
    static const char* const multi[] = {"audio-effect", "multi-effects", "filter", "distortion",
                                        "phaser",       "chorus",        "stereo", nullptr};
    static const char* const phaser[] = {"audio-effect", "phaser", "stereo", "mono", nullptr};
    static const char* const chorus[] = {"audio-effect", "chorus", "stereo", "mono", nullptr};
    static const char* const drive[] = {"audio-effect", "distortion", "stereo", "mono", nullptr};
    static const char* const utility[] = {"audio-effect", "utility", "stereo", nullptr};
    switch (kind) {
        case EffectKind::MultiEffect:
            return multi;
        case EffectKind::Phaser:
            return phaser;
        case EffectKind::Chorus:
            return chorus;
        case EffectKind::Distortion:
            return drive;
        default:
            return utility;
    }
}

}  // namespace

const clap_plugin_descriptor_t& DescriptorFor(const ProductInfo& info) {
    // The buffer is static so that d.version still points at live text after the lambda returns.
    static char version[32];
    // The static is initialised once, and thread-safely, by the language rules, so only the info
    // given on the first call is ever used.
    static const clap_plugin_descriptor_t descriptor = [&info] {
        // Each part is one byte, so version 0x010203 gives "1.2.3". The longest possible text is
        // "255.255.255", 11 characters plus the terminator, well within 32.
        std::snprintf(version, sizeof version, "%d.%d.%d", (info.version >> 16) & 0xFF,
                      (info.version >> 8) & 0xFF, info.version & 0xFF);
        clap_plugin_descriptor_t d{};
        d.clap_version = CLAP_VERSION;
        d.id = info.id;
        d.name = info.name;
        d.vendor = info.vendor ? info.vendor : "";
        d.url = info.url ? info.url : "";
        d.manual_url = "";
        d.support_url = info.url ? info.url : "";
        d.version = version;
        d.description = info.description ? info.description : "";
        d.features = FeaturesOf(info.kind);
        return d;
    }();
    return descriptor;
}

}  // namespace vexil::clap
