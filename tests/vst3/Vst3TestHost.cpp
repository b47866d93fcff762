/*
 * Shared helpers for the VST3 tests. Module loads a bundle's shared library, calls its entry
 * function and holds an IPluginFactory3 from it. Instance creates one object from that factory and
 * uses it as component, processor and controller, with a recording Handler attached. It then
 * drives setup and activation, state through MemoryStream, and process calls built from plain
 * vectors of channels. An Instance runs code from the library its Module loaded, so the Module
 * must outlive every Instance made from it; the tests declare the Module first for this reason.
 */
#include "tests/vst3/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace vexil::vst3;

namespace vst3_test {

// A static local built on the first call. FactoryAndClassRecords relies on this order.
const std::vector<Product>& Products() {
    static const std::vector<Product> products{
        {"quorvex", true, false},
        {"quorvex_phaser", false, true},
        {"quorvex_chorus", false, true},
        {"quorvex_drive", false, true},
    };
    return products;
}

// For example, "quorvex" becomes the plug-in directory plus "/quorvex.vst3". Module later strips
// the five characters ".vst3" from this name.
std::string BundlePath(const char* file) {
    return std::string(QUORVEX_PLUGIN_DIR) + "/" + file + ".vst3";
}

std::string Vst2Path(const char* file) {
    return std::string(QUORVEX_PLUGIN_DIR) + "/" + file + VST3_TEST_VST2_SUFFIX;
}

// If there is no '/', find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
// kept. For example, on Linux "/d/quorvex.vst3" loads
// "/d/quorvex.vst3/Contents/x86_64-linux/quorvex.so".
Module::Module(const std::string& bundle) {
    std::string stem = bundle.substr(bundle.find_last_of('/') + 1);
    stem = stem.substr(0, stem.size() - 5);
#if defined(_WIN32)
    const std::string path = bundle + "/Contents/" + VST3_TEST_ARCH + "/" + stem + ".vst3";
    handle_ = LoadLibraryA(path.c_str());
    // Returns null when the library did not load, so every later lookup yields null instead of
    // touching a missing handle.
    auto symbol = [this](const char* name) {
        return handle_
                   ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                   : nullptr;
    };
    auto enter = reinterpret_cast<bool (*)()>(symbol("InitDll"));
    // A missing entry function counts as refused. Failures here are EXPECTs, so construction goes
    // on and factory_ may stay null; Instance checks for that.
    const bool entered = enter && enter();
#else
    const std::string path = bundle + "/Contents/x86_64-linux/" + stem + ".so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto symbol = [this](const char* name) { return handle_ ? dlsym(handle_, name) : nullptr; };
    auto enter = reinterpret_cast<bool (*)(void*)>(symbol("ModuleEntry"));
    const bool entered = enter && enter(handle_);
#endif
    EXPECT_NE(handle_, nullptr) << path;
    EXPECT_TRUE(entered) << path << ": module entry missing or refused";
    using GetFactory = IPluginFactory*(VST3_API*)();
    auto get = reinterpret_cast<GetFactory>(symbol("GetPluginFactory"));
    EXPECT_NE(get, nullptr) << path;
    IPluginFactory* factory = get ? get() : nullptr;
    // After Query takes its own reference, the one from GetPluginFactory is released, so factory_
    // holds exactly one reference, given back in the destructor.
    factory_ = Query<IPluginFactory3>(factory);
    if (factory) factory->release();
    EXPECT_NE(factory_, nullptr) << path << ": no IPluginFactory3";
    PClassInfo info{};
    // cid_ is the first class's id, and it is left unset if the record cannot be read.
    if (factory_ && factory_->getClassInfo(0, &info) == kResultOk)
        std::memcpy(cid_, info.cid, sizeof cid_);
}

// The factory is released before the exit function runs and the library unloads, because its code
// lives in that library.
Module::~Module() {
    if (factory_) factory_->release();
#if defined(_WIN32)
    if (handle_) {
        auto leave = reinterpret_cast<bool (*)()>(
            reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), "ExitDll")));
        if (leave) leave();
        FreeLibrary(static_cast<HMODULE>(handle_));
    }
#else
    if (handle_) {
        auto leave = reinterpret_cast<bool (*)()>(dlsym(handle_, "ModuleExit"));
        if (leave) leave();
        dlclose(handle_);
    }
#endif
}

// got is zeroed first, so every early return reports 0 bytes. A negative failAfter disables
// failing. The count is capped by n, piece and the bytes left. For example, with failAfter 12, at
// 10 and n 8, two bytes are read, and the next call fails. A subtraction past failAfter is only
// reached when at is below it.
tresult VST3_API MemoryStream::read(void* buffer, int32 n, int32* got) {
    if (got) *got = 0;
    if (n < 0 || !buffer) return kInvalidArgument;
    if (failAfter >= 0 && static_cast<std::int64_t>(at) >= failAfter) return kInternalError;
    std::size_t count = std::min<std::size_t>(
        {static_cast<std::size_t>(n), piece, bytes.size() - std::min(at, bytes.size())});
    if (failAfter >= 0)
        count = std::min<std::size_t>(count, static_cast<std::size_t>(failAfter) - at);
    if (count > 0) std::memcpy(buffer, bytes.data() + at, count);
    at += count;
    if (got) *got = static_cast<int32>(count);
    return kResultOk;
}

// Each callback is recorded as a tag letter, a parameter id and a value; restartComponent stores
// its flags as the value.
tresult VST3_API Handler::beginEdit(ParamID id) {
    calls.push_back({'b', id, 0.0});
    return kResultOk;
}
tresult VST3_API Handler::performEdit(ParamID id, ParamValue value) {
    calls.push_back({'p', id, value});
    return kResultOk;
}
tresult VST3_API Handler::endEdit(ParamID id) {
    calls.push_back({'e', id, 0.0});
    return kResultOk;
}
tresult VST3_API Handler::restartComponent(int32 flags) {
    calls.push_back({'r', 0, static_cast<double>(flags)});
    return kResultOk;
}

// On failure, component stays null, and the destructor then does nothing. The object is
// initialized with no host context.
Instance::Instance(const Module& module) {
    void* obj = nullptr;
    const UidBytes iid = NativeBytes(IComponent::kIid);
    if (!module.Factory() ||
        module.Factory()->createInstance(module.ClassId(), iid.b, &obj) != kResultOk) {
        ADD_FAILURE() << "createInstance failed";
        return;
    }
    component = static_cast<IComponent*>(obj);
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    processor = Query<IAudioProcessor>(component);
    controller = Query<IEditController>(component);
    EXPECT_NE(processor, nullptr);
    EXPECT_NE(controller, nullptr);
    if (controller) {
        // As a host that treats the object as its own controller.
        EXPECT_EQ(controller->initialize(nullptr), kResultOk);
        EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    }
}

// Teardown runs in reverse: stop processing, detach the handler, then terminate and release each
// side. The final check requires every handler reference the plug-in took to have been released.
Instance::~Instance() {
    if (!component) return;
    Deactivate();
    if (controller) {
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }
    if (processor) processor->release();
    component->terminate();
    component->release();
    EXPECT_EQ(handler.Refs(), 1u) << "the handler's references were not all given back";
}

// setupProcessing must come before setActive. If either refuses, the result is false and active_
// stays unset. The result of setProcessing is not checked.
bool Instance::Activate(double rate, int maxBlock, int32 sampleSize) {
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, rate};
    if (processor->setupProcessing(setup) != kResultOk) return false;
    if (component->setActive(1) != kResultOk) return false;
    processor->setProcessing(1);
    active_ = true;
    return true;
}

// Calling this twice has no further effect, because active_ guards it; the destructor relies on
// this.
void Instance::Deactivate() {
    if (!active_) return;
    processor->setProcessing(0);
    component->setActive(0);
    active_ = false;
}

// The reference count check fails if the plug-in kept a reference to the stream, which is
// destroyed when this returns.
std::vector<std::uint8_t> Instance::Save() {
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    EXPECT_EQ(stream.Refs(), 1u);
    return stream.bytes;
}

// The same reference check applies to load.
tresult Instance::Load(MemoryStream& stream) {
    const tresult result = component->setState(&stream);
    EXPECT_EQ(stream.Refs(), 1u);
    return result;
}

// Values come in parameter index order and include program and bypass, because nothing here
// filters them out.
std::vector<double> Instance::Values() {
    std::vector<double> values;
    for (int32 i = 0, n = ParamCount(); i < n; ++i) {
        ParameterInfo info{};
        controller->getParameterInfo(i, info);
        values.push_back(controller->getParamNormalized(info.id));
    }
    return values;
}

// Returns "<refused>" when the controller declines; each UTF-16 unit is kept to its low byte.
std::string Instance::Text(ParamID id, double normalized) {
    String128 text{};
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk) return "<refused>";
    std::string out;
    for (int i = 0; i < 128 && text[i]; ++i) out += static_cast<char>(text[i]);
    return out;
}

namespace {

template <class T>
AudioBusBuffers Bus(std::vector<std::vector<T>>& channels, std::vector<T*>& pointers) {
    pointers.clear();
    for (auto& c : channels) pointers.push_back(c.data());
    AudioBusBuffers bus{};
    bus.numChannels = static_cast<int32>(channels.size());
    if constexpr (sizeof(T) == 8)
        bus.channelBuffers64 = pointers.data();
    else
        bus.channelBuffers32 = pointers.data();
    return bus;
}

}  // namespace

// Both input records always exist, but the second is announced only when side has channels. The
// sample count comes from the first output channel, so an empty output makes a zero-length call.
// silenceFlags are carried from one call into the next.
tresult Instance::Process64(std::vector<std::vector<double>>& in,
                            std::vector<std::vector<double>>& side,
                            std::vector<std::vector<double>>& out, ParamChanges* changes,
                            const ProcessContext* context, ParamChanges* outChanges) {
    std::vector<double*> pin, pside, pout;
    AudioBusBuffers inputs[2] = {Bus(in, pin), Bus(side, pside)};
    AudioBusBuffers output = Bus(out, pout);
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample64;
    data.numSamples = out.empty() ? 0 : static_cast<int32>(out[0].size());
    data.numInputs = side.empty() ? 1 : 2;
    data.inputs = inputs;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = outChanges;
    data.processContext = const_cast<ProcessContext*>(context);
    output.silenceFlags = outputSilenceFlags;
    const tresult result = processor->process(data);
    outputSilenceFlags = output.silenceFlags;
    return result;
}

// There is one input bus, and no context or output changes are passed. Other fields keep the zero
// values from ProcessData{}.
tresult Instance::Process32(std::vector<std::vector<float>>& in,
                            std::vector<std::vector<float>>& out, ParamChanges* changes) {
    std::vector<float*> pin, pout;
    AudioBusBuffers input = Bus(in, pin);
    AudioBusBuffers output = Bus(out, pout);
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = out.empty() ? 0 : static_cast<int32>(out[0].size());
    data.numInputs = 1;
    data.inputs = &input;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    output.silenceFlags = outputSilenceFlags;
    const tresult result = processor->process(data);
    outputSilenceFlags = output.silenceFlags;
    return result;
}

// At tempo 120 there are two quarter notes per second, and the bar start is rounded down to a
// multiple of 4. For example, frame 132300 at 44100 is 3 s, which gives 6 quarters and a bar start
// of 4. The 1e-9 keeps a value like 7.9999999999 in the bar starting at 8.
ProcessContext ContextAt(std::int64_t frame, double rate) {
    ProcessContext c{};
    c.state = kPlaying | kTempoValid | kProjectTimeMusicValid | kBarPositionValid | kTimeSigValid;
    c.sampleRate = rate;
    c.projectTimeSamples = frame;
    c.tempo = 120.0;
    c.projectTimeMusic = static_cast<double>(frame) / rate * 2.0;
    c.barPositionMusic = std::floor(c.projectTimeMusic / 4.0 + 1e-9) * 4.0;
    c.timeSigNumerator = 4;
    c.timeSigDenominator = 4;
    return c;
}

}  // namespace vst3_test
