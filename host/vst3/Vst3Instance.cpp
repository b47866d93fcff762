/*
 * Loads a VST 3 module from a bundle folder or bare library file, creates the factory's first
 * class in the "Audio Module Class" category, and uses it either as its own edit controller or
 * paired with a separately created, connected and state-synced controller. Open reads and caches
 * parameter ids, program count, bus channel counts and editor presence, and later calls map
 * parameter indices to ids through ids_. active_ and sampleSize_ track processing: Suspend and
 * Resume bracket every change of rate, block or sample size, because setupProcessing is only made
 * while inactive. The destructor tears down in reverse order and unloads the module last.
 */
#include "host/vst3/Vst3Instance.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "host/HostError.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace vexil::vst3;

namespace vhost {

namespace {

// Null for a null object or any answer but kResultOk; a non-null result holds a reference, and
// every caller here releases it or keeps it in a member the destructor releases.
template <class T>
T* Query(FUnknown* object) {
    void* out = nullptr;
    const UidBytes iid = NativeBytes(T::kIid);
    if (!object || object->queryInterface(iid.b, &out) != kResultOk) return nullptr;
    return static_cast<T*>(out);
}

// Stops at units or at the first zero, whichever comes first; each unit at or above 0x80 becomes
// '?', so a title with one accented letter keeps its length and shows '?' there.
std::string Narrow(const TChar* text, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units && text[i]; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Null when the module exports no such name; callers cast the result to the signature they expect.
void* Symbol(void* module, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
    return dlsym(module, name);
#endif
}

// The library inside a bundle (or the file itself, the older bare form).
std::string LibraryOf(const std::string& path) {
    std::string bundle = path;
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\')) bundle.pop_back();
    struct stat info {};
    if (stat(bundle.c_str(), &info) != 0) throw HostError(path + ": no such file or folder");
    if (!S_ISDIR(info.st_mode)) return bundle;
    // The stem drops the last five characters: "/x/Gain.vst3/" becomes "Gain", so the library is
    // looked for as Contents/x86_64-linux/Gain.so, or Contents/<arch>/Gain.vst3 on Windows.
    std::string stem = bundle.substr(bundle.find_last_of("/\\") + 1);
    stem = stem.substr(0, stem.size() - 5);
#if defined(_WIN32)
    // The architecture folder follows this process's pointer size.
    const char* arch = sizeof(void*) == 8 ? "x86_64-win" : "x86-win";
    return bundle + "/Contents/" + arch + "/" + stem + ".vst3";
#else
    return bundle + "/Contents/x86_64-linux/" + stem + ".so";
#endif
}

}  // namespace

// The constructor is private, so this is the only way to get an instance; if Open throws, the
// unique_ptr destroys the partial object and the destructor releases whatever was acquired so far,
// since it checks each member.
std::unique_ptr<Vst3Instance> Vst3Instance::Load(const std::string& path,
                                                 const LoadOptions& options) {
    std::unique_ptr<Vst3Instance> instance(new Vst3Instance);
    instance->Open(path, options);
    return instance;
}

void Vst3Instance::Open(const std::string& path, const LoadOptions& options) {
    path_ = path;
    // Named before initialize so the plug-in sees the host's identity from its first call.
    application_.SetName(options.identity.product);
    const std::string library = LibraryOf(path);
#if defined(_WIN32)
    module_ = LoadLibraryA(library.c_str());
    if (!module_) throw HostError(library + ": cannot be loaded");
    // On Windows InitDll is optional but a false answer aborts; elsewhere ModuleEntry must exist
    // and receives the module handle.
    auto enter = reinterpret_cast<bool (*)()>(Symbol(module_, "InitDll"));
    if (enter && !enter()) throw HostError(library + ": InitDll refused");
#else
    module_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) throw HostError(library + ": cannot be loaded: " + dlerror());
    auto enter = reinterpret_cast<bool (*)(void*)>(Symbol(module_, "ModuleEntry"));
    if (!enter) throw HostError(library + ": does not export ModuleEntry");
    if (!enter(module_)) throw HostError(library + ": ModuleEntry refused");
#endif
    using GetFactory = IPluginFactory*(VST3_API*)();
    auto get = reinterpret_cast<GetFactory>(Symbol(module_, "GetPluginFactory"));
    if (!get) throw HostError(library + ": does not export GetPluginFactory");
    factory_ = get();
    if (!factory_) throw HostError(library + ": GetPluginFactory gave no factory");

    PClassInfo info{};
    int32 found = -1;
    // Stops at the first match, so info still holds that class's data when the loop ends.
    for (int32 i = 0, n = factory_->countClasses(); i < n && found < 0; ++i)
        if (factory_->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, "Audio Module Class") == 0)
            found = i;
    if (found < 0) throw HostError(library + ": the factory has no audio module class");
    // strnlen bounds the copy, so a name that fills the whole field with no terminator is still
    // read inside it.
    name_.assign(info.name, strnlen(info.name, sizeof info.name));
    std::memcpy(cid_, info.cid, sizeof cid_);
    void* obj = nullptr;
    const UidBytes componentIid = NativeBytes(IComponent::kIid);
    if (factory_->createInstance(info.cid, componentIid.b, &obj) != kResultOk || !obj)
        throw HostError(library + ": the component could not be made");
    component_ = static_cast<IComponent*>(obj);
    if (component_->initialize(&application_) != kResultOk)
        throw HostError(library + ": the component refused initialize");
    // The same object must also be the audio processor; this query's reference is released in the
    // destructor.
    processor_ = Query<IAudioProcessor>(component_);
    if (!processor_) throw HostError(library + ": the component is no audio processor");
    // A component that answers for IEditController is a single object; otherwise its controller
    // class is created as a second object, and separateController_ makes the destructor disconnect
    // and terminate it.
    controller_ = Query<IEditController>(component_);
    if (!controller_) {
        TUID cid{};
        const UidBytes controllerIid = NativeBytes(IEditController::kIid);
        if (component_->getControllerClassId(cid) != kResultOk ||
            factory_->createInstance(cid, controllerIid.b, &obj) != kResultOk || !obj)
            throw HostError(library + ": no edit controller");
        controller_ = static_cast<IEditController*>(obj);
        separateController_ = true;
        if (controller_->initialize(&application_) != kResultOk)
            throw HostError(library + ": the controller refused initialize");
        // Connected in both directions only when both sides offer IConnectionPoint; the queried
        // pointers are released at once, while the connection lasts until the destructor
        // disconnects.
        IConnectionPoint* a = Query<IConnectionPoint>(component_);
        IConnectionPoint* b = Query<IConnectionPoint>(controller_);
        if (a && b) {
            a->connect(b);
            b->connect(a);
        }
        if (a) a->release();
        if (b) b->release();
        // The controller starts from the component's state.
        vst3::MemoryStream state;
        if (component_->getState(&state) == kResultOk) {
            // Rewound so the controller reads the bytes the component just wrote from their start;
            // a refused getState leaves the controller at its own defaults.
            state.at = 0;
            controller_->setComponentState(&state);
        }
    }
    // The controller reports its edits to handler_, which TakeEdits drains.
    if (controller_->setComponentHandler(&handler_) != kResultOk)
        throw HostError(library + ": setComponentHandler refused");

    BusInfo bus{};
    // Input bus 1 is the side chain; a bus the component does not describe keeps the member's
    // default (2 in, 0 side, 2 out).
    if (component_->getBusInfo(kAudio, kInput, 0, bus) == kResultOk) mainIn_ = bus.channelCount;
    if (component_->getBusInfo(kAudio, kInput, 1, bus) == kResultOk) sideIn_ = bus.channelCount;
    if (component_->getBusInfo(kAudio, kOutput, 0, bus) == kResultOk) mainOut_ = bus.channelCount;
    // Parameters whose info is refused are left out of ids_.
    for (int32 i = 0, n = controller_->getParameterCount(); i < n; ++i) {
        ParameterInfo p{};
        if (controller_->getParameterInfo(i, p) != kResultOk) continue;
        ids_.push_back(p.id);
        // stepCount 7 gives 8 programs; if several parameters carry the flag, the last one wins.
        if (p.flags & kIsProgramChange) {
            programId_ = p.id;
            programs_ = p.stepCount + 1;
        }
    }
    // The fallback takes its count from the first program list, so Program and SetProgram, which
    // need the parameter, stay at program 0.
    if (programs_ == 0) {
        // A single program is listed without a parameter to switch it.
        if (IUnitInfo* units = Query<IUnitInfo>(controller_)) {
            ProgramListInfo list{};
            if (units->getProgramListCount() > 0 && units->getProgramListInfo(0, list) == kResultOk)
                programs_ = list.programCount;
            units->release();
        }
    }
    // A view is made only to learn that an editor exists, then released at once.
    if (IPlugView* view = controller_->createView("editor")) {
        hasEditor_ = true;
        view->release();
    }
    rate_ = options.sampleRate;
    block_ = options.blockSize;
    transport_ = TransportSettings{};
    // Open ends active, set up for 32-bit samples at the given rate and block size; a refusal
    // throws from here.
    Resume();
}

// Editor closed and processing stopped before anything is released; the module is unloaded last
// because the code of every object above lives in it.
Vst3Instance::~Vst3Instance() {
    CloseEditor();
    if (active_) Suspend();
    if (controller_) {
        controller_->setComponentHandler(nullptr);
        if (separateController_) {
            IConnectionPoint* a = Query<IConnectionPoint>(component_);
            IConnectionPoint* b = Query<IConnectionPoint>(controller_);
            if (a && b) {
                a->disconnect(b);
                b->disconnect(a);
            }
            if (a) a->release();
            if (b) b->release();
            controller_->terminate();
        }
        controller_->release();
    }
    if (processor_) processor_->release();
    if (component_) {
        component_->terminate();
        component_->release();
    }
    if (factory_) factory_->release();
    if (!module_) return;
#if defined(_WIN32)
    // The exit function is optional; its answer is ignored.
    if (auto leave = reinterpret_cast<bool (*)()>(Symbol(module_, "ExitDll"))) leave();
    FreeLibrary(static_cast<HMODULE>(module_));
#else
    if (auto leave = reinterpret_cast<bool (*)()>(Symbol(module_, "ModuleExit"))) leave();
    dlclose(module_);
#endif
}

std::string Vst3Instance::Describe() {
    std::ostringstream out;
    PFactoryInfo factory{};
    factory_->getFactoryInfo(&factory);
    out << "format: VST 3\nname: " << name_ << "\nvendor: " << factory.vendor
        << "\nurl: " << factory.url << "\ne-mail: " << factory.email << "\n";
    // The second factory interface, when offered, lists every class with category, subcategories
    // and versions.
    if (auto* f2 = Query<IPluginFactory2>(factory_)) {
        for (int32 i = 0, n = f2->countClasses(); i < n; ++i) {
            PClassInfo2 c{};
            if (f2->getClassInfo2(i, &c) != kResultOk) continue;
            out << "class: " << c.name << " (" << c.category << "; " << c.subCategories
                << "; version " << c.version << "; " << c.sdkVersion << ")\n";
        }
        f2->release();
    }
    out << "controller: " << (separateController_ ? "a class of its own" : "the component itself")
        << "\ninputs: " << mainIn_ << (sideIn_ ? " + side chain " + std::to_string(sideIn_) : "")
        << "\noutputs: " << mainOut_ << "\nlatency: " << processor_->getLatencySamples()
        << "\n64-bit: " << (processor_->canProcessSampleSize(kSample64) == kResultOk ? "yes" : "no")
        << "\nparameters: " << ids_.size() << "\n";
    // One line per listed parameter: id, name, current display and units, with a separating space
    // only when units exist.
    for (int i = 0; i < NumParams(); ++i)
        out << "  " << ids_[static_cast<std::size_t>(i)] << " " << ParamName(i) << " = "
            << ParamDisplay(i) << (ParamLabel(i).empty() ? "" : " ") << ParamLabel(i) << "\n";
    out << "programs: " << programs_ << "\n";
    for (int k = 0; k < programs_; ++k) out << "  " << k << " " << ProgramNameIndexed(k) << "\n";
    out << "editor: " << (hasEditor_ ? "yes" : "no") << "\n";
    return out.str();
}

std::string Vst3Instance::ParamName(int index) {
    ParameterInfo p{};
    if (controller_->getParameterInfo(index, p) != kResultOk) return "";
    return Narrow(p.title, 128);
}

std::string Vst3Instance::ParamLabel(int index) {
    ParameterInfo p{};
    if (controller_->getParameterInfo(index, p) != kResultOk) return "";
    return Narrow(p.units, 128);
}

// Formats the controller's current normalized value; an out-of-range index or a refused conversion
// gives "".
std::string Vst3Instance::ParamDisplay(int index) {
    if (index < 0 || index >= NumParams()) return "";
    const ParamID id = ids_[static_cast<std::size_t>(index)];
    String128 text{};
    if (controller_->getParamStringByValue(id, controller_->getParamNormalized(id), text) !=
        kResultOk)
        return "";
    return Narrow(text, 128);
}

// Reads from the controller, so it also reflects changes that Run passed to it.
float Vst3Instance::GetParam(int index) {
    if (index < 0 || index >= NumParams()) return 0.0f;
    return static_cast<float>(
        controller_->getParamNormalized(ids_[static_cast<std::size_t>(index)]));
}

// As a host does: the controller hears it, and the processor in a flush.
void Vst3Instance::SetParam(int index, float normalized) {
    SetNormalized(index, normalized);
}

// The controller's conversion, then the next position up while it gives
// less than asked: a display that cuts its digits shows the plain value.
bool Vst3Instance::SetParamPlain(int index, double plain) {
    // Rejects a bad index and NaN or infinite input; the clamp below orders the ends, so ranges
    // whose plain value falls as the normalized value rises are handled too.
    if (index < 0 || index >= NumParams() || !std::isfinite(plain)) return false;
    const ParamID id = ids_[static_cast<std::size_t>(index)];
    const double lowest = controller_->normalizedParamToPlain(id, 0.0);
    const double highest = controller_->normalizedParamToPlain(id, 1.0);
    plain = std::clamp(plain, std::min(lowest, highest), std::max(lowest, highest));
    double n = std::clamp(controller_->plainParamToNormalized(id, plain), 0.0, 1.0);
    const bool rising = highest >= lowest;
    // At most 16 one-ulp steps upward, stopping at 1.0, until converting back no longer lands
    // short of the asked value; a result a hair under the value would display as the next lower
    // figure.
    for (int k = 0; k < 16 && n < 1.0 &&
                    (rising ? controller_->normalizedParamToPlain(id, n) < plain
                            : controller_->normalizedParamToPlain(id, n) > plain);
         ++k)
        n = std::nextafter(n, 2.0);
    SetNormalized(index, n);
    return true;
}

// The controller hears the value first; then a process call with zero samples and no buffers
// carries it at offset 0 to the processor, and changes_ is cleared on both sides so no other block
// repeats it. The process answer is ignored.
void Vst3Instance::SetNormalized(int index, double normalized) {
    if (index < 0 || index >= NumParams()) return;
    const ParamID id = ids_[static_cast<std::size_t>(index)];
    controller_->setParamNormalized(id, normalized);
    changes_.Clear();
    changes_.Add(id, 0, normalized);
    ProcessData data{};
    // Uses the sample size of the last accepted setup, or 32-bit before any.
    data.symbolicSampleSize = sampleSize_ < 0 ? kSample32 : sampleSize_;
    data.inputParameterChanges = &changes_;
    processor_->process(data);
    changes_.Clear();
}

std::string Vst3Instance::DisplayAt(int index, float normalized) {
    if (index < 0 || index >= NumParams()) return "";
    String128 text{};
    if (controller_->getParamStringByValue(ids_[static_cast<std::size_t>(index)], normalized,
                                           text) != kResultOk)
        return "";
    return Narrow(text, 128);
}

// Normalized value times the last program index, rounded: with 8 programs, 0.43 × 7 = 3.01 gives
// 3.
int Vst3Instance::Program() {
    if (programs_ < 2 || IndexOf(programId_) < 0) return 0;
    return static_cast<int>(
        std::lround(controller_->getParamNormalized(programId_) * (programs_ - 1)));
}

void Vst3Instance::SetProgram(int index) {
    if (programs_ < 2 || index < 0 || index >= programs_ || IndexOf(programId_) < 0) return;
    // The inverse mapping: program 3 of 8 becomes 3/7 ≈ 0.4286, sent through SetParam so both
    // controller and processor hear it.
    SetParam(IndexOf(programId_), static_cast<float>(static_cast<double>(index) / (programs_ - 1)));
}

// Names come from the first program list; whatever index the controller refuses gives "".
std::string Vst3Instance::ProgramNameIndexed(int index) {
    IUnitInfo* units = Query<IUnitInfo>(controller_);
    if (!units) return "";
    std::string name;
    ProgramListInfo list{};
    String128 text{};
    if (units->getProgramListCount() > 0 && units->getProgramListInfo(0, list) == kResultOk &&
        units->getProgramName(list.id, index, text) == kResultOk)
        name = Narrow(text, 128);
    units->release();
    return name;
}

std::vector<std::uint8_t> Vst3Instance::SaveState() {
    vst3::MemoryStream stream;
    if (component_->getState(&stream) != kResultOk) return {};
    return stream.bytes;
}

// The component takes the state first; a separate controller then reads the same bytes from their
// start, and its answer is ignored.
bool Vst3Instance::LoadState(const std::vector<std::uint8_t>& data) {
    vst3::MemoryStream stream;
    stream.bytes = data;
    if (component_->setState(&stream) != kResultOk) return false;
    if (separateController_) {
        stream.at = 0;
        controller_->setComponentState(&stream);
    }
    return true;
}

// When active, suspending and resuming re-runs setupProcessing with the new rate; when inactive
// the value waits for the next Resume or Run. SetBlockSize below works the same way.
void Vst3Instance::SetSampleRate(double rate) {
    const bool was = active_;
    if (was) Suspend();
    rate_ = rate;
    if (was) Resume();
}

void Vst3Instance::SetBlockSize(std::int32_t frames) {
    const bool was = active_;
    if (was) Suspend();
    block_ = frames;
    if (was) Resume();
}

bool Vst3Instance::Setup(std::int32_t sampleSize) {
    // block_ is declared as the largest block, which is why Run refuses more frames; sampleSize_
    // changes only when the setup is accepted.
    ProcessSetup setup{kRealtime, sampleSize, block_, rate_};
    if (processor_->setupProcessing(setup) != kResultOk) return false;
    sampleSize_ = sampleSize;
    return true;
}

void Vst3Instance::Resume() {
    if (active_) return;
    const std::int32_t size = sampleSize_ < 0 ? kSample32 : sampleSize_;
    // The message carries rate and block, e.g. "at 48000.000000 Hz, 256 frames", since
    // std::to_string writes six decimals.
    if (!Setup(size) || component_->setActive(1) != kResultOk)
        throw HostError(path_ + ": refused to start processing at " + std::to_string(rate_) +
                        " Hz, " + std::to_string(block_) + " frames");
    processor_->setProcessing(1);
    active_ = true;
}

// Values set while active wait in the plug-in for its next block; a
// deactivation hands them over too, and moves no sample, no LFO and no
// follower on.
void Vst3Instance::SettleWithoutAudio() {
    if (!active_) return;
    Suspend();
    Resume();
}

void Vst3Instance::Suspend() {
    if (!active_) return;
    // The reverse of Resume: processing off before deactivation.
    processor_->setProcessing(0);
    component_->setActive(0);
    active_ = false;
}

bool Vst3Instance::Supports(ProcessForm form) const {
    // The accumulating form is never offered; the others follow canProcessSampleSize.
    if (form == ProcessForm::Accumulating) return false;
    return processor_->canProcessSampleSize(form == ProcessForm::Double ? kSample64 : kSample32) ==
           kResultOk;
}

int Vst3Instance::IndexOf(ParamID id) const {
    // Linear search; -1 for an id not among the listed parameters.
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return static_cast<int>(i);
    return -1;
}

template <class T>
bool Vst3Instance::Run(T** inputs, T** outputs, std::int32_t frames,
                       std::span<const ParamChange> changes) {
    constexpr std::int32_t size = sizeof(T) == 8 ? kSample64 : kSample32;
    // Zero frames pass; more than the block size declared in setup are refused.
    if (frames < 0 || frames > block_) return false;
    // Another sample size needs a new setup, which only an inactive plug-in takes.
    if (sampleSize_ != size || !active_) {
        Suspend();
        // A refused setup or activation returns false and leaves the plug-in inactive with active_
        // false.
        if (!Setup(size) || component_->setActive(1) != kResultOk) return false;
        processor_->setProcessing(1);
        active_ = true;
    }
    changes_.Clear();
    for (const ParamChange& c : changes)
        if (c.index >= 0 && c.index < NumParams() && static_cast<std::int32_t>(c.frame) < frames) {
            changes_.Add(ids_[static_cast<std::size_t>(c.index)], static_cast<int32>(c.frame),
                         c.normalized);
            controller_->setParamNormalized(ids_[static_cast<std::size_t>(c.index)], c.normalized);
        }
    AudioBusBuffers in[2]{}, out{};
    in[0].numChannels = mainIn_;
    in[1].numChannels = sideIn_;
    out.numChannels = mainOut_;
    if constexpr (sizeof(T) == 8) {
        in[0].channelBuffers64 = inputs;
        // The side chain's pointers follow the main inputs in the same array: with 2 main and 2
        // side channels, inputs[2] and inputs[3] feed bus 1.
        in[1].channelBuffers64 = inputs + mainIn_;
        out.channelBuffers64 = outputs;
    } else {
        in[0].channelBuffers32 = inputs;
        in[1].channelBuffers32 = inputs + mainIn_;
        out.channelBuffers32 = outputs;
    }
    ProcessContext context{};
    context.state = (transport_.playing ? kPlaying : 0u) | kTempoValid | kProjectTimeMusicValid |
                    kBarPositionValid | kTimeSigValid;
    context.sampleRate = rate_;
    context.projectTimeSamples = position_;
    context.tempo = transport_.tempo;
    // Quarter notes from the start: 96000 samples at 48000 Hz and 120 bpm is 2 s × 2 = 4 quarters.
    context.projectTimeMusic = static_cast<double>(position_) / rate_ * transport_.tempo / 60.0;
    // Bar length in quarters: 3/4 gives 3, 6/8 gives 3, and a zero denominator falls back to 4.
    const double bar = transport_.timeSigDenominator > 0
                           ? 4.0 * transport_.timeSigNumerator / transport_.timeSigDenominator
                           : 4.0;
    context.barPositionMusic =
        bar > 0.0 ? std::floor(context.projectTimeMusic / bar + 1e-9) * bar : 0.0;
    context.timeSigNumerator = transport_.timeSigNumerator;
    context.timeSigDenominator = transport_.timeSigDenominator;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = size;
    data.numSamples = frames;
    // The second input bus is listed only when a side chain exists.
    data.numInputs = sideIn_ > 0 ? 2 : 1;
    data.inputs = in;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputParameterChanges = &changes_;
    data.processContext = &context;
    const bool ok = processor_->process(data) == kResultOk;
    changes_.Clear();
    // Advanced after the block, so the next block's context starts where this one ended.
    if (transport_.playing) position_ += frames;
    return ok;
}

bool Vst3Instance::Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                           std::span<const ParamChange> changes) {
    // Only the replacing form reaches Run in 32-bit.
    return form == ProcessForm::Replacing && Run(inputs, outputs, frames, changes);
}

bool Vst3Instance::Process(double** inputs, double** outputs, std::int32_t frames,
                           std::span<const ParamChange> changes) {
    return Run(inputs, outputs, frames, changes);
}

// The view's content scale, asked for through the interface a view may offer.
bool Vst3Instance::ScaleView(IPlugView* view, std::optional<double> scale) {
    // Without a given scale the stored one is used; with neither, the view is left unscaled and
    // false returned.
    if (!scale) scale = editorScale_;
    if (!scale || !view) return false;
    void* support = nullptr;
    const UidBytes iid = NativeBytes(IPlugViewContentScaleSupport::kIid);
    if (view->queryInterface(iid.b, &support) != kResultOk || !support) return false;
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(support);
    const bool ok = scaling->setContentScaleFactor(static_cast<float>(*scale)) == kResultOk;
    scaling->release();
    return ok;
}

// A refused scale is not repeated to later views: the last one taken stays
// the host's word.
bool Vst3Instance::SetEditorScale(double scale) {
    // The open view, or a temporary one that is released afterwards; the scale is stored only when
    // accepted, so later views get the last accepted value.
    IPlugView* view = view_ ? view_ : controller_->createView("editor");
    if (!view) return false;
    const bool ok = ScaleView(view, scale);
    if (view != view_) view->release();
    if (ok) editorScale_ = scale;
    return ok;
}

std::optional<std::pair<int, int>> Vst3Instance::EditorExtent() {
    IPlugView* view = view_ ? view_ : controller_->createView("editor");
    if (!view) return std::nullopt;
    // A temporary view gets the stored scale before its size is read, matching the size an opened
    // view reports after OpenEditor scales it.
    if (view != view_) ScaleView(view);
    ViewRect rect{};
    const bool ok = view->getSize(&rect) == kResultOk;
    if (view != view_) view->release();
    if (!ok) return std::nullopt;
    return std::make_pair(rect.right - rect.left, rect.bottom - rect.top);
}

bool Vst3Instance::OpenEditor(void* parent) {
    // One view at a time, and a null parent is refused.
    if (view_ || !parent) return false;
    view_ = controller_->createView("editor");
    if (!view_) return false;
    ScaleView(view_);
#if defined(_WIN32)
    const char* type = "HWND";
#else
    const char* type = "X11EmbedWindowID";
#endif
    // The frame is set before attaching; on any refusal it is cleared again and the view released,
    // leaving view_ null.
    view_->setFrame(&frame_);
    if (view_->isPlatformTypeSupported(type) != kResultOk ||
        view_->attached(parent, type) != kResultOk) {
        view_->setFrame(nullptr);
        view_->release();
        view_ = nullptr;
        return false;
    }
    return true;
}

void Vst3Instance::EditorIdle() {
    // Turns the frame's loop so timers and events the plug-in registered with it run.
    frame_.loop.Turn();
}

void Vst3Instance::CloseEditor() {
    if (!view_) return;
    // The reverse of opening: detached, frame cleared, then released.
    view_->removed();
    view_->setFrame(nullptr);
    view_->release();
    view_ = nullptr;
}

std::vector<EditEvent> Vst3Instance::TakeEdits() {
    std::vector<EditEvent> edits = handler_.Take();
    // The handler records parameter ids in index; each becomes the list index, or -1 for an id not
    // listed.
    for (EditEvent& e : edits) e.index = IndexOf(static_cast<ParamID>(e.index));
    return edits;
}

}  // namespace vhost
