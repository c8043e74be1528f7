#pragma once

#include <cstddef>
#include <vector>

// The row heights of a list of varying row heights and their running sums,
// taken once per reload so that scrolling never walks the rows before the
// window: a row's offset is a look-up and the window's edges are binary
// searches. Rows are numbered flat across the sections.
class RowLayout {
public:
    // Forgets the rows but keeps the storage, so a reload of the same size
    // does not allocate.
    void Clear();
    void Add(int height);

    int Count() const { return static_cast<int>(heights_.size()); }
    int Height(int flat) const { return heights_[static_cast<std::size_t>(flat)]; }
    // The heights of the rows before `flat` (0 ≤ flat ≤ Count()), no gaps.
    float Before(int flat) const { return sums_[static_cast<std::size_t>(flat)]; }
    float Total() const { return sums_.back(); }
    // A row 0 or less high would put every following row in the view at once.
    bool HasEmptyRow() const { return hasEmptyRow_; }

    // The first index in [0, count) for which `reached` holds, or count when
    // none; `reached` must be false up to some index and true from there.
    template <class Predicate>
    static int FirstWhere(int count, Predicate reached) {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (reached(middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    }

private:
    std::vector<int> heights_;
    std::vector<float> sums_{0.0f};
    bool hasEmptyRow_ = false;
};
