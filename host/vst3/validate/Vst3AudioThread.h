// A host's audio thread for the checks that need one: blocks of noise
// processed one after another on a thread of their own until stopped, each
// with the parameter changes the check gives it, every output checked.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "framework/vst3/Vst3Abi.h"
#include "host/vst3/Vst3HostObjects.h"

namespace vhost::validate {

class Vst3AudioThread {
  public:
    // Fills the changes of block n (counted from 1); may add nothing.
    using Changes = std::function<void(unsigned n, vst3::ParamChanges& changes)>;

    // Starts processing 32-bit blocks of the given size at once; the
    // component must be active. `pauseMs` is slept between blocks.
    Vst3AudioThread(vexil::vst3::IComponent& component, vexil::vst3::IAudioProcessor& processor,
                    int frames, Changes changes = {}, int pauseMs = 0);
    ~Vst3AudioThread() { Stop(); }
    Vst3AudioThread(const Vst3AudioThread&) = delete;
    Vst3AudioThread& operator=(const Vst3AudioThread&) = delete;

    int Blocks() const { return blocks_.load(); }
    bool Faulted() const { return faulted_.load(); }
    // Waits until the thread has processed `count` blocks in all, or has
    // failed, or two seconds have passed; true when the count was reached.
    bool WaitForBlocks(int count) const;
    // Stops the thread: "" when every block went well, else what went wrong.
    std::string Stop();

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> faulted_{false};
    std::atomic<int> blocks_{0};
    std::string fault_;  // written by the thread, read after it has ended
    std::thread thread_;
};

}  // namespace vhost::validate
