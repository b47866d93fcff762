// The host as the plug-in model sees it, whatever the format: timing for the
// current block, automation and gestures, and a few requests. Every format
// adapter implements it; products and the editor reach the host only
// through it.
#pragma once

#include <cstdint>

#include "framework/core/MidiMessage.h"

namespace vexil {

// The host's transport for the block being processed. Fields a host did not
// give keep their defaults (tempo 0 means "no tempo").
struct HostTiming {
    double tempo = 0.0;
    // Position of the block's first frame.
    std::int64_t samplePosition = 0;
    double beatPosition = 0.0;  // in quarter notes
    double barStartBeats = 0.0;
    int numerator = 0;
    int denominator = 0;
    bool playing = false;
    bool looping = false;
    bool hasTempo = false;
    bool hasPosition = false;
    bool hasSignature = false;
};

class IHostServices {
  public:
    virtual ~IHostServices() = default;

    // Automation from the editor: a gesture brackets a drag.
    virtual void BeginEdit(int paramIdx) = 0;
    virtual void Automate(int paramIdx, double normalized) = 0;
    virtual void EndEdit(int paramIdx) = 0;

    // Timing for the current block.
    virtual std::int64_t SamplePosition() = 0;
    virtual double Tempo() = 0;
    virtual void TimeSignature(int& numerator, int& denominator) = 0;

    // Requests.
    virtual void EditorResized(int width, int height) {}
    virtual void LatencyChanged(int samples) {}
    virtual void ParameterListChanged() {}
    virtual bool SendMidi(const MidiMessage& message) { return false; }

    // True when parameter changes made outside the audio thread must reach
    // the product's signal state through the model's pending changes instead
    // of at once (formats whose audio thread never waits for a lock).
    virtual bool DefersParamChanges() { return false; }
};

// Timing that an adapter fills in for each block (formats that hand the
// transport with the audio rather than answering questions about it).
class BlockTimingHost : public IHostServices {
  public:
    std::int64_t SamplePosition() override { return timing_.samplePosition; }
    double Tempo() override { return timing_.hasTempo ? timing_.tempo : 0.0; }
    void TimeSignature(int& numerator, int& denominator) override {
        numerator = timing_.hasSignature ? timing_.numerator : 0;
        denominator = timing_.hasSignature ? timing_.denominator : 0;
    }
    const HostTiming& Timing() const { return timing_; }
    void SetTiming(const HostTiming& timing) { timing_ = timing; }
    // Moves the position on within a block that is split at events.
    void AdvanceTiming(int frames) { timing_.samplePosition += frames; }

  protected:
    HostTiming timing_;
};

}  // namespace vexil
