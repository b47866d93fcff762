// The module (factory and class info), the object's life (initialize and
// terminate cycles, setup, activation and processing in every order hosts
// use), and what the groups share.
#include "host/vst3/validate/Vst3Checks.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/HostError.h"
#include "host/validate/ScaleChecks.h"
#include "host/vst3/validate/Vst3AudioThread.h"

using namespace vexil::vst3;

namespace vhost::validate {

namespace {

// Number of initialize-to-terminate rounds the first lifecycle check runs on one object.
constexpr int kCycles = 10;

// Reads a fixed-size char field up to its first zero or its full size, so a field filled to the
// brim without a terminator is not read past its end.
std::string Field(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// True when all 16 bytes of a class id are zero.
bool ZeroId(const char* id) {
    for (int i = 0; i < 16; ++i)
        if (id[i]) return false;
    return true;
}

// The component's state as bytes; empty when getState refuses, so callers cannot tell a refusal
// from an empty state.
std::vector<std::uint8_t> StateOf(IComponent& component) {
    vst3::MemoryStream stream;
    if (component.getState(&stream) != kResultOk) return {};
    return stream.bytes;
}

}  // namespace

// Copies only the path, rate and block size from the run's options into the instance's load
// options.
std::unique_ptr<Vst3Instance> LoadVst3(const Options& options) {
    LoadOptions load;
    load.sampleRate = options.sampleRate;
    load.blockSize = options.blockSize;
    return Vst3Instance::Load(options.path, load);
}

// Keeps ASCII units and turns every other unit into '?', stopping at the first zero or after
// `units`; e.g. the units 'A', 0xE9, 'b', 0 give "A?b".
std::string Vst3Narrow(const TChar* text, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units && text[i]; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Names the common results and prints any other as "result " followed by its number.
std::string Vst3Result(tresult result) {
    switch (result) {
        case kResultOk:
            return "kResultOk";
        case kResultFalse:
            return "kResultFalse";
        case kInvalidArgument:
            return "kInvalidArgument";
        case kNotImplemented:
            return "kNotImplemented";
        case kNotInitialized:
            return "kNotInitialized";
        case kNoInterface:
            return "kNoInterface";
        default:
            return "result " + std::to_string(result);
    }
}

// Asks the module's factory for another IComponent of the same class id. The audio processor is
// required and the controller optional, each obtained by queryInterface, which adds a reference
// that the destructor gives back.
Vst3Object::Vst3Object(Vst3Instance& module) {
    void* obj = nullptr;
    const UidBytes iid = NativeBytes(IComponent::kIid);
    if (module.Factory()->createInstance(module.ClassId(), iid.b, &obj) != kResultOk || !obj)
        throw HostError("the factory made no second component");
    component = static_cast<IComponent*>(obj);
    processor = Vst3Query<IAudioProcessor>(component);
    controller = Vst3Query<IEditController>(component);
    if (!processor) throw HostError("the component is no audio processor");
}

// Works in reverse order: deactivates, detaches the handler, gives back the controller and
// processor references, and only then terminates and releases the component.
Vst3Object::~Vst3Object() {
    Stop();
    if (controller) {
        if (initialized) controller->setComponentHandler(nullptr);
        controller->release();
    }
    if (processor) processor->release();
    if (component) {
        if (initialized) component->terminate();
        component->release();
    }
}

// `initialized` is set as soon as initialize succeeds, before the handler is given, so a refused
// setComponentHandler still leaves the destructor to terminate.
std::string Vst3Object::Initialize() {
    const tresult r = component->initialize(&application);
    if (r != kResultOk) return "initialize answered " + Vst3Result(r);
    initialized = true;
    if (controller) {
        const tresult h = controller->setComponentHandler(&handler);
        if (h != kResultOk) return "setComponentHandler answered " + Vst3Result(h);
    }
    return {};
}

std::string Vst3Object::Start(double rate, int maxBlock, int32 sampleSize) {
    // `what` reads like "48000 Hz, 64 frames, 64-bit" and names the setup in each refusal.
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, rate};
    const std::string what = std::to_string(static_cast<int>(rate)) + " Hz, " +
                             std::to_string(maxBlock) + " frames, " +
                             (sampleSize == kSample64 ? "64" : "32") + "-bit";
    tresult r = processor->setupProcessing(setup);
    if (r != kResultOk) return "setupProcessing (" + what + ") answered " + Vst3Result(r);
    r = component->setActive(1);
    if (r != kResultOk) return "setActive (" + what + ") answered " + Vst3Result(r);
    // Set only once setActive succeeds, so Stop undoes just what was done; a refused setProcessing
    // after this still leaves Stop to deactivate.
    active = true;
    // Hosts go on when setProcessing is not implemented.
    r = processor->setProcessing(1);
    if (r != kResultOk && r != kNotImplemented) return "setProcessing answered " + Vst3Result(r);
    return {};
}

// Does nothing when not active; the plug-in's answers are ignored, as this also runs from the
// destructor.
void Vst3Object::Stop() {
    if (!active) return;
    processor->setProcessing(0);
    component->setActive(0);
    active = false;
}

Vst3Block::Vst3Block(IComponent& component, int frames, int32 sampleSize)
    : frames_(frames), size_(sampleSize) {
    // One channel count per audio bus, inputs then outputs; a refused getBusInfo or a negative
    // count becomes 0.
    std::vector<int> inCounts, outCounts;
    for (BusDirection dir : {kInput, kOutput})
        for (int32 i = 0, n = component.getBusCount(kAudio, dir); i < n; ++i) {
            BusInfo bus{};
            const int channels =
                component.getBusInfo(kAudio, dir, i, bus) == kResultOk ? bus.channelCount : 0;
            (dir == kInput ? inCounts : outCounts).push_back(channels > 0 ? channels : 0);
        }
    // All channels live in one flat vector: every input channel first, then every output one, with
    // inChannels_ marking where outputs begin. A negative frame count gives empty channels.
    std::size_t total = 0;
    for (int c : inCounts) inChannels_ += static_cast<std::size_t>(c);
    total = inChannels_;
    for (int c : outCounts) total += static_cast<std::size_t>(c);
    const std::size_t n = static_cast<std::size_t>(frames > 0 ? frames : 0);
    if (sampleSize == kSample64)
        wide_.assign(total, std::vector<double>(n));
    else
        narrow_.assign(total, std::vector<float>(n));
    // The pointer arrays are taken after the channel vectors have their final size, and the bus
    // buffers and data_ point into them, so none of these vectors may be resized later.
    for (auto& c : wide_) widePtr_.push_back(c.data());
    for (auto& c : narrow_) narrowPtr_.push_back(c.data());
    std::size_t at = 0;
    // Hands each bus the next `count` pointers; e.g. a stereo input and outputs of 2 and 1
    // channels take pointers 0-1, 2-3 and 4. A bus with no channels gets a null buffer array.
    auto bind = [&](std::vector<AudioBusBuffers>& buses, const std::vector<int>& counts) {
        for (int count : counts) {
            AudioBusBuffers b{};
            b.numChannels = count;
            if (sampleSize == kSample64)
                b.channelBuffers64 = count > 0 ? widePtr_.data() + at : nullptr;
            else
                b.channelBuffers32 = count > 0 ? narrowPtr_.data() + at : nullptr;
            at += static_cast<std::size_t>(count);
            buses.push_back(b);
        }
    };
    bind(ins_, inCounts);
    bind(outs_, outCounts);
    // data_ is complete except for the parameter changes and context, which Run sets on every
    // call.
    data_.processMode = kRealtime;
    data_.symbolicSampleSize = sampleSize;
    data_.numSamples = frames;
    data_.numInputs = static_cast<int32>(ins_.size());
    data_.inputs = ins_.empty() ? nullptr : ins_.data();
    data_.numOutputs = static_cast<int32>(outs_.size());
    data_.outputs = outs_.empty() ? nullptr : outs_.data();
}

// One 32-bit linear congruential step per sample, carried across channels, so the same seed always
// gives the same block. Inputs take the top 24 bits scaled to -1..1 times level; e.g. seed 1 steps
// to 1015568748, >> 8 is 3967065, / 8388608 - 1 is about -0.527, times 0.25 about -0.132. Outputs
// get the marker 7.0, which lies within BadOutput's bound of 16.
void Vst3Block::Fill(unsigned seed, double level) {
    for (std::size_t c = 0; c < wide_.size() + narrow_.size(); ++c)
        for (int i = 0; i < frames_; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double x =
                c < inChannels_ ? (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * level : 7.0;
            if (size_ == kSample64)
                wide_[c][static_cast<std::size_t>(i)] = x;
            else
                narrow_[c][static_cast<std::size_t>(i)] = static_cast<float>(x);
        }
}

// Fill(1) first puts the marker in the outputs and noise in the inputs, and the loop then
// overwrites every input sample.
void Vst3Block::FillWith(double value) {
    Fill(1);
    for (std::size_t c = 0; c < inChannels_; ++c)
        for (int i = 0; i < frames_; ++i) {
            if (size_ == kSample64)
                wide_[c][static_cast<std::size_t>(i)] = value;
            else
                narrow_[c][static_cast<std::size_t>(i)] = static_cast<float>(value);
        }
}

// Caps n at the bus count, e.g. n = 5 with 3 input buses gives 3; the pointers to all buses stay
// as they are.
void Vst3Block::UseInputBuses(int n) {
    data_.numInputs = n < static_cast<int>(ins_.size()) ? n : static_cast<int32>(ins_.size());
}

// Both pointers are stored on every call, so leaving them out clears what an earlier Run passed.
tresult Vst3Block::Run(IAudioProcessor& processor, IParameterChanges* changes,
                       ProcessContext* context) {
    data_.inputParameterChanges = changes;
    data_.processContext = context;
    return processor.process(data_);
}

// Scans output channels only and reports the first sample that is NaN, infinite or larger than 16
// in magnitude, numbering channels from the first output.
std::string Vst3Block::BadOutput() const {
    const std::size_t channels = wide_.size() + narrow_.size();
    for (std::size_t c = inChannels_; c < channels; ++c)
        for (int i = 0; i < frames_; ++i) {
            const double x = size_ == kSample64 ? wide_[c][static_cast<std::size_t>(i)]
                                                : narrow_[c][static_cast<std::size_t>(i)];
            if (!std::isfinite(x) || std::fabs(x) > 16.0) {
                char text[96];
                std::snprintf(text, sizeof text, "output channel %zu frame %d is %g",
                              c - inChannels_, i, x);
                return text;
            }
        }
    return {};
}

// Runs the groups in a fixed order; the editor checks share keepAlive, and CheckEditorScales
// receives a loader that makes a fresh instance each time it is called.
void ValidateVst3(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    CheckVst3Module(report, options);
    CheckVst3Lifecycle(report, options);
    CheckVst3Buses(report, options);
    CheckVst3Parameters(report, options);
    CheckVst3State(report, options);
    CheckVst3Processing(report, options);
    CheckVst3Editor(report, options, keepAlive);
    CheckEditorScales(
        report, options, [&] { return std::unique_ptr<Plugin>(LoadVst3(options)); }, keepAlive);
}

void CheckVst3Module(Report& report, const Options& options) {
    Group g(report, "module");
    // Each instance is destroyed at the end of its round, before the next one is loaded.
    g.Check("loads, answers and unloads three times", [&] {
        for (int round = 0; round < 3; ++round) {
            auto plugin = LoadVst3(options);
            if (plugin->Name().empty()) return Fail("the class has no name");
            if (plugin->NumOutputs() <= 0) return Fail("no output channels");
        }
        return Ok();
    });
    auto plugin = LoadVst3(options);
    IPluginFactory* factory = plugin->Factory();
    g.Check("the factory names its vendor, URL and e-mail", [&] {
        PFactoryInfo info{};
        if (factory->getFactoryInfo(&info) != kResultOk) return Fail("getFactoryInfo refused");
        // strnlen bounds the read by the array size, so an unterminated field is not read past its
        // end.
        if (!strnlen(info.vendor, sizeof info.vendor)) return Fail("no vendor");
        if (!strnlen(info.url, sizeof info.url)) return Fail("no URL");
        if (!strnlen(info.email, sizeof info.email)) return Fail("no e-mail");
        return Ok();
    });
    g.Check("the class info agrees in all three versions; effects name their Fx kinds", [&] {
        // Each queried interface carries a reference, given back after the loop; a missing version
        // is a finding, and the comparisons that need it are skipped.
        auto* f2 = Vst3Query<IPluginFactory2>(factory);
        auto* f3 = Vst3Query<IPluginFactory3>(factory);
        Findings findings;
        if (!f2) findings.Add("no IPluginFactory2");
        if (!f3) findings.Add("no IPluginFactory3");
        for (int32 i = 0, n = factory->countClasses(); i < n; ++i) {
            const std::string which = "class " + std::to_string(i) + ": ";
            PClassInfo c1{};
            if (factory->getClassInfo(i, &c1) != kResultOk) {
                findings.Add(which + "getClassInfo refused");
                continue;
            }
            const std::string name = Field(c1.name, sizeof c1.name);
            const std::string category = Field(c1.category, sizeof c1.category);
            if (name.empty()) findings.Add(which + "no name");
            PClassInfo2 c2{};
            if (f2 && f2->getClassInfo2(i, &c2) == kResultOk) {
                if (std::memcmp(c2.cid, c1.cid, 16) || Field(c2.name, sizeof c2.name) != name ||
                    Field(c2.category, sizeof c2.category) != category)
                    findings.Add(which + "getClassInfo2 disagrees with getClassInfo");
                const std::string sub = Field(c2.subCategories, sizeof c2.subCategories);
                // Only audio modules must name Fx or Instrument in their subcategories.
                if (category == "Audio Module Class" && sub.find("Fx") == std::string::npos &&
                    sub.find("Instrument") == std::string::npos)
                    findings.Add(which + "subcategories '" + sub + "' name no Fx or Instrument");
                if (!strnlen(c2.version, sizeof c2.version)) findings.Add(which + "no version");
                // rfind at position 0 is a prefix test: the SDK version has to begin with "VST 3".
                if (Field(c2.sdkVersion, sizeof c2.sdkVersion).rfind("VST 3", 0) != 0)
                    findings.Add(which + "SDK version '" +
                                 Field(c2.sdkVersion, sizeof c2.sdkVersion) + "'");
            } else if (f2) {
                findings.Add(which + "getClassInfo2 refused");
            }
            PClassInfoW cw{};
            if (f3 && f3->getClassInfoUnicode(i, &cw) == kResultOk) {
                // The wide name is narrowed over its 64 units, so only a plain-ASCII name can
                // match the narrow one.
                if (std::memcmp(cw.cid, c1.cid, 16) || Vst3Narrow(cw.name, 64) != name ||
                    Field(cw.category, sizeof cw.category) != category)
                    findings.Add(which + "getClassInfoUnicode disagrees with getClassInfo");
                if (f2 && Field(cw.subCategories, sizeof cw.subCategories) !=
                              Field(c2.subCategories, sizeof c2.subCategories))
                    findings.Add(which + "the subcategories differ between versions");
            } else if (f3) {
                findings.Add(which + "getClassInfoUnicode refused");
            }
        }
        if (f2) f2->release();
        if (f3) f3->release();
        return findings.ToVerdict();
    });
    g.Check("an index past the classes and unknown class or interface ids are refused", [&] {
        PClassInfo info{};
        if (factory->getClassInfo(factory->countClasses(), &info) == kResultOk)
            return Fail("class info past the count was given");
        // The bytes after the text are zero-filled up to the id's 16.
        const char unknown[16] = {'n', 'o', ' ', 's', 'u', 'c', 'h', ' ', 'c', 'l', 'a', 's', 's'};
        // obj starts non-null so the check can see whether a refused createInstance clears the out
        // pointer.
        void* obj = reinterpret_cast<void*>(1);
        const UidBytes component = NativeBytes(IComponent::kIid);
        if (factory->createInstance(unknown, component.b, &obj) == kResultOk) {
            if (obj) static_cast<FUnknown*>(obj)->release();
            return Fail("an object was made for an unknown class id");
        }
        if (obj) return Fail("an unknown class id left the object pointer set");
        if (ZeroId(plugin->ClassId())) return Ok();
        obj = reinterpret_cast<void*>(1);
        // The real class id with the unknown bytes used as the interface id.
        if (factory->createInstance(plugin->ClassId(), unknown, &obj) == kResultOk) {
            if (obj) static_cast<FUnknown*>(obj)->release();
            return Fail("an object was made for an unknown interface id");
        }
        if (obj) return Fail("an unknown interface id left the object pointer set");
        return Ok();
    });
}

void CheckVst3Lifecycle(Report& report, const Options& options) {
    Group g(report, "lifecycle");
    auto module = LoadVst3(options);
    const double rate = options.sampleRate;
    const int block = options.blockSize;
    g.Check(
        "initialize and terminate " + std::to_string(kCycles) +
            " times, initialize twice on the single object, the host's objects given back",
        [&] {
            // One object serves all cycles, so every cycle after the first tests initializing
            // again after terminate.
            Vst3Object o(*module);
            for (int cycle = 1; cycle <= kCycles; ++cycle) {
                const std::string when = "cycle " + std::to_string(cycle) + ": ";
                if (auto e = o.Initialize(); !e.empty()) return Fail(when + e);
                // Hosts that take the object as its own controller
                // initialise it once more.
                if (o.controller) {
                    const tresult again = o.controller->initialize(&o.application);
                    if (again != kResultOk)
                        return Fail(when + "the second initialize answered " + Vst3Result(again));
                }
                if (auto e = o.Start(rate, block, kSample32); !e.empty()) return Fail(when + e);
                // The block is made after activation, from the buses the component reports at that
                // point.
                Vst3Block b(*o.component, block, kSample32);
                b.Fill(static_cast<unsigned>(cycle));
                if (const tresult r = b.Run(*o.processor); r != kResultOk)
                    return Fail(when + "process answered " + Vst3Result(r));
                if (auto bad = b.BadOutput(); !bad.empty()) return Fail(when + bad);
                o.Stop();
                // Detaching the handler first lets the count below expect only the host's own
                // reference on each host object.
                if (o.controller) o.controller->setComponentHandler(nullptr);
                if (const tresult r = o.component->terminate(); r != kResultOk)
                    return Fail(when + "terminate answered " + Vst3Result(r));
                // Cleared so the destructor does not terminate a second time.
                o.initialized = false;
                // Each host object holds one reference of its own, so Refs() - 1 is what the
                // plug-in still keeps.
                if (o.application.Refs() != 1 || o.handler.Refs() != 1)
                    return Fail(when + "after terminate the plug-in still holds " +
                                std::to_string(o.application.Refs() - 1) +
                                " references to the host application and " +
                                std::to_string(o.handler.Refs() - 1) + " to the component handler");
            }
            return Ok();
        });
    g.Check("process with no samples and null buffers answers kResultOk, active or not", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        Findings findings;
        // Two zero-sample calls per phase: a ProcessData with no buses, then one stereo bus each
        // way whose channel buffer arrays are null.
        auto empty = [&](const char* when) {
            ProcessData data{};
            data.symbolicSampleSize = kSample32;
            if (const tresult r = o.processor->process(data); r != kResultOk)
                findings.Add(std::string(when) + ", no buses: " + Vst3Result(r));
            // Buses named but no channel buffers, as some hosts flush.
            AudioBusBuffers in{}, out{};
            in.numChannels = 2;
            out.numChannels = 2;
            data.numInputs = 1;
            data.inputs = &in;
            data.numOutputs = 1;
            data.outputs = &out;
            if (const tresult r = o.processor->process(data); r != kResultOk)
                findings.Add(std::string(when) + ", null channel buffers: " + Vst3Result(r));
        };
        // Phases: initialized only, set up and processing, and after Stop has deactivated.
        empty("before setupProcessing");
        if (auto e = o.Start(rate, block, kSample32); !e.empty()) return Fail(e);
        empty("while processing");
        o.Stop();
        empty("after setActive(false)");
        return findings.ToVerdict();
    });
    g.Check("process before setActive does no harm; activation afterwards works", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        Vst3Block b(*o.component, block, kSample32);
        b.Fill(3);
        // Before any setup, then set up but inactive, with setProcessing
        // called too early: refused or processed, never harmful.
        for (int round = 0; round < 2; ++round) {
            if (b.Run(*o.processor) == kResultOk)
                if (auto bad = b.BadOutput(); !bad.empty()) return Fail("before setActive: " + bad);
            ProcessSetup setup{kRealtime, kSample32, block, rate};
            o.processor->setupProcessing(setup);
            o.processor->setProcessing(1);
        }
        if (auto e = o.Start(rate, block, kSample32); !e.empty()) return Fail(e);
        b.Fill(4);
        if (const tresult r = b.Run(*o.processor); r != kResultOk)
            return Fail("process after activation answered " + Vst3Result(r));
        if (auto bad = b.BadOutput(); !bad.empty()) return Fail(bad);
        return Ok();
    });
    g.Check("setup changed between activations: rates, block sizes, both sample sizes", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        // 64-bit setups are tried only when canProcessSampleSize accepts kSample64.
        const bool wide = o.processor->canProcessSampleSize(kSample64) == kResultOk;
        const struct {
            double rate;
            int block;
            int32 size;
        } setups[] = {{rate, block, kSample32},   {48000.0, 64, kSample64},
                      {96000.0, 1024, kSample32}, {44100.0, 17, kSample64},
                      {88200.0, 333, kSample32},  {rate, block, kSample64}};
        for (const auto& s : setups) {
            if (s.size == kSample64 && !wide) continue;
            if (auto e = o.Start(s.rate, s.block, s.size); !e.empty()) return Fail(e);
            // Repeated calls are harmless, and a setup while active is
            // refused or ignored.
            o.component->setActive(1);
            // Doubled rate and block size sent while active; the blocks below stay at s.block,
            // which fits under either maximum.
            ProcessSetup other{kRealtime, s.size, s.block * 2, s.rate * 2};
            o.processor->setupProcessing(other);
            Vst3Block b(*o.component, s.block, s.size);
            for (int i = 0; i < 3; ++i) {
                b.Fill(static_cast<unsigned>(i));
                if (const tresult r = b.Run(*o.processor); r != kResultOk)
                    return Fail("process at " + std::to_string(static_cast<int>(s.rate)) +
                                " Hz answered " + Vst3Result(r));
                if (auto bad = b.BadOutput(); !bad.empty())
                    return Fail("at " + std::to_string(static_cast<int>(s.rate)) + " Hz: " + bad);
            }
            o.Stop();
            // A second setActive(0) after Stop, mirroring the repeated setActive(1) above.
            o.component->setActive(0);
        }
        return Ok();
    });
    g.Check("setState while audio runs on another thread", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        // first comes from this fresh object; second from the module instance after every
        // parameter but Program and Bypass is set to 0.7.
        const std::vector<std::uint8_t> first = StateOf(*o.component);
        for (int i = 0; i < module->NumParams(); ++i)
            if (module->ParamName(i) != "Program" && module->ParamName(i) != "Bypass")
                module->SetParam(i, 0.7f);
        const std::vector<std::uint8_t> second = module->SaveState();
        if (first.empty() || second.empty()) return Fail("no state saved");
        if (auto e = o.Start(rate, block, kSample32); !e.empty()) return Fail(e);
        Vst3AudioThread audio(*o.component, *o.processor, block);
        std::string fault;
        // Odd rounds load first and even rounds second; round 39 is the last, so first is the
        // state loaded last, which the comparison below expects back.
        for (int i = 0; i < 40 && fault.empty(); ++i) {
            vst3::MemoryStream stream;
            stream.bytes = i % 2 ? first : second;
            if (const tresult r = o.component->setState(&stream); r != kResultOk)
                fault = "setState answered " + Vst3Result(r);
            if (o.controller) {
                // setState moved the stream's read position, so it is rewound for the controller
                // to read the same bytes.
                stream.at = 0;
                o.controller->setComponentState(&stream);
            }
        }
        // Gives the audio thread up to two seconds to reach 20 blocks; the answer is not used,
        // only the faults below.
        audio.WaitForBlocks(20);
        // The audio thread is joined before o.Stop deactivates the processor it drives.
        const std::string audioFault = audio.Stop();
        if (!fault.empty()) return Fail(fault);
        if (!audioFault.empty()) return Fail("the audio thread: " + audioFault);
        o.Stop();
        if (StateOf(*o.component) != first)
            return Fail("the state saved afterwards is not the last one loaded");
        return Ok();
    });
}

}  // namespace vhost::validate
