/*
 * Wraps one owned product in a CLAP instance record whose shims turn the record back into the
 * ClapPlugin through plugin_data. The constructor snapshots default values, connects every channel
 * as stereo and fills the record. Init then collects the host extensions that later calls check
 * for null. Activate and Deactivate run under the product's lock to set rate and block size, reset
 * the port, and flip active_, which DefersParamChanges reports to the product. Editor gestures are
 * queued and trigger a flush request when nothing is processing. Product-side value changes set
 * rescanPending_ and reach the host later, on its main thread, in OnMainThread.
 */
#include "framework/clap/ClapPlugin.h"

#include <cstdio>
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/core/SampleRate.h"

namespace vexil::clap {

namespace {

// A null record gives false, does nothing, or gives CLAP_PROCESS_ERROR, depending on the call.
bool CLAP_ABI PluginInit(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->Init();
}

void CLAP_ABI PluginDestroy(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    if (!self) return;
    // This only logs a wrong thread; destruction goes ahead anyway.
    self->CheckMainThread("destroy");
    // A host that destroys an active instance gets it deactivated first.
    self->Deactivate();
    // Deleting runs the destructor, which tears down the editor and the product.
    delete self;
}

bool CLAP_ABI PluginActivate(const clap_plugin_t* plugin, double rate, std::uint32_t minFrames,
                             std::uint32_t maxFrames) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->Activate(rate, minFrames, maxFrames);
}

void CLAP_ABI PluginDeactivate(const clap_plugin_t* plugin) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->Deactivate();
}

bool CLAP_ABI PluginStartProcessing(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->StartProcessing();
}

void CLAP_ABI PluginStopProcessing(const clap_plugin_t* plugin) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->StopProcessing();
}

void CLAP_ABI PluginReset(const clap_plugin_t* plugin) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->Reset();
}

clap_process_status CLAP_ABI PluginProcess(const clap_plugin_t* plugin,
                                           const clap_process_t* process) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self ? self->Process(process) : CLAP_PROCESS_ERROR;
}

const void* CLAP_ABI PluginExtension(const clap_plugin_t* plugin, const char* id) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && id ? self->Extension(id) : nullptr;
}

void CLAP_ABI PluginOnMainThread(const clap_plugin_t* plugin) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->OnMainThread();
}

std::uint32_t CLAP_ABI LatencyGet(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    const int latency = self ? self->Plug().Latency() : 0;
    // A negative latency from the product is reported as zero.
    return latency > 0 ? static_cast<std::uint32_t>(latency) : 0u;
}

// Infinite: at high feedback and resonance the products ring for tens of
// seconds, or sustain themselves. The process status says when all is quiet.
std::uint32_t CLAP_ABI TailGet(const clap_plugin_t*) {
    return 0xFFFFFFFFu;
}

// The instance does not demand hard real-time rendering.
bool CLAP_ABI RenderHardRealtime(const clap_plugin_t*) {
    return false;
}

// Our products sound the same offline and in real time.
bool CLAP_ABI RenderSet(const clap_plugin_t*, std::int32_t mode) {
    // Any mode other than these two is refused.
    return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE;
}

}  // namespace

// Static extension tables whose addresses Extension hands to the host.
const clap_plugin_latency_t kLatency{LatencyGet};
const clap_plugin_tail_t kTail{TailGet};
const clap_plugin_render_t kRender{RenderHardRealtime, RenderSet};

ClapPlugin::ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* desc,
                       VexilBase* plug)
    : host_(host), plug_(plug), port_(*plug), editor_(*plug), channels_(*plug) {
    VexilBase& p = *plug_;
    const int n = p.NParams();
    // When there are no parameters, one slot is still allocated so the array is never empty. All
    // entries start at zero.
    defaults_.reset(new double[n > 0 ? n : 1]());
    for (int i = 0; i < n; ++i)
        if (const IParameter* param = p.Param(i)) defaults_[i] = param->Value();
    // mono_ is still false here, so all channels are connected as stereo.
    Connect();
    // The block size a VST 2 instance starts with, until activation.
    p.ChangeBlockSize(1024);
    // From here on, the product's gestures and list changes call back into this object.
    p.SetHostServices(this);
    port_.EnsureDefaultProgram();

    record_.desc = desc;
    // From reads this pointer back, so every shim reaches this instance.
    record_.plugin_data = this;
    record_.init = PluginInit;
    record_.destroy = PluginDestroy;
    record_.activate = PluginActivate;
    record_.deactivate = PluginDeactivate;
    record_.start_processing = PluginStartProcessing;
    record_.stop_processing = PluginStopProcessing;
    record_.reset = PluginReset;
    record_.process = PluginProcess;
    record_.get_extension = PluginExtension;
    record_.on_main_thread = PluginOnMainThread;
}

ClapPlugin::~ClapPlugin() {
    // The GUI is torn down first, then the editor slot, then the product itself.
    GuiDestroy();
    // The editor and the product go before the services they call.
    editor_.Destroy();
    plug_.reset();
}

bool ClapPlugin::Init() {
    // As a VST 2 host's open call: every setting reaches the signal state.
    port_.RestartAll();
    // Extensions the host lacks stay null, and every use checks for that, so Init always succeeds.
    hostParams_ = HostExtension<clap_host_params_t>(CLAP_EXT_PARAMS);
    hostState_ = HostExtension<clap_host_state_t>(CLAP_EXT_STATE);
    hostLog_ = HostExtension<clap_host_log_t>(CLAP_EXT_LOG);
    hostThreads_ = HostExtension<clap_host_thread_check_t>(CLAP_EXT_THREAD_CHECK);
    hostPresets_ = HostExtension<clap_host_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    if (!hostPresets_)
        hostPresets_ = HostExtension<clap_host_preset_load_t>(CLAP_EXT_PRESET_LOAD_COMPAT);
    return true;
}

void ClapPlugin::Connect() {
    VexilBase& p = *plug_;
    // All channels are connected first. In mono, channel 0 stays connected and every channel from
    // 1 up is disconnected: with 4 inputs, channels 1 to 3.
    p.ConnectInputs(0, p.MaxInputs(), true);
    p.ConnectOutputs(0, p.MaxOutputs(), true);
    if (mono_) {
        p.ConnectInputs(1, p.MaxInputs() - 1, false);
        p.ConnectOutputs(1, p.MaxOutputs() - 1, false);
    }
}

bool ClapPlugin::Activate(double rate, std::uint32_t, std::uint32_t maxFrames) {
    CheckMainThread("activate");
    // A rate the product cannot run at is refused, not run at the old rate.
    if (active_.load() || !IsSupportedSampleRate(rate) || maxFrames == 0) return false;
    VexilBase& p = *plug_;
    ScopedLock hold(p.PluginLock());
    p.StoreSampleRate(rate);
    port_.Reset();
    // A maximum above INT_MAX is clamped before the conversion to int.
    p.ChangeBlockSize(maxFrames > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(maxFrames));
    // The product's own block size is checked after the change, so activation fails if it ends up
    // not positive.
    if (p.BlockSize() <= 0) return false;
    port_.Reset();
    port_.SetActive(true);
    // Free-running position, silence count and host timing all start fresh with each activation.
    freeRunning_ = 0;
    quietFrames_ = 0;
    timing_ = HostTiming{};
    // The release store comes after all setup, so a thread that sees active_ true also sees the
    // new rate and block size.
    active_.store(true, std::memory_order_release);
    // Settings that follow the host's tempo are made again in the first
    // block, once its transport is known.
    port_.RestartAll();
    return true;
}

void ClapPlugin::Deactivate() {
    if (!active_.load()) return;
    VexilBase& p = *plug_;
    // Both flags drop before the lock is taken, so DefersParamChanges and AskForFlush stop
    // treating the instance as live at once.
    processing_.store(false);
    active_.store(false, std::memory_order_release);
    ScopedLock hold(p.PluginLock());
    // Changes made while active reach the signal state before anything else.
    port_.TakePendingChanges();
    port_.SetActive(false);
    port_.Reset();
}

bool ClapPlugin::StartProcessing() {
    // Processing can start only while active.
    if (!active_.load()) return false;
    processing_.store(true);
    return true;
}

void ClapPlugin::StopProcessing() {
    processing_.store(false);
}

void ClapPlugin::Reset() {
    // Outside activation there is no signal state to reset. Pending changes are applied before the
    // reset so it does not discard them.
    if (!active_.load()) return;
    port_.TakePendingChanges();
    port_.Reset();
    quietFrames_ = 0;
}

const void* ClapPlugin::Extension(const char* id) {
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &kParams;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &kState;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &kAudioPorts;
    // The mono configuration, presets, GUI and, off Windows, timer and fd support are offered only
    // when the product can use them. Unknown ids give null.
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG))
        return OffersMono() ? &kAudioPortsConfig : nullptr;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &kLatency;
    if (!std::strcmp(id, CLAP_EXT_TAIL)) return &kTail;
    if (!std::strcmp(id, CLAP_EXT_RENDER)) return &kRender;
    if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT))
        return plug_->NPresets() > 0 ? &kPresetLoad : nullptr;
    if (!std::strcmp(id, CLAP_EXT_GUI)) return plug_->HasEditor() ? &kGui : nullptr;
#if !defined(_WIN32)
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT))
        return plug_->HasEditor() ? &kTimerSupport : nullptr;
    if (!std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT))
        return plug_->HasEditor() ? &kPosixFdSupport : nullptr;
#endif
    return nullptr;
}

void ClapPlugin::Log(std::int32_t severity, const char* message) const {
    // Without a host log, messages are dropped.
    if (hostLog_ && hostLog_->log) hostLog_->log(host_, severity, message);
}

void ClapPlugin::CheckMainThread(const char* call) const {
    // With no thread-check extension, nothing is checked. A wrong thread is only logged, and
    // longer messages are cut to fit 128 bytes.
    if (!hostThreads_ || !hostThreads_->is_main_thread) return;
    if (hostThreads_->is_main_thread(host_)) return;
    char message[128];
    std::snprintf(message, sizeof message, "%s called outside the main thread", call);
    Log(CLAP_LOG_HOST_MISBEHAVING, message);
}

// Editor gestures wait for the next block or flush; when nothing processes,
// the host is asked for a flush.
void ClapPlugin::BeginEdit(int paramIdx) {
    // A flush is asked for only when Push returns true. Automate's value argument is ignored,
    // since the queue records only the parameter index.
    if (gestures_.Push(GestureQueue::Kind::Begin, paramIdx)) AskForFlush();
}

void ClapPlugin::Automate(int paramIdx, double) {
    if (gestures_.Push(GestureQueue::Kind::Value, paramIdx)) AskForFlush();
}

void ClapPlugin::EndEdit(int paramIdx) {
    if (gestures_.Push(GestureQueue::Kind::End, paramIdx)) AskForFlush();
}

// Called from whatever thread changed the values; the host hears of it on
// its main thread, through on_main_thread.
void ClapPlugin::ParameterListChanged() {
    // The flag is set before the callback request, so the main-thread call that follows finds it.
    rescanPending_.store(true);
    if (host_ && host_->request_callback) host_->request_callback(host_);
}

void ClapPlugin::OnMainThread() {
    CheckMainThread("on_main_thread");
    // The editor is pumped on every callback, even when no rescan is pending.
    editor_.Pump();
    // exchange clears the flag, so a repeated callback without a new change does nothing more.
    if (!rescanPending_.exchange(false)) return;
    if (hostParams_ && hostParams_->rescan)
        hostParams_->rescan(host_, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    if (hostState_ && hostState_->mark_dirty) hostState_->mark_dirty(host_);
}

void ClapPlugin::AskForFlush() {
    // While blocks are running, the next block carries the gestures out. Otherwise request_flush
    // is preferred and request_process is the fallback.
    if (processing_.load(std::memory_order_acquire)) return;
    if (hostParams_ && hostParams_->request_flush)
        hostParams_->request_flush(host_);
    else if (host_ && host_->request_process)
        host_->request_process(host_);
}

}  // namespace vexil::clap
