#include "framework/core/DisplayBlock.h"

// The sequence counter without fences: every slot is stored with release
// and loaded with acquire. A reader that sees any value of a group begun
// after its first look at the counter therefore also sees that group's odd
// count when it looks again, and drops the copy.

namespace vexil {

DisplayBlock::DisplayBlock() {
    for (auto& v : values_) v.store(0.0, std::memory_order_relaxed);
}

void DisplayBlock::BeginWrite() {
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void DisplayBlock::Set(int slot, double value) {
    if (slot >= 0 && slot < kSlots) values_[slot].store(value, std::memory_order_release);
}

void DisplayBlock::EndWrite() {
    writes_.store(writes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool DisplayBlock::Read(DisplayFrame& out) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint64_t before = sequence_.load(std::memory_order_acquire);
        if (before & 1) continue;
        for (int i = 0; i < kSlots; ++i) out.values[i] = values_[i].load(std::memory_order_acquire);
        out.writes = writes_.load(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return true;
    }
    return false;
}

}  // namespace vexil
