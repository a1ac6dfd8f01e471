// A heap array that never throws: allocation failure is a false result, so
// that sizes taken from a file can be refused instead of escaping as an
// exception.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <class T>
class OwnedArray {
 public:
  // Replaces the contents with `count` value-initialised items; on failure
  // the array is left empty.
  bool Allocate(std::size_t count) {
    Reset();
    if (count == 0) return true;
    items_.reset(new (std::nothrow) T[count]());
    if (!items_) return false;
    size_ = capacity_ = count;
    return true;
  }

  bool Append(T item) {
    if (size_ == capacity_ && !Grow()) return false;
    items_[size_++] = std::move(item);
    return true;
  }

  void Reset() {
    items_.reset();
    size_ = capacity_ = 0;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }

 private:
  bool Grow() {
    const std::size_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    std::unique_ptr<T[]> grown(new (std::nothrow) T[capacity]());
    if (!grown) return false;
    for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move(items_[i]);
    items_ = std::move(grown);
    capacity_ = capacity;
    return true;
  }

  std::unique_ptr<T[]> items_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
