// Host services for tests that stand in for a format adapter: the timing the
// test sets, and every gesture, automation and editor resize handed to the
// test's recorder in the order the model makes them.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "framework/core/HostServices.h"

class FakeHostServices : public vexil::IHostServices {
  public:
    enum class Call { Begin, Automate, End, Resized };
    // For Resized, index is the width and value the height.
    using Recorder = std::function<void(Call call, int index, double value)>;

    explicit FakeHostServices(Recorder record = {}) : record_(std::move(record)) {}

    void BeginEdit(int paramIdx) override { Record(Call::Begin, paramIdx, 0.0); }
    void Automate(int paramIdx, double normalized) override {
        Record(Call::Automate, paramIdx, normalized);
    }
    void EndEdit(int paramIdx) override { Record(Call::End, paramIdx, 0.0); }
    void EditorResized(int width, int height) override { Record(Call::Resized, width, height); }
    std::int64_t SamplePosition() override { return samplePosition; }
    double Tempo() override { return tempo; }
    void TimeSignature(int& n, int& d) override {
        n = numerator;
        d = denominator;
    }
    bool SendMidi(const vexil::MidiMessage&) override { return false; }
    bool DefersParamChanges() override { return defers; }

    double tempo = 0.0;
    std::int64_t samplePosition = 0;
    int numerator = 0;
    int denominator = 0;
    bool defers = false;

  private:
    void Record(Call call, int index, double value) {
        if (record_) record_(call, index, value);
    }
    Recorder record_;
};
