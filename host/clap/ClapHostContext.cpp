/*
 * Backs the clap_host_t that a CLAP plug-in sees. The static callbacks reach their ClapHostContext
 * through host_data and record what the plug-in asks for: log lines, calls made off the main
 * thread, a loaded preset key, timers, file descriptors, and restart and callback requests. Attach
 * must give it the plug-in before RunMainThreadWork, which polls the registered descriptors, fires
 * due timers and runs a requested on_main_thread. The records sit under lock_ because plug-ins may
 * call from other threads, and the plug-in's callbacks are run with the lock released.
 */
#include "host/clap/ClapHostContext.h"

#include <algorithm>
#include <cstring>

#include "QuorvexVersion.h"

#ifndef _WIN32
#include <poll.h>
#endif

namespace vhost {

namespace {

// This is per thread and is true only while an AudioRole lives on that thread, so a processing
// call made on the main thread is answered as audio.
thread_local bool tAudioRole = false;

// The constructor sets host_data to the context, so each callback reaches its own host.
ClapHostContext& Context(const vexil::clap::clap_host_t* host) {
    return *static_cast<ClapHostContext*>(host->host_data);
}

void CLAP_ABI ParamsRescan(const vexil::clap::clap_host_t* host, std::uint32_t) {
    Context(host).NoteCall("params rescan", true);
    Context(host).Rescan();
}
void CLAP_ABI ParamsClear(const vexil::clap::clap_host_t* host, vexil::clap::clap_id,
                          std::uint32_t) {
    Context(host).NoteCall("params clear", true);
}
void CLAP_ABI ParamsRequestFlush(const vexil::clap::clap_host_t* host) {
    Context(host).RequestFlush();
}
void CLAP_ABI StateMarkDirty(const vexil::clap::clap_host_t* host) {
    Context(host).NoteCall("state mark_dirty", true);
    Context(host).MarkDirty();
}
void CLAP_ABI LogMessage(const vexil::clap::clap_host_t* host, std::int32_t severity,
                         const char* message) {
    Context(host).Log(severity, message);
}
bool CLAP_ABI IsMainThread(const vexil::clap::clap_host_t* host) {
    return Context(host).IsMainThread();
}
bool CLAP_ABI IsAudioThread(const vexil::clap::clap_host_t*) {
    return ClapHostContext::IsAudioThread();
}
void CLAP_ABI GuiResizeHintsChanged(const vexil::clap::clap_host_t* host) {
    Context(host).NoteCall("gui resize_hints_changed", true);
}
// The window follows the editor's size (its scale menu): granted, and the
// editor is told the size once the window has it (ClapInstance::EditorIdle).
bool CLAP_ABI GuiRequestResize(const vexil::clap::clap_host_t* host, std::uint32_t width,
                               std::uint32_t height) {
    // A zero width or height is refused; any other size is stored for the editor loop and the
    // request is granted.
    if (width == 0 || height == 0) return false;
    Context(host).RequestResize(width, height);
    return true;
}
bool CLAP_ABI GuiRequestShowHide(const vexil::clap::clap_host_t*) {
    return false;
}
void CLAP_ABI GuiClosed(const vexil::clap::clap_host_t*, bool) {}
bool CLAP_ABI RegisterTimer(const vexil::clap::clap_host_t* host, std::uint32_t period,
                            vexil::clap::clap_id* id) {
    Context(host).NoteCall("timer register", true);
    return Context(host).RegisterTimer(period, id);
}
bool CLAP_ABI UnregisterTimer(const vexil::clap::clap_host_t* host, vexil::clap::clap_id id) {
    Context(host).NoteCall("timer unregister", true);
    return Context(host).UnregisterTimer(id);
}
bool CLAP_ABI RegisterFd(const vexil::clap::clap_host_t* host, int fd, std::uint32_t flags) {
    Context(host).NoteCall("fd register", true);
    return Context(host).RegisterFd(fd, flags);
}
bool CLAP_ABI ModifyFd(const vexil::clap::clap_host_t* host, int fd, std::uint32_t flags) {
    Context(host).NoteCall("fd modify", true);
    return Context(host).ModifyFd(fd, flags);
}
bool CLAP_ABI UnregisterFd(const vexil::clap::clap_host_t* host, int fd) {
    Context(host).NoteCall("fd unregister", true);
    return Context(host).UnregisterFd(fd);
}
void CLAP_ABI PresetError(const vexil::clap::clap_host_t* host, std::uint32_t, const char*,
                          const char*, std::int32_t, const char* message) {
    Context(host).NoteCall("preset-load on_error", true);
    // Preset errors are added to the log at error severity, alongside the plug-in's own lines.
    Context(host).Log(vexil::clap::CLAP_LOG_ERROR, message);
}
void CLAP_ABI PresetLoaded(const vexil::clap::clap_host_t* host, std::uint32_t, const char*,
                           const char* key) {
    Context(host).NoteCall("preset-load loaded", true);
    Context(host).Loaded(key);
}

const vexil::clap::clap_host_params_t kParams{ParamsRescan, ParamsClear, ParamsRequestFlush};
const vexil::clap::clap_host_state_t kState{StateMarkDirty};
const vexil::clap::clap_host_log_t kLog{LogMessage};
const vexil::clap::clap_host_thread_check_t kThreadCheck{IsMainThread, IsAudioThread};
// Show and hide share one function, which refuses both.
const vexil::clap::clap_host_gui_t kGui{GuiResizeHintsChanged, GuiRequestResize, GuiRequestShowHide,
                                        GuiRequestShowHide, GuiClosed};
const vexil::clap::clap_host_timer_support_t kTimers{RegisterTimer, UnregisterTimer};
const vexil::clap::clap_host_posix_fd_support_t kFds{RegisterFd, ModifyFd, UnregisterFd};
const vexil::clap::clap_host_preset_load_t kPresetLoad{PresetError, PresetLoaded};

const void* CLAP_ABI HostExtension(const vexil::clap::clap_host_t* host, const char* id) {
    if (!id) return nullptr;
    // Timer and descriptor support are offered only when the options allow them, and descriptor
    // support only off Windows. A null id or an unknown id gets null.
    const bool timersAndFds = Context(host).Options().offerTimersAndFds;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_PARAMS)) return &kParams;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_STATE)) return &kState;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_LOG)) return &kLog;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_THREAD_CHECK)) return &kThreadCheck;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_GUI)) return &kGui;
    // The stable and the compat preset-load ids get the same table.
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_PRESET_LOAD) ||
        !std::strcmp(id, vexil::clap::CLAP_EXT_PRESET_LOAD_COMPAT))
        return &kPresetLoad;
    if (timersAndFds && !std::strcmp(id, vexil::clap::CLAP_EXT_TIMER_SUPPORT)) return &kTimers;
#ifndef _WIN32
    if (timersAndFds && !std::strcmp(id, vexil::clap::CLAP_EXT_POSIX_FD_SUPPORT)) return &kFds;
#endif
    return nullptr;
}

void CLAP_ABI HostRequestRestart(const vexil::clap::clap_host_t* host) {
    Context(host).RequestRestart();
}
// Every block is processed anyway.
void CLAP_ABI HostRequestProcess(const vexil::clap::clap_host_t*) {}
void CLAP_ABI HostRequestCallback(const vexil::clap::clap_host_t* host) {
    Context(host).RequestCallback();
}

}  // namespace

// The constructor saves the thread's previous flag, so nested AudioRoles restore it correctly.
ClapHostContext::AudioRole::AudioRole() : previous_(tAudioRole) {
    tAudioRole = true;
}

ClapHostContext::AudioRole::~AudioRole() {
    tAudioRole = previous_;
}

ClapHostContext::ClapHostContext(const HostIdentity& identity, const ClapHostOptions& options)
    : identity_(identity), options_(options), mainThread_(std::this_thread::get_id()) {
    // host_data = this is how every static callback above finds this object; name and vendor point
    // into identity_.
    host_.clap_version = vexil::clap::CLAP_VERSION;
    host_.host_data = this;
    host_.name = identity_.product.c_str();
    host_.vendor = identity_.vendor.c_str();
    host_.url = "";
    host_.version = QUORVEX_VERSION_TEXT;
    host_.get_extension = HostExtension;
    host_.request_restart = HostRequestRestart;
    host_.request_process = HostRequestProcess;
    host_.request_callback = HostRequestCallback;
}

void ClapHostContext::Attach(const vexil::clap::clap_plugin_t* plugin) {
    // The extension pointers are cleared first, so Attach(nullptr) leaves nothing to call.
    plugin_ = plugin;
    pluginTimers_ = nullptr;
    pluginFds_ = nullptr;
    if (!plugin) return;
    pluginTimers_ = static_cast<const vexil::clap::clap_plugin_timer_support_t*>(
        plugin->get_extension(plugin, vexil::clap::CLAP_EXT_TIMER_SUPPORT));
    pluginFds_ = static_cast<const vexil::clap::clap_plugin_posix_fd_support_t*>(
        plugin->get_extension(plugin, vexil::clap::CLAP_EXT_POSIX_FD_SUPPORT));
}

bool ClapHostContext::IsMainThread() const {
    // This is false even on the main thread while an AudioRole is active there.
    return !tAudioRole && std::this_thread::get_id() == mainThread_;
}

bool ClapHostContext::IsAudioThread() {
    return tAudioRole;
}

void ClapHostContext::NoteCall(const char* name, bool mainThreadOnly) {
    // Only calls marked main-thread-only are checked, and the main thread is the one that
    // constructed the context.
    if (!mainThreadOnly || std::this_thread::get_id() == mainThread_) return;
    std::lock_guard<std::mutex> hold(lock_);
    wrongThread_.emplace_back(name);
}

void ClapHostContext::Log(std::int32_t severity, const char* message) {
    static const char* const kSeverity[] = {
        "debug", "info", "warning", "error", "fatal", "host misbehaving", "plugin misbehaving"};
    // Severities 0 to 6 get the CLAP level names and any other value prints as "log"; severity 3
    // with the message "x" gives "error: x".
    std::string line = severity >= 0 && severity <= 6 ? kSeverity[severity] : "log";
    line += ": ";
    line += message ? message : "";
    std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(std::move(line));
}

void ClapHostContext::Loaded(const char* key) {
    std::lock_guard<std::mutex> hold(lock_);
    loadedKey_ = key ? key : "";
}

std::optional<std::string> ClapHostContext::TakeLoadedKey() {
    std::lock_guard<std::mutex> hold(lock_);
    std::optional<std::string> key;
    // The swap leaves loadedKey_ empty, so each loaded key is taken only once.
    key.swap(loadedKey_);
    return key;
}

std::vector<std::string> ClapHostContext::WrongThreadCalls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return wrongThread_;
}

std::vector<std::string> ClapHostContext::LogLines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return log_;
}

int ClapHostContext::TimerCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(timers_.size());
}

int ClapHostContext::FdCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(fds_.size());
}

bool ClapHostContext::RegisterTimer(std::uint32_t periodMs, vexil::clap::clap_id* id) {
    if (!id) return false;
    std::lock_guard<std::mutex> hold(lock_);
    // Faster than 5 ms is no editor's need; slower than an hour is a mistake.
    const std::uint32_t period = std::clamp<std::uint32_t>(periodMs, 5, 3600000);
    *id = nextTimerId_++;
    // After the clamp, a request of 1 ms runs every 5 ms and one of two hours runs hourly. Ids
    // count up from nextTimerId_, and the first firing is one period from now.
    timers_.push_back({*id, period, Clock::now() + std::chrono::milliseconds(period)});
    return true;
}

bool ClapHostContext::UnregisterTimer(vexil::clap::clap_id id) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    // Unknown ids return false and change nothing.
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool ClapHostContext::RegisterFd(int fd, std::uint32_t flags) {
    std::lock_guard<std::mutex> hold(lock_);
    // Negative descriptors and descriptors already registered are refused.
    if (fd < 0) return false;
    for (const Fd& f : fds_)
        if (f.fd == fd) return false;
    fds_.push_back({fd, flags});
    return true;
}

bool ClapHostContext::ModifyFd(int fd, std::uint32_t flags) {
    std::lock_guard<std::mutex> hold(lock_);
    for (Fd& f : fds_)
        if (f.fd == fd) {
            f.flags = flags;
            return true;
        }
    return false;
}

bool ClapHostContext::UnregisterFd(int fd) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = std::find_if(fds_.begin(), fds_.end(), [&](const Fd& f) { return f.fd == fd; });
    if (it == fds_.end()) return false;
    fds_.erase(it);
    return true;
}

void ClapHostContext::RunMainThreadWork(int waitMs) {
    if (!plugin_) return;
    // The plug-in may register or unregister from inside its callbacks:
    // work on copies, and look each one up again before delivering it.
    std::vector<Fd> fds;
    {
        std::lock_guard<std::mutex> hold(lock_);
        fds = fds_;
    }
#ifndef _WIN32
    if (!fds.empty() && pluginFds_) {
        std::vector<pollfd> polled;
        for (const Fd& f : fds) {
            short events = 0;
            if (f.flags & vexil::clap::CLAP_POSIX_FD_READ) events |= POLLIN;
            if (f.flags & vexil::clap::CLAP_POSIX_FD_WRITE) events |= POLLOUT;
            polled.push_back({f.fd, events, 0});
        }
        // poll waits up to waitMs for a descriptor, so here it stands in for the sleep below; a
        // negative wait becomes 0 rather than poll's infinite wait.
        if (poll(polled.data(), polled.size(), std::max(0, waitMs)) > 0) {
            for (const pollfd& p : polled) {
                std::uint32_t flags = 0;
                if (p.revents & POLLIN) flags |= vexil::clap::CLAP_POSIX_FD_READ;
                if (p.revents & POLLOUT) flags |= vexil::clap::CLAP_POSIX_FD_WRITE;
                if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                    flags |= vexil::clap::CLAP_POSIX_FD_ERROR;
                // Descriptors without events are skipped, and once the plug-in has unregistered
                // every descriptor, nothing more is delivered in this pass.
                if (!flags || FdCount() == 0) continue;
                ++fdWakeups_;
                // This runs outside lock_, since the plug-in may call back into RegisterFd and the
                // like, which take the lock.
                pluginFds_->on_fd(plugin_, p.fd, flags);
            }
        }
    } else
#endif
        if (waitMs > 0) {
        // With no descriptors to poll, or no descriptor extension on the plug-in, the wait is a
        // plain sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    if (pluginTimers_) {
        const auto now = Clock::now();
        std::vector<vexil::clap::clap_id> due;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Due ids are gathered under the lock and fired only after it is released, for the
            // same reason as the descriptors.
            for (Timer& t : timers_)
                if (t.next <= now) {
                    due.push_back(t.id);
                    // The next due time never falls behind now: with period 100, due 1000 and now
                    // 1350, it becomes 1350 rather than 1100, so missed periods are dropped
                    // instead of being fired one per call.
                    t.next = std::max(t.next + std::chrono::milliseconds(t.periodMs), now);
                }
        }
        for (vexil::clap::clap_id id : due) {
            ++ticks_;
            pluginTimers_->on_timer(plugin_, id);
        }
    }
    // exchange clears the request before the call, so a request made inside on_main_thread waits
    // for the next pass.
    if (callbackRequested_.exchange(false)) plugin_->on_main_thread(plugin_);
}

}  // namespace vhost
