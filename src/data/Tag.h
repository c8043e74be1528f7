/*
 * Keeps a record's tags as bits of one 64-bit word, bit n for the tag of value n, so that adding,
 * testing and comparing are plain word operations. The table after the enum pairs every member
 * with its spelling. A TagSet hands a copy of its word to an Iterator, which strips the bits from
 * the lowest up until none is left. A loop therefore goes on over the tags the set had when the
 * loop began, even if the set changes meanwhile.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "data/EnumParse.h"

// The definition tags with a fixed meaning to the client.
enum class Tag : std::int32_t {
    ZOMBIE = 0,
    SNIPER = 1,
    ZOMBIE_BURST = 2,
    GRENADE = 3,
    EXPLOSION = 4,
    WATCH_AD = 5,
    ONLY_ONCE = 6,
    SUBSCRIPTION = 7,
    MODE_PVP = 8,
    MODE_COOP = 9,
    DEBUG = 10,
    MERGE_LOW_LEVEL = 11,
    MERGE_ANYTHING = 12,
    MERGE_AND_UPGRADE = 13,
    MERGE_AND_DUPLICATE = 14,
    SWITCH_ANYTHING = 15,
    NEAR_SAME_CARD_SET_PARAM1 = 16,
    CLOVER_CARD = 17,
    SHOW_SHOT_PREFAB_IF_PARAM1_SET = 18,
    RANDOM_TARGET = 19,
    HIGH_UP_FIRST_TARGET = 20,
    PLAY_GREAT = 21,
    AVATAR_CARD = 22,
    BOSS = 23,
    BETA = 24,
    CRAFTABLE = 25,
    DECOMPOSABLE = 26,
    ACH_DAILY_REWARD = 27,
    ACH_WEEKLY_REWARD = 28,
    ROTATE_UPPER_SPINE_Y = 29,
    NO_SHADOW = 30,
    FLUOROSCOPE = 31,
    NOTICE = 32,
    MANUAL_DESTROY_PREFAB = 33,
    GROUND = 34,
    ACH_TUT_WIN = 35,
    MAIN = 36,
    UNKNOWN = 37,
};

// A tag added to the enum needs its own row here, or the table has no spelling for it.
template <>
struct EnumMembers<Tag> {
    static constexpr Utility::EnumMember<Tag> list[] = {
        {"ZOMBIE", Tag::ZOMBIE},
        {"SNIPER", Tag::SNIPER},
        {"ZOMBIE_BURST", Tag::ZOMBIE_BURST},
        {"GRENADE", Tag::GRENADE},
        {"EXPLOSION", Tag::EXPLOSION},
        {"WATCH_AD", Tag::WATCH_AD},
        {"ONLY_ONCE", Tag::ONLY_ONCE},
        {"SUBSCRIPTION", Tag::SUBSCRIPTION},
        {"MODE_PVP", Tag::MODE_PVP},
        {"MODE_COOP", Tag::MODE_COOP},
        {"DEBUG", Tag::DEBUG},
        {"MERGE_LOW_LEVEL", Tag::MERGE_LOW_LEVEL},
        {"MERGE_ANYTHING", Tag::MERGE_ANYTHING},
        {"MERGE_AND_UPGRADE", Tag::MERGE_AND_UPGRADE},
        {"MERGE_AND_DUPLICATE", Tag::MERGE_AND_DUPLICATE},
        {"SWITCH_ANYTHING", Tag::SWITCH_ANYTHING},
        {"NEAR_SAME_CARD_SET_PARAM1", Tag::NEAR_SAME_CARD_SET_PARAM1},
        {"CLOVER_CARD", Tag::CLOVER_CARD},
        {"SHOW_SHOT_PREFAB_IF_PARAM1_SET", Tag::SHOW_SHOT_PREFAB_IF_PARAM1_SET},
        {"RANDOM_TARGET", Tag::RANDOM_TARGET},
        {"HIGH_UP_FIRST_TARGET", Tag::HIGH_UP_FIRST_TARGET},
        {"PLAY_GREAT", Tag::PLAY_GREAT},
        {"AVATAR_CARD", Tag::AVATAR_CARD},
        {"BOSS", Tag::BOSS},
        {"BETA", Tag::BETA},
        {"CRAFTABLE", Tag::CRAFTABLE},
        {"DECOMPOSABLE", Tag::DECOMPOSABLE},
        {"ACH_DAILY_REWARD", Tag::ACH_DAILY_REWARD},
        {"ACH_WEEKLY_REWARD", Tag::ACH_WEEKLY_REWARD},
        {"ROTATE_UPPER_SPINE_Y", Tag::ROTATE_UPPER_SPINE_Y},
        {"NO_SHADOW", Tag::NO_SHADOW},
        {"FLUOROSCOPE", Tag::FLUOROSCOPE},
        {"NOTICE", Tag::NOTICE},
        {"MANUAL_DESTROY_PREFAB", Tag::MANUAL_DESTROY_PREFAB},
        {"GROUND", Tag::GROUND},
        {"ACH_TUT_WIN", Tag::ACH_TUT_WIN},
        {"MAIN", Tag::MAIN},
        {"UNKNOWN", Tag::UNKNOWN},
    };
};

// The tags of one record: a set of the members of Tag in one word,
// iterated in ascending order like the std::set it stands in for.
class TagSet {
public:
    static_assert(static_cast<int>(Tag::UNKNOWN) < 64, "every tag has its bit");

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Tag;
        using difference_type = std::ptrdiff_t;
        using pointer = const Tag*;
        using reference = Tag;

        Iterator() = default;
        explicit Iterator(std::uint64_t rest) : rest_(rest) {}
        // The number of zeros below the lowest set bit is the tag's value: for 0b10100 it is 2,
        // ZOMBIE_BURST. At the end no bit is left and the count is 64, which is no tag, so end()
        // must not be dereferenced.
        Tag operator*() const { return static_cast<Tag>(std::countr_zero(rest_)); }
        Iterator& operator++() {
            // Clears the lowest set bit: 0b10100 & 0b10011 leaves 0b10000, so EXPLOSION (4) comes
            // next.
            rest_ &= rest_ - 1;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Two iterators are equal when the same bits remain, whichever set they came from.
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        std::uint64_t rest_ = 0;
    };

    // Inserting a tag twice sets the same bit again, so size() counts it once.
    void insert(Tag tag) { bits_ |= Bit(tag); }
    bool contains(Tag tag) const { return (bits_ & Bit(tag)) != 0; }
    void clear() { bits_ = 0; }
    bool empty() const { return bits_ == 0; }
    std::size_t size() const { return static_cast<std::size_t>(std::popcount(bits_)); }
    Iterator begin() const { return Iterator(bits_); }
    // The default iterator has no bits left, the state that every walk reaches after its last tag.
    Iterator end() const { return Iterator(); }
    friend bool operator==(const TagSet&, const TagSet&) = default;

private:
    // The mask keeps the shift count below 64, where the shift is defined; the tags, at most 37,
    // pass through it unchanged.
    static std::uint64_t Bit(Tag tag) { return std::uint64_t{1} << (static_cast<unsigned>(tag) & 63u); }

    std::uint64_t bits_ = 0;
};
