// A fixed-capacity, lock-free queue from one producer thread to one consumer thread. The wave
// player passes play and stop requests from the game thread to the mixer through it: neither
// side ever waits or allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

template <typename T, std::uint32_t Capacity>
class RequestQueue {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

 public:
  // Producer side. Returns false (and drops the item) when the queue is full.
  bool Push(const T& item) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    items_[tail % Capacity] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. Returns false when the queue is empty.
  bool Pop(T* item) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    *item = items_[head % Capacity];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, Capacity> items_{};
  // Counters run freely and wrap; their difference is the fill level. Kept on separate cache
  // lines so the two threads do not contend.
  alignas(64) std::atomic<std::uint32_t> head_{0};  // written by the consumer
  alignas(64) std::atomic<std::uint32_t> tail_{0};  // written by the producer
};

}  // namespace platform
