// The object's life, its interfaces, buses, the processing setup and the
// user-interface side of the host services.
#include "framework/vst3/Vst3Plugin.h"

#include <cstring>

#include "framework/core/SampleRate.h"
#include "framework/vst3/Vst3AbiChecks.h"
#include "framework/vst3/Vst3Text.h"
#include "framework/vst3/Vst3View.h"

namespace vexil::vst3 {

namespace {

// Shorthand for comparing an interface id against the kIid of the given interface type.
template <class Interface>
bool Is(const TUID iid) {
    return SameId(iid, Interface::kIid);
}

}  // namespace

// Prepares the product as a VST 2 host would before any VST 3 call: it connects the channels, sets
// the default block size, installs the host services and ensures a default program. It lists only
// initialized presets, which the program parameter and the program list then index.
Vst3Plugin::Vst3Plugin(VexilBase* plug)
    : plug_(plug), port_(*plug), editedForOutput_(plug->NParams()), channels_(*plug) {
    VexilBase& p = *plug_;
    Connect();
    // The block size a VST 2 instance starts with, until set up.
    p.ChangeBlockSize(1024);
    p.SetHostServices(this);
    port_.EnsureDefaultProgram();
    for (int k = 0; k < p.NPresets(); ++k)
        if (p.PresetInitialized(k)) listed_.push_back(k);
    const int n = p.NParams();
    // Each array gets at least one element, so a product with no parameters still owns valid
    // buffers. defaults_ holds plain values, controller_ holds normalized ones.
    defaults_.reset(new double[n > 0 ? n : 1]());
    controller_.reset(new double[n > 0 ? n : 1]());
    beforeProgram_.reset(new double[n > 0 ? n : 1]());
    for (int i = 0; i < n; ++i) {
        defaults_[i] = p.Param(i)->Value();
        controller_[i] = p.Param(i)->Normalized();
    }
    controllerProgram_ = ProgramNormalized(p.CurrentPreset());
    // Every parameter can have one queue, and the two of the adapter.
    cursorCount_ = n + 2;
    cursor_.reset(new int32[static_cast<std::size_t>(cursorCount_)]());
}

Vst3Plugin::~Vst3Plugin() {
    // terminate deactivates the object first, which applies pending changes to the product while
    // the product still exists, and then releases the handler and context.
    terminate();
    // The product (and its editor) go before the services they call.
    plug_.reset();
}

tresult VST3_API Vst3Plugin::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    // One object serves as both component and controller, so each interface id maps to a cast of
    // this. FUnknown and IPluginBase resolve through IComponent.
    if (Is<FUnknown>(iid) || Is<IPluginBase>(iid) || Is<IComponent>(iid))
        found = static_cast<IComponent*>(this);
    else if (Is<IAudioProcessor>(iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (Is<IProcessContextRequirements>(iid))
        found = static_cast<IProcessContextRequirements*>(this);
    else if (Is<IEditController>(iid))
        found = static_cast<IEditController*>(this);
    else if (Is<IConnectionPoint>(iid))
        found = static_cast<IConnectionPoint*>(this);
    else if (Is<IUnitInfo>(iid))
        found = static_cast<IUnitInfo*>(this);
    *obj = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 VST3_API Vst3Plugin::addRef() {
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The last release deletes the object. acq_rel ordering makes earlier writes from other threads
// visible to the thread that deletes it.
uint32 VST3_API Vst3Plugin::release() {
    const uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// Hosts that use the object as component and controller initialise it
// twice: the second call only takes the newer context.
tresult VST3_API Vst3Plugin::initialize(FUnknown* context) {
    // The new context is retained before the old one is released, so passing the same context
    // again cannot drop its count to zero.
    if (context) context->addRef();
    if (context_) context_->release();
    context_ = context;
    if (initialized_) return kResultOk;
    initialized_ = true;
    // As a VST 2 host's open call: every setting reaches the signal state.
    port_.RestartAll();
    return kResultOk;
}

// terminate can run more than once (the destructor calls it), because each step checks or clears
// its own state.
tresult VST3_API Vst3Plugin::terminate() {
    if (active_.load()) setActive(false);
    if (handler_) handler_->release();
    handler_ = nullptr;
    if (context_) context_->release();
    context_ = nullptr;
    initialized_ = false;
    return kResultOk;
}

// The single-object form: no controller class of its own.
tresult VST3_API Vst3Plugin::getControllerClassId(TUID classId) {
    // The zeroed id, together with kNotImplemented, tells the host there is no separate controller
    // class.
    if (classId) std::memset(classId, 0, sizeof(TUID));
    return kNotImplemented;
}

tresult VST3_API Vst3Plugin::setIoMode(IoMode) {
    return kNotImplemented;
}

bool Vst3Plugin::HasSideChain() const {
    // A side chain needs the product to declare side-chain inputs and to have at least four
    // inputs, matching two stereo input buses.
    return plug_->Info().sideChainInputs && plug_->MaxInputs() >= 4;
}

bool Vst3Plugin::OffersMono() const {
    return !HasSideChain() && plug_->LegalIO(1, 1);
}

void Vst3Plugin::Connect() {
    VexilBase& p = *plug_;
    p.ConnectInputs(0, p.MaxInputs(), true);
    p.ConnectOutputs(0, p.MaxOutputs(), true);
    // In mono, every channel after the first is set again with false, so the product sees a
    // one-channel layout on each side.
    if (mono_) {
        p.ConnectInputs(1, p.MaxInputs() - 1, false);
        p.ConnectOutputs(1, p.MaxOutputs() - 1, false);
    }
}

int32 VST3_API Vst3Plugin::getBusCount(MediaType type, BusDirection dir) {
    if (type != kAudio) return 0;
    if (dir == kInput) return HasSideChain() ? 2 : 1;
    return dir == kOutput ? 1 : 0;
}

tresult VST3_API Vst3Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                        BusInfo& bus) {
    // The index check reuses getBusCount, so a second input bus exists only when HasSideChain
    // holds.
    if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
    std::memset(&bus, 0, sizeof bus);
    bus.mediaType = type;
    bus.direction = dir;
    const bool main = index == 0;
    bus.channelCount = main && mono_ ? 1 : 2;
    ToUtf16(bus.name, 128, main ? (dir == kInput ? "Input" : "Output") : "Sidechain");
    bus.busType = main ? kMain : kAux;
    bus.flags = main ? kDefaultActive : 0u;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult VST3_API Vst3Plugin::activateBus(MediaType type, BusDirection dir, int32 index,
                                         TBool state) {
    if (index < 0 || index >= getBusCount(type, dir)) return kInvalidArgument;
    // Only the side-chain input's state is kept; requests for main buses are accepted without
    // effect.
    if (dir == kInput && index == 1) sideChainActive_ = state != 0;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) {
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
    // Arrangements change only while inactive, with exactly one output and one input arrangement
    // per input bus. A mono request fails when there is a side chain, because OffersMono requires
    // none. A stereo main bus with a stereo side chain passes.
    if (active_.load() || numOuts != 1 || numIns != getBusCount(kAudio, kInput))
        return kResultFalse;
    const SpeakerArrangement main = outputs[0];
    const bool fits = inputs[0] == main &&
                      (main == kSpeakerStereo || (main == kSpeakerMono && OffersMono())) &&
                      (numIns < 2 || inputs[1] == kSpeakerStereo);
    if (!fits) return kResultFalse;
    const bool mono = main == kSpeakerMono;
    // The object reconnects and resets only when the width actually changes, and does so under the
    // product's lock.
    if (mono != mono_) {
        ScopedLock hold(plug_->PluginLock());
        mono_ = mono;
        Connect();
        port_.Reset();
    }
    return kResultTrue;
}

tresult VST3_API Vst3Plugin::getBusArrangement(BusDirection dir, int32 index,
                                               SpeakerArrangement& arr) {
    if (index < 0 || index >= getBusCount(kAudio, dir)) return kInvalidArgument;
    arr = index == 0 && mono_ ? kSpeakerMono : kSpeakerStereo;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::canProcessSampleSize(int32 symbolicSampleSize) {
    // Both 32-bit and 64-bit samples are accepted.
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

uint32 VST3_API Vst3Plugin::getLatencySamples() {
    const int latency = plug_->Latency();
    return latency > 0 ? static_cast<uint32>(latency) : 0u;
}

tresult VST3_API Vst3Plugin::setupProcessing(ProcessSetup& setup) {
    // Setup is refused while active. The values are only stored here and take effect in
    // setActive(true).
    if (active_.load()) return kResultFalse;
    // A rate the product cannot run at is refused, not run at the old one.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue ||
        !IsSupportedSampleRate(setup.sampleRate) || setup.maxSamplesPerBlock <= 0)
        return kResultFalse;
    sampleSize_ = setup.symbolicSampleSize;
    maxBlock_ = setup.maxSamplesPerBlock;
    rate_ = setup.sampleRate;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::setActive(TBool state) {
    VexilBase& p = *plug_;
    if (!state) {
        if (!active_.load()) return kResultOk;
        // The flags drop before the lock is taken. Then, under the lock, pending changes are
        // applied, the port is deactivated and its state is reset.
        processing_.store(false);
        active_.store(false, std::memory_order_release);
        ScopedLock hold(p.PluginLock());
        // Changes made while active reach the signal state before anything else.
        port_.TakePendingChanges();
        port_.SetActive(false);
        port_.Reset();
        return kResultOk;
    }
    if (active_.load()) return kResultOk;
    // A program request left by the processor is loaded before activation, so activation starts
    // from that program's values.
    TakeProgramRequest();
    {
        ScopedLock hold(p.PluginLock());
        p.StoreSampleRate(rate_);
        port_.Reset();
        p.ChangeBlockSize(maxBlock_);
        // The product may adjust the block size. A non-positive result refuses activation and
        // leaves active_ false.
        if (p.BlockSize() <= 0) return kResultFalse;
        // dry_ holds two channels of a full block, filled with zeros.
        dry_.reset(new double[2 * static_cast<std::size_t>(p.BlockSize())]());
        port_.Reset();
        port_.SetActive(true);
        freeRunning_ = 0;
        timing_ = HostTiming{};
        bypassMix_ = bypass_.load() ? 1.0 : 0.0;
        active_.store(true, std::memory_order_release);
    }
    // Settings that follow the host's tempo are made again in the first
    // block, once its transport is known.
    port_.RestartAll();
    return kResultOk;
}

tresult VST3_API Vst3Plugin::setProcessing(TBool state) {
    // Processing can only be switched on while the object is active.
    processing_.store(state != 0 && active_.load());
    return kResultOk;
}

uint32 VST3_API Vst3Plugin::getTailSamples() {
    // Delays, feedback and envelopes ring for well under a second.
    return static_cast<uint32>(rate_);
}

uint32 VST3_API Vst3Plugin::getProcessContextRequirements() {
    return kNeedProjectTimeMusic | kNeedBarPositionMusic | kNeedTempo | kNeedTimeSignature |
           kNeedTransportState;
}

// The two sides are one object: nothing travels between them, so a host
// that joins them (either way round, through its proxies) is answered as it
// expects and nothing of the peer is kept.
tresult VST3_API Vst3Plugin::connect(IConnectionPoint* other) {
    return other ? kResultOk : kInvalidArgument;
}

tresult VST3_API Vst3Plugin::disconnect(IConnectionPoint* other) {
    return other ? kResultOk : kInvalidArgument;
}

tresult VST3_API Vst3Plugin::notify(IMessage* message) {
    // Messages are never consumed: any message is answered with kResultFalse.
    return message ? kResultFalse : kInvalidArgument;
}

tresult VST3_API Vst3Plugin::setComponentHandler(IComponentHandler* handler) {
    // Passing the same handler again changes nothing. Otherwise the new handler is retained before
    // the old one is released.
    if (handler == handler_) return kResultOk;
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return kResultOk;
}

IPlugView* VST3_API Vst3Plugin::createView(FIDString name) {
    // Only one "editor" view exists at a time; a request while one is open returns null.
    if (!name || std::strcmp(name, "editor") != 0 || !plug_->HasEditor() || view_) return nullptr;
    try {
        view_ = new Vst3View(this);
    } catch (...) {
        return nullptr;
    }
    return view_;
}

void Vst3Plugin::ViewGone(Vst3View* view) {
    // Closing the pump ends queued delivery, and SetUiPump(false) runs a final UiTick that flushes
    // what the view queued.
    if (view == view_) view_ = nullptr;
    SetUiPump(false, false);
}

// Editor gestures: through the queue to the host's user-interface thread
// while the view is open (see SetUiPump), else straight to the host from
// the calling thread (also when the queue is full).
void Vst3Plugin::SendEdit(GestureQueue::Kind kind, int param, double normalized) {
    if (uiPump_.load(std::memory_order_acquire) && edits_.Push(kind, param, normalized)) return;
    DeliverEdit(kind, param, normalized);
}

void Vst3Plugin::DeliverEdit(GestureQueue::Kind kind, int param, double normalized) {
    // Value and End messages update the controller's copy, but Begin's value is not stored.
    if (param >= 0 && param < ProductParams() && kind != GestureQueue::Kind::Begin)
        controller_[param] = normalized;
    if (!handler_) return;
    const ParamID id = static_cast<ParamID>(param);
    switch (kind) {
        case GestureQueue::Kind::Begin:
            handler_->beginEdit(id);
            break;
        case GestureQueue::Kind::Value:
            handler_->performEdit(id, normalized);
            break;
        case GestureQueue::Kind::End:
            handler_->endEdit(id);
            break;
    }
}

void Vst3Plugin::BeginEdit(int paramIdx) {
    const IParameter* param = plug_->Param(paramIdx);
    if (param) SendEdit(GestureQueue::Kind::Begin, paramIdx, param->Normalized());
}

void Vst3Plugin::Automate(int paramIdx, double normalized) {
    if (!plug_->Param(paramIdx)) return;
    // Only value changes are marked for output; Begin and End are not.
    editedForOutput_.Mark(paramIdx);
    SendEdit(GestureQueue::Kind::Value, paramIdx, normalized);
}

void Vst3Plugin::EndEdit(int paramIdx) {
    const IParameter* param = plug_->Param(paramIdx);
    if (param) SendEdit(GestureQueue::Kind::End, paramIdx, param->Normalized());
}

// hostTicks_ can be true only while the view is open. Closing runs UiTick once to deliver queued
// edits and pending restart flags.
void Vst3Plugin::SetUiPump(bool open, bool hostTicks) {
    uiPump_.store(open, std::memory_order_release);
    hostTicks_ = open && hostTicks;
    if (!open) UiTick();
}

void Vst3Plugin::Restart(int32 flags) {
    // Flags accumulate by OR until UiTick sends them; two calls with different flags give one
    // restart carrying both.
    restartFlags_.fetch_or(flags);
}

// The host's user-interface thread, between its other calls.
void Vst3Plugin::UiTick() {
    // A pending program loads first, so its edits and restart flags join this tick. Queued edits
    // follow in order, then the gathered flags, which are cleared even when there is no handler.
    TakeProgramRequest();
    edits_.TakeAll([this](const GestureQueue::Item& item) {
        DeliverEdit(item.kind, item.param, item.normalized);
    });
    const int32 flags = restartFlags_.exchange(0);
    if (flags && handler_) handler_->restartComponent(flags);
}

}  // namespace vexil::vst3
