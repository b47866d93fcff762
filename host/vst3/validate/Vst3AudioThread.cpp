/*
 * Processes blocks on a thread of its own from construction until Stop: each pass gathers block
 * n's parameter changes, fills noise seeded by n, runs the processor and checks the output. The
 * first fault ends the loop. The atomics let other threads watch progress, and fault_ is read only
 * after join.
 */
#include "host/vst3/validate/Vst3AudioThread.h"

#include <chrono>

#include "host/vst3/validate/Vst3Checks.h"

using namespace vexil::vst3;

namespace vhost::validate {

Vst3AudioThread::Vst3AudioThread(IComponent& component, IAudioProcessor& processor, int frames,
                                 Changes changes, int pauseMs) {
    // component and processor are captured by reference, so both must outlive the thread until
    // Stop joins it.
    thread_ = std::thread([this, &component, &processor, frames, changes, pauseMs] {
        Vst3Block b(component, frames, kSample32);
        for (unsigned n = 1; !stop_.load(); ++n) {
            vst3::ParamChanges blockChanges;
            if (changes) changes(n, blockChanges);
            b.Fill(n);
            if (const tresult r = b.Run(processor, &blockChanges); r != kResultOk)
                fault_ = "process answered " + Vst3Result(r);
            else
                fault_ = b.BadOutput();
            if (!fault_.empty()) {
                faulted_ = true;
                return;
            }
            ++blocks_;
            if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    });
}

bool Vst3AudioThread::WaitForBlocks(int count) const {
    for (int wait = 0; wait < 2000 && blocks_.load() < count && !faulted_.load(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return blocks_.load() >= count;
}

std::string Vst3AudioThread::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return fault_;
}

}  // namespace vhost::validate
