// The module's exports: the factory for the one product this library holds
// (GetPluginFactory) and the platform's module entry and exit functions.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "framework/core/ProductInfo.h"
#include "framework/core/VexilBase.h"
#include "framework/platform/Module.h"
#include "framework/platform/RecursiveLock.h"
#include "framework/platform/Trace.h"
#include "framework/vst3/Vst3ClassInfo.h"
#include "framework/vst3/Vst3Plugin.h"
#include "framework/vst3/Vst3Text.h"
#include "framework/vst3/Vst3View.h"

namespace vexil::vst3 {
namespace {

// gModuleCount counts entry calls minus exit calls and is held at zero or above; the mutex
// serialises Enter and Leave against each other.
std::mutex gModuleLock;
int gModuleCount = 0;

const ProductInfo& Info() {
    return *vexil::ThisProduct().info;
}

// The module's only factory, a static object that describes and creates exactly one class, at
// index 0. Its reference count is never used to delete it.
class Factory final : public IPluginFactory3 {
  public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        // Every factory interface version resolves to the same pointer, because IPluginFactory3
        // extends the older factory interfaces.
        if (SameId(iid, FUnknown::kIid) || SameId(iid, IPluginFactory::kIid) ||
            SameId(iid, IPluginFactory2::kIid) || SameId(iid, IPluginFactory3::kIid)) {
            *obj = static_cast<IPluginFactory3*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // One factory for the module's life; the count is kept for hosts that
    // check it.
    uint32 VST3_API addRef() override { return refs_.fetch_add(1) + 1; }
    uint32 VST3_API release() override {
        // The count never goes below zero: at zero it stays unchanged and 0 is returned.
        const uint32 left = refs_.load() > 0 ? refs_.fetch_sub(1) - 1 : 0;
        return left;
    }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        CopyText(info->vendor, sizeof info->vendor, Info().vendor);
        CopyText(info->url, sizeof info->url, Info().url);
        CopyText(info->email, sizeof info->email, Info().email);
        // kFactoryUnicode tells hosts that the class texts are available as UTF-16 through
        // getClassInfoUnicode.
        info->flags = kFactoryUnicode;
        return kResultOk;
    }
    int32 VST3_API countClasses() override { return 1; }
    tresult VST3_API getClassInfo(int32 index, PClassInfo* info) override {
        // Only index 0 exists, which matches countClasses.
        if (index != 0 || !info) return kInvalidArgument;
        FillClassInfo(Info(), *info);
        return kResultOk;
    }
    tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        FillClassInfo(Info(), *info);
        return kResultOk;
    }
    tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        FillClassInfo(Info(), *info);
        return kResultOk;
    }
    tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        // Only the class id from ComponentId is created. A null id, or any other class, gives
        // kNoInterface with *obj left null.
        if (!cid || !iid || !SameId(cid, ComponentId(Info()))) return kNoInterface;
        // Naming the module here keeps the library's load notification (which
        // stores the module handle the editor's images are found by).
        VEXIL_TRACE("%p:%s", vexil::ModuleHandle(), vexil::ModulePath());
        Vst3Plugin* plugin = nullptr;
        try {
            // The product is constructed under ConstructionLock. Any exception from create or new
            // is reported as kOutOfMemory, and a null product gives the same result.
            vexil::ScopedLock hold(vexil::ConstructionLock());
            VexilBase* plug = vexil::ThisProduct().create();
            if (!plug) return kOutOfMemory;
            plugin = new Vst3Plugin(plug);
        } catch (...) {
            return kOutOfMemory;
        }
        const tresult result = plugin->queryInterface(iid, obj);
        plugin->release();
        return result;
    }
    tresult VST3_API setHostContext(FUnknown* context) override {
        SetFactoryContext(context);
        return kResultOk;
    }

  private:
    std::atomic<uint32> refs_{0};
};

// Static storage keeps the factory alive for the module's whole life, so GetPluginFactory can hand
// out its address.
Factory gFactory;

bool Enter() {
    std::lock_guard<std::mutex> hold(gModuleLock);
    ++gModuleCount;
    return true;
}

bool Leave() {
    std::lock_guard<std::mutex> hold(gModuleLock);
    if (gModuleCount > 0) --gModuleCount;
    return true;
}

}  // namespace
}  // namespace vexil::vst3

#if defined(_WIN32)
#define QUORVEX_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define QUORVEX_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Each call adds a reference for the host to release, but the factory outlives all of them.
QUORVEX_VST3_EXPORT vexil::vst3::IPluginFactory* VST3_API GetPluginFactory() {
    vexil::vst3::gFactory.addRef();
    return &vexil::vst3::gFactory;
}

#if defined(_WIN32)
// Windows hosts call InitDll and ExitDll, other platforms call ModuleEntry and ModuleExit. Both
// paths only adjust the shared count and always report success.
QUORVEX_VST3_EXPORT bool InitDll() {
    return vexil::vst3::Enter();
}
QUORVEX_VST3_EXPORT bool ExitDll() {
    return vexil::vst3::Leave();
}
#else
QUORVEX_VST3_EXPORT bool ModuleEntry(void*) {
    return vexil::vst3::Enter();
}
QUORVEX_VST3_EXPORT bool ModuleExit() {
    return vexil::vst3::Leave();
}
#endif
