// What a product is, stated once: its identity in every format, its
// parameters' and programs' counts and its channel layouts. Each format
// adapter takes from here what its format needs; the product's constructor
// hands it to the plug-in model.
#pragma once

#include <cstdint>

namespace vexil {

class VexilBase;

// Four characters as one big-endian number, the way four-character ids are written.
constexpr std::int32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// What kind of effect a product is, for the categories and features the
// formats announce.
enum class EffectKind : std::int32_t {
    MultiEffect,
    Phaser,
    Chorus,
    Distortion,
    Utility,
};

// The identity the VST 2 adapter gives the host, exactly as it always has.
struct Vst2Identity {
    const char* effectName;
    const char* productName;
    std::int32_t uniqueId;
    std::int32_t vendorId;
    // The multi-effect runs the host adjustment at the host's open call and
    // also recognises the "orion" host; the others at a vendor-specific call.
    bool multiEffectHostTable;
};

struct ProductInfo {
    // The product's name as users see it, e.g. "Quorvex Phaser".
    const char* name;
    // Stable reverse-domain identifier, e.g. "com.norvu.quorvex.phaser".
    const char* id;
    const char* vendor;
    const char* url;
    const char* email;
    const char* description;
    // 0xMMmmbb: major, minor, bug-fix.
    std::int32_t version;
    EffectKind kind;

    int numParams;
    int numPresets;
    // Channel configurations as "in-out" pairs, e.g. "1-1 2-2".
    const char* channelIO;
    // Inputs 3 and 4 are a stereo side chain (not part of the main bus).
    bool sideChainInputs;
    int latency;
    bool doesMidi;
    bool usesChunks;
    bool isInstrument;

    Vst2Identity vst2;
};

// The one product a plug-in library holds: its description and how to make
// an instance. Defined by VEXIL_PRODUCT in the product's own sources and
// used by every format's entry point.
struct ProductEntry {
    const ProductInfo* info;
    VexilBase* (*create)();
};

const ProductEntry& ThisProduct();

}  // namespace vexil

#define VEXIL_PRODUCT(ProductClass)                                    \
    const ::vexil::ProductEntry& ::vexil::ThisProduct() {              \
        static const ::vexil::ProductEntry entry{                      \
            &ProductClass::Description(),                              \
            []() -> ::vexil::VexilBase* { return new ProductClass; }}; \
        return entry;                                                  \
    }
