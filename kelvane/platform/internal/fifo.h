#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelvane {

/// A growing ring. Unlike `std::deque` it allocates nothing until it is used, nor in steady use. Not thread-safe.
template <class T>
class Fifo {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& front() { return slots_[head_]; }

  void push(T element) {
    makeRoom();
    slot(size_++) = std::move(element);
  }

  void pushFront(T element) {
    makeRoom();
    head_ = (head_ - 1) & (slots_.size() - 1);
    ++size_;
    front() = std::move(element);
  }

  T pop() {
    T element = std::exchange(front(), T());
    head_ = (head_ + 1) & (slots_.size() - 1);
    if (--size_ == 0 && slots_.size() > kKeptSlots) *this = Fifo();  // Give back what a burst took.
    return element;
  }

 private:
  static constexpr std::size_t kKeptSlots = 1024;

  T& slot(std::size_t position) { return slots_[(head_ + position) & (slots_.size() - 1)]; }

  void makeRoom() {
    if (size_ < slots_.size()) return;
    std::vector<T> larger(std::max<std::size_t>(2, 2 * size_));
    for (std::size_t i = 0; i < size_; ++i) larger[i] = std::move(slot(i));
    slots_ = std::move(larger);
    head_ = 0;
  }

  std::vector<T> slots_;  // A power of two of them.
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace kelvane
