// What the editor shows that comes from the audio (lamps, meters, needles,
// motor positions), handed from the thread that writes it to the editor's
// thread without a lock. The writer changes a group of slots between
// BeginWrite and EndWrite; a reader copies the whole block and keeps the copy
// only when no write overlapped it (a sequence counter), so it never sees
// half a group. Writing never waits and never allocates. One writer at a
// time: the audio thread, or another thread while the plug-in lock keeps the
// audio thread out.
#pragma once

#include <atomic>
#include <cstdint>

namespace vexil {

struct DisplayFrame {
    static constexpr int kSlots = 48;
    double values[kSlots] = {};
    // How many groups had been written when this copy was taken.
    std::uint64_t writes = 0;

    double operator[](int slot) const { return slot >= 0 && slot < kSlots ? values[slot] : 0.0; }
};

class DisplayBlock {
  public:
    static constexpr int kSlots = DisplayFrame::kSlots;

    DisplayBlock();
    DisplayBlock(const DisplayBlock&) = delete;
    DisplayBlock& operator=(const DisplayBlock&) = delete;

    // Writer side. Set outside a Begin/End pair still lands, but a reader
    // may then see it apart from its neighbours.
    void BeginWrite();
    void Set(int slot, double value);
    void EndWrite();
    // The number the group being written will be counted as (for stamps
    // that tell a reader which of two groups came last).
    std::uint64_t WriteNumber() const { return writes_.load(std::memory_order_relaxed) + 1; }

    // Reader side: false when a write overlapped every try; `out` then holds
    // a copy that must not be used.
    bool Read(DisplayFrame& out) const;

  private:
    std::atomic<std::uint64_t> sequence_{0};  // odd while a group is written
    std::atomic<std::uint64_t> writes_{0};
    std::atomic<double> values_[kSlots];
};

// One group written from construction to destruction.
class DisplayWrite {
  public:
    explicit DisplayWrite(DisplayBlock& block) : block_(block) { block_.BeginWrite(); }
    ~DisplayWrite() { block_.EndWrite(); }
    DisplayWrite(const DisplayWrite&) = delete;
    DisplayWrite& operator=(const DisplayWrite&) = delete;

    void Set(int slot, double value) { block_.Set(slot, value); }
    std::uint64_t Number() const { return block_.WriteNumber(); }

  private:
    DisplayBlock& block_;
};

}  // namespace vexil
