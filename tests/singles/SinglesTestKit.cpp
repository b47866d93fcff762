/*
 * Provides one scripted host for the whole process, together with the host callback that answers a
 * plug-in's vendor, product and version questions from it. Tests fill in the host's fields before
 * opening a product, and the callback reads them on each query.
 */
#include "tests/singles/SinglesTestKit.h"

#include <cstring>

namespace singles_test {

ScriptedHost& Host() {
    // A function-local static is built on first use and is shared by every test in the process.
    static ScriptedHost host;
    return host;
}

vexil::vst2::VstIntPtr VSTCALLBACK ScriptedAudioMaster(vexil::vst2::AEffect*,
                                                       vexil::vst2::VstInt32 opcode,
                                                       vexil::vst2::VstInt32,
                                                       vexil::vst2::VstIntPtr, void* ptr, float) {
    ScriptedHost& h = Host();
    switch (opcode) {
        case vexil::vst2::audioMasterGetVendorString:
            if (ptr) std::strcpy(static_cast<char*>(ptr), h.vendor.c_str());
            return 1;
        case vexil::vst2::audioMasterGetProductString:
            // Only product-name questions are counted, so tests can see how often a plug-in asks.
            ++h.productQueries;
            if (ptr) std::strcpy(static_cast<char*>(ptr), h.product.c_str());
            return 1;
        case vexil::vst2::audioMasterGetVendorVersion:
            return h.vendorVersion;
        // Any other opcode is answered with 0.
        default:
            return 0;
    }
}

}  // namespace singles_test
