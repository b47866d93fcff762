// Writes the Turtle description of a product's LV2 bundle from the product
// itself: manifest.ttl, <name>.ttl with every port, and one preset file per
// factory program. Run at build time, so the description cannot drift from
// the code.
//
//   ttlgen <bundle dir> <binary file name> <plug-in ttl name>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "framework/core/VexilBase.h"
#include "framework/lv2/ttlgen/TtlWriter.h"

namespace vexil::lv2 {

int WriteTurtle(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle dir> <binary file name> <plug-in ttl name>\n",
                     argc > 0 ? argv[0] : "ttlgen");
        return 2;
    }
    try {
        const ProductEntry& entry = ThisProduct();
        std::unique_ptr<VexilBase> fresh(entry.create());
        std::unique_ptr<VexilBase> programs(entry.create());
        Bundle bundle = Describe(*fresh, *programs);
        std::string error;
        if (!WriteBundle(bundle, argv[1], argv[2], argv[3], error)) {
            std::fprintf(stderr, "ttlgen: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ttlgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace vexil::lv2

int main(int argc, char** argv) {
    return vexil::lv2::WriteTurtle(argc, argv);
}
