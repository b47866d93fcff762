// Maps the host's vendor and product texts to a host number.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "framework/platform/Trace.h"
#include "framework/vst2/VexilVST.h"

namespace vexil::vst2 {

namespace {

// Lowercases every byte of the 256-byte buffer after the copy, so the substring searches below
// ignore case.
void LowerCopy(char (&dst)[256], const char* src) {
    CopyText(dst, sizeof dst, src);
    for (char& c : dst) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

int VexilVST::IdentifyHost(const char* vendor, const char* product) const {
    char v[256];
    char p[256];
    LowerCopy(v, vendor);
    LowerCopy(p, product);
    struct Rule {
        const char* text;
        int id;
    };
    // Each table is searched in order against the product text only, and the first rule whose text
    // appears anywhere in it wins; a product text holding both cubase and nuendo gets 3.
    static constexpr Rule kBeforeLive[] = {{"reaper", 1},   {"cubase", 3},     {"nuendo", 4},
                                           {"cakewalk", 5}, {"samplitude", 8}, {"fruity", 7}};
    static constexpr Rule kAfterLive[] = {
        {"melodyne", 12}, {"vstmanlib", 13}, {"com.apple.audio.aulab", 14},
        {"forte", 15},    {"chainer", 16},   {"audition", 17}};
    for (const Rule& r : kBeforeLive)
        if (std::strstr(p, r.text)) return r.id;
    // The only rule that reads the vendor needs both texts to match, and it sits between the
    // tables, so a product text containing reaper still gets 1 under an Ableton vendor.
    if (std::strstr(v, "ableton") && std::strstr(p, "live")) return 9;
    for (const Rule& r : kAfterLive)
        if (std::strstr(p, r.text)) return r.id;
    if (hostTableHasOrion_ && std::strstr(p, "orion")) return 18;
    return 0;
}

void VexilVST::SetHost(const char* vendor, const char* product, int version) {
    hostId_ = IdentifyHost(vendor, product);
    hostVersion_ = version;
    // Unpacks major, minor and bugfix from 16, 8 and 8 bits; 0x050100 prints as v5.1 because
    // trailing zero parts are dropped.
    const int major = (version >> 16) & 0xFFFF;
    const int minor = (version >> 8) & 0xFF;
    const int bugfix = version & 0xFF;
    char versionText[48];
    if (bugfix != 0)
        std::snprintf(versionText, sizeof versionText, "v%d.%d.%d", major, minor, bugfix);
    else if (minor != 0)
        std::snprintf(versionText, sizeof versionText, "v%d.%d", major, minor);
    else
        std::snprintf(versionText, sizeof versionText, "v%d", major);
    VEXIL_TRACE("host_%sknown:%s:%s:%s", hostId_ == 0 ? "un" : "", vendor ? vendor : "",
                product ? product : "", versionText);
}

}  // namespace vexil::vst2
