/*
 * Runs a plug-in from a thread of its own. The constructor sizes one buffer per input and output
 * pin from the plug-in's block size. Start restarts the transport, resumes the plug-in and
 * launches Run. Stop sets stop_ under the mutex, wakes the thread, joins it and then suspends the
 * plug-in. Each pass of Run fills the inputs from the looped file, processes one block, counts it
 * and sleeps until the block's due time.
 */
#include "host/AudioLoop.h"

#include <algorithm>
#include <chrono>

#include "host/HostError.h"
#include "host/Plugin.h"

namespace vhost {

AudioLoop::AudioLoop(Plugin& plugin, AudioBuffer input)
    : plugin_(plugin), input_(std::move(input)) {
    if (!plugin_.Supports(ProcessForm::Replacing) && !plugin_.Supports(ProcessForm::Accumulating))
        throw HostError("the plug-in has no 32-bit processing");
    // The max with 1 gives each buffer at least one frame, even when the plug-in reports a zero or
    // negative block size.
    const std::size_t block = std::size_t(std::max(1, plugin_.BlockSize()));
    // A negative pin count becomes zero buffers rather than a huge size_t.
    in_.assign(std::size_t(std::max(0, plugin_.NumInputs())), std::vector<float>(block));
    out_.assign(std::size_t(std::max(0, plugin_.NumOutputs())), std::vector<float>(block));
    // The pointers are taken after the buffers are sized, and the buffers are never resized
    // afterwards, so the pointers stay valid for the thread.
    for (auto& v : in_) inPtr_.push_back(v.data());
    for (auto& v : out_) outPtr_.push_back(v.data());
}

AudioLoop::~AudioLoop() {
    Stop();
}

void AudioLoop::Start() {
    // A second Start while the thread runs does nothing.
    if (thread_.joinable()) return;
    plugin_.RestartTransport();
    plugin_.Resume();
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void AudioLoop::Stop() {
    // Without a running thread Stop returns at once, so the destructor can always call it, and
    // Suspend is reached only after a Start.
    if (!thread_.joinable()) return;
    {
        // stop_ is written under the mutex so that Run cannot test it, miss the change and then
        // sleep through the notify.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    plugin_.Suspend();
}

void AudioLoop::FillInputs(std::size_t frames) {
    const std::size_t length = input_.Frames();
    const int channels = input_.Channels();
    for (std::size_t pin = 0; pin < in_.size(); ++pin) {
        auto& dst = in_[pin];
        // The file channel for this input, as the render command maps them.
        int src = channels == 1 && pin < 2 ? 0 : int(pin) < channels ? int(pin) : -1;
        if (src < 0 || length == 0) {
            std::fill(dst.begin(), dst.end(), 0.0f);
            continue;
        }
        const auto& from = input_.channels[std::size_t(src)];
        // Reading wraps at the end of the file: with length 3, position 2 and 4 frames, it reads
        // frames 2, 0, 1, 2.
        for (std::size_t i = 0, at = position_; i < frames; ++i, at = at + 1 == length ? 0 : at + 1)
            dst[i] = from[at];
    }
    // In that example the position becomes (2 + 4) % 3 = 0, where the next block begins.
    if (length != 0) position_ = (position_ + frames) % length;
}

void AudioLoop::Run() {
    using clock = std::chrono::steady_clock;
    const std::int32_t frames = std::max(1, plugin_.BlockSize());
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(double(frames) / plugin_.SampleRate()));
    // With no pins, the plug-in gets the address of a single null pointer instead of a null array.
    float** inputs = inPtr_.empty() ? &none_ : inPtr_.data();
    float** outputs = outPtr_.empty() ? &none_ : outPtr_.data();
    // When the plug-in offers both forms, replacing is used.
    const bool replacing = plugin_.Supports(ProcessForm::Replacing);
    auto next = clock::now();
    // The lock is held only while testing stop_ and waiting; it is released during processing so
    // that Stop is not held up.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        FillInputs(std::size_t(frames));
        if (replacing) {
            plugin_.Process(ProcessForm::Replacing, inputs, outputs, frames, {});
        } else {
            // Accumulating adds to what is there: start from silence.
            for (auto& v : out_) std::fill(v.begin(), v.end(), 0.0f);
            plugin_.Process(ProcessForm::Accumulating, inputs, outputs, frames, {});
        }
        blocks_.fetch_add(1, std::memory_order_relaxed);
        next += period;
        // After a stall (a debugger, a suspended machine) carry on from now
        // rather than rush through the missed blocks.
        auto now = clock::now();
        // At 44100 Hz with 512 frames a period is about 11.6 ms, so the schedule is reset once it
        // falls more than about 93 ms behind.
        if (next + 8 * period < now) next = now;
        lock.lock();
        // The wait ends early, without waiting for the due time, once Stop sets stop_.
        wake_.wait_until(lock, next, [this] { return stop_; });
    }
}

}  // namespace vhost
