// Writes the moduleinfo.json of a product's VST 3 bundle from the module's
// own factory, linked in, so that the file cannot disagree with what the
// library answers. Hosts read it to list the class without loading the
// library. Run after each build where the build machine can run it.
//
//   moduleinfogen <output file>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/vst3/Vst3Abi.h"

// Resolved at link time from the module this tool is built with, so the listing comes from the
// factory that module exports.
extern "C" vexil::vst3::IPluginFactory* VST3_API GetPluginFactory();

namespace vexil::vst3 {
namespace {

std::string Quoted(const char* text, std::size_t size) {
    std::string out = "\"";
    for (std::size_t i = 0; i < size && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The class id as hosts write it: its four words in hexadecimal, read back
// from the bytes in this platform's order (see ToBytes).
std::string ClassId(const TUID cid) {
    // at reads the byte as unsigned, so a negative char cannot spread its sign into the upper
    // bits; big joins four bytes, most significant first.
    auto at = [&](int i) { return std::uint32_t(std::uint8_t(cid[i])); };
    auto big = [&](int i) { return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3); };
    Uid id{big(0), big(4), big(8), big(12)};
    // In Windows order the first word is stored low byte first, and the second as two 16-bit
    // halves, each low byte first. For example, bytes 4..7 of 0x34 0x12 0x78 0x56 give l2 =
    // 0x12345678, while l3 and l4 stay as read by big.
    if (kWindowsIdOrder) {
        id.l1 = at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
        id.l2 = at(6) | at(7) << 8 | at(4) << 16 | at(5) << 24;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", id.l1, id.l2, id.l3, id.l4);
    return text;
}

// Splits the '|'-separated text into a JSON array and skips empty pieces, so "Fx||Delay|" gives
// ["Fx", "Delay"]. A missing bar makes find return npos, which min clamps to the end, and from <=
// size lets the piece after the last bar be taken.
std::string SubCategories(const char* text, std::size_t size) {
    const std::string all(text, strnlen(text, size));
    std::string out = "[";
    std::size_t from = 0;
    while (from <= all.size()) {
        const std::size_t bar = std::min(all.find('|', from), all.size());
        if (bar > from) {
            if (out.size() > 1) out += ", ";
            out += Quoted(all.c_str() + from, bar - from);
        }
        from = bar + 1;
    }
    return out + "]";
}

const char* Flag(bool on) {
    return on ? "true" : "false";
}

}  // namespace

// Writes the module description of the library this tool is linked with.
int WriteModuleInfo(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argc > 0 ? argv[0] : "moduleinfogen");
        return 2;
    }
    IPluginFactory* factory = GetPluginFactory();
    void* obj = nullptr;
    const UidBytes iid2 = NativeBytes(IPluginFactory2::kIid);
    // The class info fields written below come only through IPluginFactory2; its reference and the
    // factory's are released once the loop is done.
    if (!factory || factory->queryInterface(iid2.b, &obj) != kResultOk || !obj) {
        std::fprintf(stderr, "moduleinfogen: the module has no IPluginFactory2\n");
        return 1;
    }
    auto* factory2 = static_cast<IPluginFactory2*>(obj);
    PFactoryInfo f{};
    factory->getFactoryInfo(&f);
    std::string json = "{\n";
    std::string moduleName, moduleVersion, classes;
    for (int32 i = 0, n = factory2->countClasses(); i < n; ++i) {
        PClassInfo2 c{};
        if (factory2->getClassInfo2(i, &c) != kResultOk) {
            std::fprintf(stderr, "moduleinfogen: class %d has no info\n", i);
            return 1;
        }
        // The module's name and version are taken from the first class listed.
        if (i == 0) {
            moduleName = Quoted(c.name, sizeof c.name);
            moduleVersion = Quoted(c.version, sizeof c.version);
        }
        // A comma goes before each class after the first, so the array never ends in a trailing
        // comma.
        classes += std::string(i ? ",\n" : "") + "    {\n      \"CID\": \"" + ClassId(c.cid) +
                   "\",\n      \"Category\": " + Quoted(c.category, sizeof c.category) +
                   ",\n      \"Name\": " + Quoted(c.name, sizeof c.name) +
                   ",\n      \"Vendor\": " + Quoted(c.vendor, sizeof c.vendor) +
                   ",\n      \"Version\": " + Quoted(c.version, sizeof c.version) +
                   ",\n      \"SDKVersion\": " + Quoted(c.sdkVersion, sizeof c.sdkVersion) +
                   ",\n      \"Sub Categories\": " +
                   SubCategories(c.subCategories, sizeof c.subCategories) +
                   ",\n      \"Class Flags\": " + std::to_string(c.classFlags) +
                   ",\n      \"Cardinality\": " + std::to_string(c.cardinality) +
                   ",\n      \"Snapshots\": []\n    }";
    }
    factory2->release();
    factory->release();
    // Each flag is the masked value turned into bool, so any set bit in the mask gives true.
    json += "  \"Name\": " + moduleName + ",\n  \"Version\": " + moduleVersion +
            ",\n  \"Factory Info\": {\n    \"Vendor\": " + Quoted(f.vendor, sizeof f.vendor) +
            ",\n    \"URL\": " + Quoted(f.url, sizeof f.url) +
            ",\n    \"E-Mail\": " + Quoted(f.email, sizeof f.email) +
            ",\n    \"Flags\": {\n      \"Unicode\": " + Flag(f.flags & kFactoryUnicode) +
            ",\n      \"Classes Discardable\": " + Flag(f.flags & 1) +
            ",\n      \"Component Non Discardable\": " + Flag(f.flags & 8) +
            "\n    }\n  },\n  \"Compatibility\": [],\n  \"Classes\": [\n" + classes + "\n  ]\n}\n";
    // Binary mode writes the \n line ends unchanged on every platform. fclose is checked as well,
    // because buffered bytes may only fail when they are flushed.
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(json.data(), 1, json.size(), out) != json.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "moduleinfogen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

}  // namespace vexil::vst3

int main(int argc, char** argv) {
    return vexil::vst3::WriteModuleInfo(argc, argv);
}
