// What a product shows besides its parameters (a limiter lamp, a level
// meter), for hosts that draw a display of their own. The product states its
// readouts in its constructor and publishes their values from the audio
// thread; any thread reads them, without waiting.
#pragma once

#include <atomic>

namespace vexil {

struct ReadoutInfo {
    const char* symbol;  // stable, lower-case letters, digits and '_'
    const char* name;
    double minimum;
    double maximum;
};

class ReadoutSet {
  public:
    static constexpr int kCapacity = 4;

    // False when the set is full or the range is empty.
    bool Add(const ReadoutInfo& info) {
        if (count_ >= kCapacity || !(info.minimum < info.maximum)) return false;
        info_[count_] = info;
        values_[count_].store(info.minimum, std::memory_order_relaxed);
        ++count_;
        return true;
    }
    int Count() const { return count_; }
    // Null for an index out of range.
    const ReadoutInfo* Info(int index) const {
        return index >= 0 && index < count_ ? &info_[index] : nullptr;
    }
    // Held within the readout's range; NaN reads as the minimum.
    void Publish(int index, double value) {
        if (index < 0 || index >= count_) return;
        const ReadoutInfo& r = info_[index];
        if (!(value >= r.minimum)) value = r.minimum;
        if (value > r.maximum) value = r.maximum;
        values_[index].store(value, std::memory_order_relaxed);
    }
    double Value(int index) const {
        return index >= 0 && index < count_ ? values_[index].load(std::memory_order_relaxed) : 0.0;
    }

  private:
    ReadoutInfo info_[kCapacity] = {};
    std::atomic<double> values_[kCapacity] = {};
    int count_ = 0;
};

}  // namespace vexil
