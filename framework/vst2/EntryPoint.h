// The VST 2 entry point of a plug-in library: VSTPluginMain (and main, the
// older name of the same function) create the library's product
// (ThisProduct) inside a VST 2 adapter.
#pragma once

#include "framework/vst2/VexilVST.h"

namespace vexil::vst2 {

using VexilProductFactory = VexilBase* (*)();

// Creates the product under the process-wide construction lock, gives it a
// default program when it has none, and returns its effect record, or null
// when creation failed.
AEffect* CreateVexilEffect(audioMasterCallback audioMaster, VexilProductFactory create);

}  // namespace vexil::vst2
