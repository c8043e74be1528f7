#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Answers of a pure function of a short text, remembered under the text's
// exact spelling in a few slots picked by a hash of it: a definition load
// meets the same few dozen names and words thousands of times. One per
// thread and question; `Owner` tells apart several questions of one kind.
template <class Value, std::size_t Slots = 256>
class TextMemo {
public:
    template <class Compute>
    Value Get(std::uint64_t owner, std::string_view text, Compute compute) {
        Slot& slot = slots_[SlotOf(text) % Slots];
        if (slot.owner == owner && slot.text == text) return slot.value;
        slot.owner = owner;
        slot.text = text;
        slot.value = compute(text);
        return slot.value;
    }

private:
    struct Slot {
        // 0 until the slot is used: no owner is 0.
        std::uint64_t owner = 0;
        std::string text;
        Value value{};
    };

    static std::size_t SlotOf(std::string_view text) {
        std::uint64_t hash = text.size();
        for (std::size_t at = 0; at < text.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        }
        return static_cast<std::size_t>(hash >> 56);
    }

    std::array<Slot, Slots> slots_;
};
