// The host's side of one CLAP instance: the clap_host_t record and the
// extensions it offers (parameters, state, log, thread check, gui, timers,
// file descriptors, preset load), what the plug-in asked of it, and the
// main-thread work it queued (timers, descriptors, callbacks, flushes).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/clap/ClapAbi.h"
#include "host/Plugin.h"

namespace vhost {

struct ClapHostOptions {
    // Offer timer-support and posix-fd-support (a host that does not makes
    // the editor keep a thread of its own).
    bool offerTimersAndFds = true;
};

class ClapHostContext {
  public:
    ClapHostContext(const HostIdentity& identity, const ClapHostOptions& options);
    ClapHostContext(const ClapHostContext&) = delete;
    ClapHostContext& operator=(const ClapHostContext&) = delete;

    const vexil::clap::clap_host_t* Host() const { return &host_; }
    // The instance the main-thread work is delivered to; null detaches.
    void Attach(const vexil::clap::clap_plugin_t* plugin);

    // The calling thread holds the audio role for the guard's lifetime.
    class AudioRole {
      public:
        AudioRole();
        ~AudioRole();
        AudioRole(const AudioRole&) = delete;
        AudioRole& operator=(const AudioRole&) = delete;

      private:
        bool previous_;
    };
    bool IsMainThread() const;
    static bool IsAudioThread();

    // Runs the main-thread work that is due: timers, descriptors that are
    // ready (waiting for them up to 'waitMs'), requested callbacks. Call on
    // the main thread only. A flush the plug-in asked for is left to the
    // instance (see TakeFlushRequest).
    void RunMainThreadWork(int waitMs = 0);
    bool TakeFlushRequest() { return flushRequested_.exchange(false); }
    // The window size the editor asked for last (request_resize), consumed
    // by the call.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> TakeResizeRequest() {
        const std::uint64_t size = resizeRequest_.exchange(0);
        if (size == 0) return std::nullopt;
        return std::make_pair(std::uint32_t(size >> 32), std::uint32_t(size));
    }

    // What the plug-in did.
    int Rescans() const { return rescans_.load(); }
    int DirtyMarks() const { return dirty_.load(); }
    int RestartRequests() const { return restarts_.load(); }
    int TimerCount() const;
    int FdCount() const;
    int TimerTicks() const { return ticks_.load(); }
    int FdWakeups() const { return fdWakeups_.load(); }
    // Host calls CLAP keeps to the main thread that came from another
    // thread, each named; and what the plug-in logged.
    std::vector<std::string> WrongThreadCalls() const;
    std::vector<std::string> LogLines() const;
    // The load key of the last program the plug-in reported loading itself
    // (preset-load's loaded), consumed by the call.
    std::optional<std::string> TakeLoadedKey();

    // Called by the plug-in, through the record.
    void NoteCall(const char* name, bool mainThreadOnly);
    void Log(std::int32_t severity, const char* message);
    void RequestFlush() { flushRequested_ = true; }
    void RequestResize(std::uint32_t width, std::uint32_t height) {
        resizeRequest_ = std::uint64_t(width) << 32 | height;
    }
    void RequestCallback() { callbackRequested_ = true; }
    void RequestRestart() { ++restarts_; }
    void Rescan() { ++rescans_; }
    void MarkDirty() { ++dirty_; }
    void Loaded(const char* key);
    bool RegisterTimer(std::uint32_t periodMs, vexil::clap::clap_id* id);
    bool UnregisterTimer(vexil::clap::clap_id id);
    bool RegisterFd(int fd, std::uint32_t flags);
    bool ModifyFd(int fd, std::uint32_t flags);
    bool UnregisterFd(int fd);
    const ClapHostOptions& Options() const { return options_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        vexil::clap::clap_id id;
        std::uint32_t periodMs;
        Clock::time_point next;
    };
    struct Fd {
        int fd;
        std::uint32_t flags;
    };

    vexil::clap::clap_host_t host_{};
    HostIdentity identity_;
    ClapHostOptions options_;
    std::thread::id mainThread_;
    const vexil::clap::clap_plugin_t* plugin_ = nullptr;
    const vexil::clap::clap_plugin_timer_support_t* pluginTimers_ = nullptr;
    const vexil::clap::clap_plugin_posix_fd_support_t* pluginFds_ = nullptr;

    mutable std::mutex lock_;
    std::vector<Timer> timers_;
    std::vector<Fd> fds_;
    vexil::clap::clap_id nextTimerId_ = 1;
    std::vector<std::string> wrongThread_;
    std::vector<std::string> log_;
    std::optional<std::string> loadedKey_;

    std::atomic<bool> flushRequested_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<std::uint64_t> resizeRequest_{0};  // width << 32 | height; 0: none
    std::atomic<int> rescans_{0};
    std::atomic<int> dirty_{0};
    std::atomic<int> restarts_{0};
    std::atomic<int> ticks_{0};
    std::atomic<int> fdWakeups_{0};
};

}  // namespace vhost
