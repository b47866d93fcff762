#include "framework/vst2/EntryPoint.h"

#include <new>

#include "framework/platform/Module.h"
#include "framework/platform/RecursiveLock.h"
#include "framework/platform/Trace.h"

namespace vexil::vst2 {

AEffect* CreateVexilEffect(audioMasterCallback audioMaster, VexilProductFactory create) {
    // Naming the module here also keeps the library's load notification
    // (which stores the module handle) in every plug-in.
    VEXIL_TRACE("%p:%s", ModuleHandle(), ModulePath());
    if (!create) return nullptr;
    ScopedLock hold(ConstructionLock());
    VexilVST* vst = nullptr;
    try {
        VexilBase* plug = create();
        if (!plug) return nullptr;
        vst = new VexilVST(audioMaster, plug);
    } catch (...) {
        // No exception may reach the host: a failed creation is a null effect.
        return nullptr;
    }
    VexilBase& plug = vst->Plug();
    vst->Port().EnsureDefaultProgram();
    AEffect* effect = vst->Effect();
    if (effect->numPrograms < plug.NPresets()) effect->numPrograms = plug.NPresets();
    if (effect->numPrograms < 1) effect->numPrograms = 1;
    return effect;
}

}  // namespace vexil::vst2
