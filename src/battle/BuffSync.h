#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/schema/WireMessages.h"

// Brings the buffs a view shows (a map keyed by buff id) in line with the
// record's: each buff the view lacks is added, then each one the record no
// longer carries is removed. Removal is collected first, as it edits the map.
template <class ShownBuffs, class Add, class Remove>
void SyncBuffs(const ShownBuffs& shown, const std::vector<TBuff>& buffs, Add add, Remove remove) {
    for (const TBuff& buff : buffs) {
        if (!shown.contains(buff.id)) add(buff);
    }
    std::vector<std::uint32_t> gone;
    for (const auto& entry : shown) {
        const std::uint32_t id = entry.first;
        if (std::ranges::none_of(buffs, [id](const TBuff& buff) { return buff.id == id; })) gone.push_back(id);
    }
    for (const std::uint32_t id : gone) remove(id);
}
