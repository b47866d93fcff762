// A small VST 3 host for the tests: loads a built bundle the way a host does
// (the library in the bundle, the module entry, GetPluginFactory) and drives
// instances only through the interfaces. The host's own objects (streams,
// parameter changes, handler, run loop) count their references so that the
// tests can see the plug-in hand every one back.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framework/vst3/Vst3Abi.h"
#include "host/vst3/Vst3HostObjects.h"

namespace vst3_test {

struct Product {
    const char* file;  // the bundle's stem
    bool sideChain;
    bool mono;
};
const std::vector<Product>& Products();
std::string BundlePath(const char* file);
std::string Vst2Path(const char* file);

// Queries an interface by its declaration; null when it is not there.
template <class T>
T* Query(vexil::vst3::FUnknown* object) {
    void* out = nullptr;
    const vexil::vst3::UidBytes iid = vexil::vst3::NativeBytes(T::kIid);
    if (!object || object->queryInterface(iid.b, &out) != vexil::vst3::kResultOk) return nullptr;
    return static_cast<T*>(out);
}

class Module {
  public:
    explicit Module(const std::string& bundle);  // fails the test when it cannot
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    vexil::vst3::IPluginFactory3* Factory() const { return factory_; }
    // The component's class id from the factory's first class.
    const char* ClassId() const { return cid_; }

  private:
    void* handle_ = nullptr;
    vexil::vst3::IPluginFactory3* factory_ = nullptr;
    char cid_[16] = {};
};

// Reference counting shared by the host's objects.
using vhost::vst3::Counted;

// quorvex-host's stream over bytes, reading at most `piece` bytes a call and
// failing every call after `failAfter` bytes (when not negative).
class MemoryStream final : public vhost::vst3::MemoryStream {
  public:
    explicit MemoryStream(std::vector<std::uint8_t> data = {}) { bytes = std::move(data); }
    vexil::vst3::tresult VST3_API read(void* buffer, vexil::vst3::int32 n,
                                       vexil::vst3::int32* got) override;
    std::size_t piece = 1u << 30;
    std::int64_t failAfter = -1;
};

// Parameter changes as quorvex-host hands them over.
using vhost::vst3::ParamChanges;
using vhost::vst3::ParamQueue;

struct HandlerCall {
    char what;  // 'b' begin, 'p' perform, 'e' end, 'r' restart
    vexil::vst3::ParamID id;
    double value;
};

class Handler final : public Counted<vexil::vst3::IComponentHandler> {
  public:
    vexil::vst3::tresult VST3_API beginEdit(vexil::vst3::ParamID id) override;
    vexil::vst3::tresult VST3_API performEdit(vexil::vst3::ParamID id,
                                              vexil::vst3::ParamValue value) override;
    vexil::vst3::tresult VST3_API endEdit(vexil::vst3::ParamID id) override;
    vexil::vst3::tresult VST3_API restartComponent(vexil::vst3::int32 flags) override;
    std::vector<HandlerCall> calls;
};

// One instance: component, processor and controller interfaces of the
// object the factory made, initialised with a handler.
class Instance {
  public:
    explicit Instance(const Module& module);
    ~Instance();  // deactivates if needed, terminates and releases
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    vexil::vst3::IComponent* component = nullptr;
    vexil::vst3::IAudioProcessor* processor = nullptr;
    vexil::vst3::IEditController* controller = nullptr;
    Handler handler;

    bool Activate(double rate, int maxBlock,
                  vexil::vst3::int32 sampleSize = vexil::vst3::kSample64);
    void Deactivate();

    std::vector<std::uint8_t> Save();
    vexil::vst3::tresult Load(MemoryStream& stream);
    std::vector<double> Values();  // getParamNormalized of every parameter
    std::string Text(vexil::vst3::ParamID id, double normalized);
    int ParamCount() { return controller->getParameterCount(); }

    // One block of audio; side may be empty.
    vexil::vst3::tresult Process64(std::vector<std::vector<double>>& in,
                                   std::vector<std::vector<double>>& side,
                                   std::vector<std::vector<double>>& out,
                                   ParamChanges* changes = nullptr,
                                   const vexil::vst3::ProcessContext* context = nullptr,
                                   ParamChanges* outChanges = nullptr);
    vexil::vst3::tresult Process32(std::vector<std::vector<float>>& in,
                                   std::vector<std::vector<float>>& out,
                                   ParamChanges* changes = nullptr);
    // The output's silence flags: handed in (as a host pre-fills them) and
    // read back after each block.
    vexil::vst3::uint64 outputSilenceFlags = 0;

  private:
    bool active_ = false;
};

// 120 BPM, 4/4, playing from 0: the transport the VST 2 host library reports.
vexil::vst3::ProcessContext ContextAt(std::int64_t frame, double rate);

}  // namespace vst3_test
