#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

class TItem;

// Small generic routines over lists and arrays.
namespace Utility {

// Element `id` when 0 <= id < the number of elements, else `_default`.
template <std::ranges::random_access_range Range>
std::ranges::range_value_t<Range> GetSafe(const Range& data, int id, std::ranges::range_value_t<Range> _default) {
    if (id < 0 || static_cast<std::size_t>(id) >= std::ranges::size(data)) return _default;
    return std::ranges::begin(data)[id];
}

// `obj` itself, or `fallback` when it is null.
template <class T>
T* GetOr(T* obj, T* fallback) {
    return obj != nullptr ? obj : fallback;
}

// Two item records are never taken for the same one: nothing compares them.
inline bool IsSame(const TItem&, const TItem&) { return false; }

// A new array of `length` elements of `data` from `index`; a negative length
// runs to the end. Whatever lies outside `data` is left out rather than
// read: an index past the end gives an empty array, a length past the end
// stops there.
template <class T>
std::vector<T> SubArray(std::span<const T> data, int index, int length) {
    if (index < 0 || static_cast<std::size_t>(index) >= data.size()) return {};
    const std::size_t available = data.size() - static_cast<std::size_t>(index);
    const std::size_t count = length < 0 ? available : std::min(available, static_cast<std::size_t>(length));
    const auto first = data.begin() + index;
    return std::vector<T>(first, first + static_cast<std::ptrdiff_t>(count));
}
template <class T>
std::vector<T> SubArray(const std::vector<T>& data, int index, int length) {
    return SubArray(std::span<const T>(data), index, length);
}

template <class T>
void Swap(T& a, T& b) {
    std::swap(a, b);
}

}  // namespace Utility
