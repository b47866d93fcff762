// The host's side of one plug-in instance: what audioMaster answers and what
// it records. Each instance has its own, so several plug-ins can share a process.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "host/Plugin.h"

namespace vhost {

// An automation or gesture call the plug-in made.
struct HostEditEvent {
    // audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit
    vexil::vst2::VstInt32 opcode;
    vexil::vst2::VstInt32 index;
    float value;  // the normalized value for audioMasterAutomate, else 0
    bool operator==(const HostEditEvent&) const = default;
};

class HostContext {
  public:
    // The audioMaster handed to every plug-in; finds the instance's context
    // through effect->user, or the one under construction while the entry
    // point runs (the effect record does not exist yet then).
    static vexil::vst2::VstIntPtr VSTCALLBACK AudioMaster(vexil::vst2::AEffect* effect,
                                                          vexil::vst2::VstInt32 opcode,
                                                          vexil::vst2::VstInt32 index,
                                                          vexil::vst2::VstIntPtr value, void* ptr,
                                                          float opt);

    // Marks this context as the one the entry point's calls belong to, on
    // this thread, for the lifetime of the guard.
    class ConstructionScope {
      public:
        explicit ConstructionScope(HostContext* context);
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;

      private:
        HostContext* previous_;
    };

    vexil::vst2::VstIntPtr Answer(vexil::vst2::AEffect* effect, vexil::vst2::VstInt32 opcode,
                                  vexil::vst2::VstInt32 index, vexil::vst2::VstIntPtr value,
                                  void* ptr, float opt);

    // Settings; change them only while the plug-in is not processing.
    HostIdentity identity;
    TransportSettings transport;
    double sampleRate = 44100.0;
    vexil::vst2::VstInt32 blockSize = 512;
    vexil::vst2::VstInt32 currentUniqueId = 0;

    // Transport position: the start of the block being processed.
    double SamplePosition() const { return samplePos_; }
    void RestartTransport(double samplePos = 0.0);
    void AdvanceTransport(vexil::vst2::VstInt32 frames);
    // The time record as audioMasterGetTime fills it for the requested flags.
    const vexil::vst2::VstTimeInfo& FillTimeInfo(vexil::vst2::VstInt32 requestedFlags);

    // What the plug-in told the host.
    std::vector<HostEditEvent> EditEvents() const;
    void ClearEditEvents();
    // The calls recorded so far, removed from the record in one step (none
    // lost to a call arriving from another thread between reading and clearing).
    std::vector<HostEditEvent> TakeEditEvents();
    int CallCount(vexil::vst2::VstInt32 opcode) const;
    int ReceivedEventCount() const { return receivedEvents_.load(); }
    int RequestedWidth() const { return requestedWidth_.load(); }
    int RequestedHeight() const { return requestedHeight_.load(); }

    // The capability texts audioMasterCanDo answers with 1.
    static const std::vector<std::string>& CanDoTexts();

  private:
    void Record(vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index, float value);

    double samplePos_ = 0.0;
    bool transportChanged_ = true;
    vexil::vst2::VstTimeInfo time_{};

    mutable std::mutex editsLock_;
    std::vector<HostEditEvent> edits_;
    std::array<std::atomic<int>, 128> calls_{};
    std::atomic<int> receivedEvents_{0};
    std::atomic<int> requestedWidth_{0};
    std::atomic<int> requestedHeight_{0};
};

}  // namespace vhost
