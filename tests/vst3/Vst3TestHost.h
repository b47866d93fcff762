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
T* Query(vst3::FUnknown* object) {
    void* out = nullptr;
    const vst3::UidBytes iid = vst3::NativeBytes(T::kIid);
    if (!object || object->queryInterface(iid.b, &out) != vst3::kResultOk) return nullptr;
    return static_cast<T*>(out);
}

class Module {
  public:
    explicit Module(const std::string& bundle);  // fails the test when it cannot
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    vst3::IPluginFactory3* Factory() const { return factory_; }
    // The component's class id from the factory's first class.
    const char* ClassId() const { return cid_; }

  private:
    void* handle_ = nullptr;
    vst3::IPluginFactory3* factory_ = nullptr;
    char cid_[16] = {};
};

// Reference counting shared by the host's objects.
using vhost::vst3host::Counted;

// quorvex-host's stream over bytes, reading at most `piece` bytes a call and
// failing every call after `failAfter` bytes (when not negative).
class MemoryStream final : public vhost::vst3host::MemoryStream {
  public:
    explicit MemoryStream(std::vector<std::uint8_t> data = {}) { bytes = std::move(data); }
    vst3::tresult VST3_API read(void* buffer, vst3::int32 n, vst3::int32* got) override;
    std::size_t piece = 1u << 30;
    std::int64_t failAfter = -1;
};

// Parameter changes as quorvex-host hands them over.
using vhost::vst3host::ParamChanges;
using vhost::vst3host::ParamQueue;

struct HandlerCall {
    char what;  // 'b' begin, 'p' perform, 'e' end, 'r' restart
    vst3::ParamID id;
    double value;
};

class Handler final : public Counted<vst3::IComponentHandler> {
  public:
    vst3::tresult VST3_API beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API endEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API restartComponent(vst3::int32 flags) override;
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

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    Handler handler;

    bool Activate(double rate, int maxBlock, vst3::int32 sampleSize = vst3::kSample64);
    void Deactivate();

    std::vector<std::uint8_t> Save();
    vst3::tresult Load(MemoryStream& stream);
    std::vector<double> Values();  // getParamNormalized of every parameter
    std::string Text(vst3::ParamID id, double normalized);
    int ParamCount() { return controller->getParameterCount(); }

    // One block of audio; side may be empty.
    vst3::tresult Process64(std::vector<std::vector<double>>& in,
                            std::vector<std::vector<double>>& side,
                            std::vector<std::vector<double>>& out, ParamChanges* changes = nullptr,
                            const vst3::ProcessContext* context = nullptr,
                            ParamChanges* outChanges = nullptr);
    vst3::tresult Process32(std::vector<std::vector<float>>& in,
                            std::vector<std::vector<float>>& out, ParamChanges* changes = nullptr);
    // The output's silence flags: handed in (as a host pre-fills them) and
    // read back after each block.
    vst3::uint64 outputSilenceFlags = 0;

  private:
    bool active_ = false;
};

// 120 BPM, 4/4, playing from 0: the transport the VST 2 host library reports.
vst3::ProcessContext ContextAt(std::int64_t frame, double rate);

}  // namespace vst3_test
