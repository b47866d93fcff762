// The exported VST 2 entry of a plug-in library built from one product:
// VSTPluginMain, and main, the older name of the same function.
#include "framework/core/ProductInfo.h"
#include "framework/vst2/EntryPoint.h"

#if defined(_WIN32)
// The .def file exports VSTPluginMain and maps main to it.
#define VEXIL_ENTRY_EXPORT
#else
#define VEXIL_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VEXIL_ENTRY_EXPORT vexil::vst2::AEffect* VSTCALLBACK
VSTPluginMain(vexil::vst2::audioMasterCallback audioMaster) {
    return vexil::vst2::CreateVexilEffect(audioMaster, vexil::ThisProduct().create);
}

#if !defined(_WIN32)
extern "C" VEXIL_ENTRY_EXPORT __attribute__((alias("VSTPluginMain"))) vexil::vst2::AEffect*
VexilMainAlias(vexil::vst2::audioMasterCallback audioMaster) __asm__("main");
#endif
