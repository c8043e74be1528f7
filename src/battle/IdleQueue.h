#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// Objects waiting for reuse, handed out first in first out. Taking from the
// front moves a start index instead of the elements; the taken front is
// dropped once it is half the storage, so a queue that never runs empty
// stays within its storage and a warm queue never allocates.
template <class T>
class IdleQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    // Elements held, the taken front included.
    std::size_t stored() const { return items_.size(); }

    void push_back(const T& item) { items_.push_back(item); }
    std::optional<T> pop_front() {
        if (empty()) return std::nullopt;
        T item = items_[head_++];
        if (empty()) {
            Reset();
        } else if (head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return item;
    }
    bool contains(const T& item) const { return std::find(items_.begin() + head_, items_.end(), item) != items_.end(); }
    void reserve(std::size_t count) { items_.reserve(count); }

private:
    void Reset() {
        items_.clear();
        head_ = 0;
    }

    std::vector<T> items_;
    std::size_t head_ = 0;
};
