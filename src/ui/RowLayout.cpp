/*
 * Keeps sums_ one entry longer than heights_, starting at 0: heights 40 and 60 give 0, 40, 100.
 */
#include "ui/RowLayout.h"

void RowLayout::Clear() {
    heights_.clear();
    sums_.resize(1);
    sums_[0] = 0;
    hasEmptyRow_ = false;
}

void RowLayout::Add(int height) {
    heights_.push_back(height);
    sums_.push_back(sums_.back() + static_cast<float>(height));
    if (height <= 0) hasEmptyRow_ = true;
}
