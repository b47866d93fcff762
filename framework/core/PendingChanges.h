// Parameter changes waiting for the audio thread: one bit per parameter and
// a flag for a full reset. Any thread marks, wait-free and without limit on
// how many changes pile up; the audio thread takes them all at the start of
// a block. A change marked twice before it is taken is applied once, with
// the latest value, which is all the signal state needs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace vexil {

class PendingChanges {
  public:
    explicit PendingChanges(int count)
        : words_((count + 63) / 64),
          bits_(new std::atomic<std::uint64_t>[words_ > 0 ? words_ : 1]) {
        for (int i = 0; i < words_; ++i) bits_[i].store(0, std::memory_order_relaxed);
    }

    void Mark(int index) {
        if (index < 0 || index / 64 >= words_) return;
        bits_[index / 64].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_release);
        any_.store(true, std::memory_order_release);
    }
    void MarkAll() {
        all_.store(true, std::memory_order_release);
        any_.store(true, std::memory_order_release);
    }
    bool Any() const { return any_.load(std::memory_order_acquire); }

    // Calls changed(index) for every marked parameter in index order, or for
    // all of them then reset() when a full reset was asked for.
    template <class Changed, class Reset>
    void Take(int count, Changed&& changed, Reset&& reset) {
        if (!any_.exchange(false, std::memory_order_acq_rel)) return;
        if (all_.exchange(false, std::memory_order_acq_rel)) {
            for (int w = 0; w < words_; ++w) bits_[w].store(0, std::memory_order_relaxed);
            for (int i = 0; i < count; ++i) changed(i);
            reset();
            return;
        }
        for (int w = 0; w < words_; ++w) {
            std::uint64_t word = bits_[w].exchange(0, std::memory_order_acq_rel);
            for (int b = 0; word != 0; ++b, word >>= 1)
                if ((word & 1) && w * 64 + b < count) changed(w * 64 + b);
        }
    }

  private:
    int words_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> bits_;
    std::atomic<bool> any_{false};
    std::atomic<bool> all_{false};
};

}  // namespace vexil
