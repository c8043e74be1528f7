/*
 * Answers the merge question from the two items' levels, ids and buffs and from their definitions'
 * tags. CanMergeCard settles missing data, hero cards and locks first, then leaves equal levels to
 * SameLevelMerges and lets unequal ones through only for a low-level pair.
 */
#include "data/GlobalConstants.h"

#include <algorithm>
#include <cstdlib>

#include "data/ResourceItem.h"

int GlobalConstants::MAX_CARD_LEVEL = 7;

namespace {

bool HasLockBuff(const TItem& item) {
    return std::any_of(item.buffs.begin(), item.buffs.end(),
                       [](const TBuff& buff) { return buff.dataID == GlobalConstants::kMergeLockBuffID; });
}

bool EitherHas(const ResourceItem& a, const ResourceItem& b, Tag tag) {
    return a.ContainsTag(tag) || b.ContainsTag(tag);
}

// Direction matters: MERGE_AND_DUPLICATE and MERGE_AND_UPGRADE count only on the dragged card, the
// clover tag is needed on both, and the two ANYTHING tags work from either side.
bool SameLevelMerges(const TItem& source, const TItem& target, const ResourceItem& sourceData,
                     const ResourceItem& targetData) {
    return source.dataID == target.dataID ||
           (sourceData.ContainsTag(Tag::CLOVER_CARD) && targetData.ContainsTag(Tag::CLOVER_CARD)) ||
           EitherHas(sourceData, targetData, Tag::MERGE_ANYTHING) || sourceData.ContainsTag(Tag::MERGE_AND_DUPLICATE) ||
           sourceData.ContainsTag(Tag::MERGE_AND_UPGRADE) || EitherHas(sourceData, targetData, Tag::SWITCH_ANYTHING);
}

}  // namespace

bool GlobalConstants::CanMergeCard(const TItem* source, const TItem* target, const ResourceItem* sourceData,
                                   const ResourceItem* targetData) {
    if (source == target || sourceData == nullptr) return false;
    if (targetData == nullptr || sourceData->ContainsTag(Tag::AVATAR_CARD)) return false;
    // Any card may go onto the hero card, even one at the top level.
    if (targetData->ContainsTag(Tag::AVATAR_CARD)) return true;
    if (source == nullptr || target == nullptr || source->id <= 0 || target->id <= 0) return false;
    // Only the dragged card is tested: with a maximum of 7, a low-level 6 may go onto a 7, but not
    // a 7 onto a 6.
    if (source->level >= MAX_CARD_LEVEL) return false;
    if (HasLockBuff(*source) || HasLockBuff(*target)) return false;
    if (source->level == target->level) return SameLevelMerges(*source, *target, *sourceData, *targetData);
    const bool bothLowLevel =
        sourceData->ContainsTag(Tag::MERGE_LOW_LEVEL) && targetData->ContainsTag(Tag::MERGE_LOW_LEVEL);
    // Equal levels have returned above, so this means exactly one apart: 3 and 4 pass, 3 and 5 do
    // not. The 64-bit difference cannot overflow.
    return bothLowLevel && std::abs(std::int64_t{source->level} - target->level) < 2;
}
