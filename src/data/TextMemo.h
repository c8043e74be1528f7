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

    // Reads of fixed sizes only, which compile to single loads: a copy of
    // a variable size would call memcpy for every lookup.
    template <class Word>
    static std::uint64_t Load(const char* at) {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }

    static std::size_t SlotOf(std::string_view text) {
        constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
        const char* const at = text.data();
        const std::size_t size = text.size();
        std::uint64_t hash = size;
        if (size >= 8) {
            for (std::size_t word = 0; word + 8 < size; word += 8) hash = (hash ^ Load<std::uint64_t>(at + word)) * kMix;
            hash = (hash ^ Load<std::uint64_t>(at + size - 8)) * kMix;
        } else if (size >= 4) {
            hash = (hash ^ (Load<std::uint32_t>(at) | Load<std::uint32_t>(at + size - 4) << 32)) * kMix;
        } else if (size > 0) {
            const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])}; };
            hash = (hash ^ (byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16)) * kMix;
        }
        return static_cast<std::size_t>(hash >> 56);
    }

    std::array<Slot, Slots> slots_;
};
