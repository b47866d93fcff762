// Gestures and values the editor reports, on their way to the host (its
// output event list, or its user-interface thread). Any thread but the
// taker's pushes (pushers wait only for each other); the taker takes them
// without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vexil {

class GestureQueue {
  public:
    enum class Kind : std::uint8_t { Begin, Value, End };
    struct Item {
        Kind kind;
        std::int32_t param;
        double normalized;  // the value, for formats that send it along
    };
    static constexpr std::uint32_t kCapacity = 1024;

    // False when the queue is full (the host is not taking them).
    bool Push(Kind kind, int param, double normalized = 0.0) {
        std::lock_guard<std::mutex> hold(pushLock_);
        const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
        items_[tail % kCapacity] = Item{kind, param, normalized};
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool Empty() const {
        return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
    }

    // One taker at a time.
    template <class Take>
    void TakeAll(Take&& take) {
        std::uint32_t head = head_.load(std::memory_order_relaxed);
        const std::uint32_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) take(items_[head % kCapacity]);
        head_.store(head, std::memory_order_release);
    }

  private:
    std::mutex pushLock_;
    Item items_[kCapacity] = {};
    std::atomic<std::uint32_t> head_{0};
    std::atomic<std::uint32_t> tail_{0};
};

}  // namespace vexil
