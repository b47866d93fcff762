/*
 * Builds the VST 3 class records that the factory hands to hosts, using the product's description.
 * A shared helper zeroes each record and sets its class id, cardinality and category. Each
 * overload then adds the text its record form carries, and the wide form converts its strings to
 * UTF-16.
 */
#include "framework/vst3/Vst3ClassInfo.h"

#include <cstdio>
#include <cstring>

#include "framework/core/IParameter.h"
#include "framework/vst3/Vst3Text.h"

namespace vexil::vst3 {

namespace {

// Formats the low three bytes of version as major.minor.patch, so 0x010203 gives "1.2.3"; any
// higher bits are dropped.
void Version(const ProductInfo& info, char* out, std::size_t size) {
    std::snprintf(out, size, "%d.%d.%d", (info.version >> 16) & 0xFF, (info.version >> 8) & 0xFF,
                  info.version & 0xFF);
}

template <class Record>
void FillCommon(const ProductInfo& info, Record& out) {
    // Zeroing first leaves every field that is not set below, and any unused text space, as zero
    // bytes.
    std::memset(&out, 0, sizeof out);
    // This is the same Uid that createInstance compares against, so the id a host reads here is
    // the one that creates the object.
    const UidBytes cid = NativeBytes(ComponentId(info));
    std::memcpy(out.cid, cid.b, sizeof out.cid);
    out.cardinality = kManyInstances;
    CopyText(out.category, sizeof out.category, kClassCategory);
}

}  // namespace

// The id is built from fixed four-character codes and the product's VST 2 vendor and unique ids,
// so it stays the same for as long as those ids do; two products with equal VST 2 ids get equal
// class ids.
Uid ComponentId(const ProductInfo& info) {
    return Uid{static_cast<std::uint32_t>(FourCC('Q', 'V', 'X', '3')),
               static_cast<std::uint32_t>(info.vst2.vendorId),
               static_cast<std::uint32_t>(info.vst2.uniqueId),
               static_cast<std::uint32_t>(FourCC('C', 'o', 'm', 'p'))};
}

// Any kind not listed falls to the default "Fx|Tools".
const char* SubCategories(EffectKind kind) {
    switch (kind) {
        case EffectKind::MultiEffect:
            return "Fx|Modulation|Filter|Distortion|Stereo";
        case EffectKind::Phaser:
        case EffectKind::Chorus:
            return "Fx|Modulation";
        case EffectKind::Distortion:
            return "Fx|Distortion";
        default:
            return "Fx|Tools";
    }
}

void FillClassInfo(const ProductInfo& info, PClassInfo& out) {
    FillCommon(info, out);
    CopyText(out.name, sizeof out.name, info.name);
}

void FillClassInfo(const ProductInfo& info, PClassInfo2& out) {
    FillCommon(info, out);
    CopyText(out.name, sizeof out.name, info.name);
    CopyText(out.subCategories, sizeof out.subCategories, SubCategories(info.kind));
    CopyText(out.vendor, sizeof out.vendor, info.vendor);
    Version(info, out.version, sizeof out.version);
    CopyText(out.sdkVersion, sizeof out.sdkVersion, kSdkVersion);
}

void FillClassInfo(const ProductInfo& info, PClassInfoW& out) {
    FillCommon(info, out);
    // The wide record takes UTF-16 names and versions, but subCategories stays a byte string
    // copied as in PClassInfo2.
    ToUtf16(out.name, 64, info.name);
    CopyText(out.subCategories, sizeof out.subCategories, SubCategories(info.kind));
    ToUtf16(out.vendor, 64, info.vendor);
    char version[64];
    Version(info, version, sizeof version);
    ToUtf16(out.version, 64, version);
    ToUtf16(out.sdkVersion, 64, kSdkVersion);
}

}  // namespace vexil::vst3
