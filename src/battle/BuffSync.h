#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/ObjectPool.h"
#include "engine/SceneObject.h"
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

// Buff effects come and go with the hits of a match, so they are taken from
// the pool of their template and given back to it rather than made and
// destroyed. The effect arrives switched off, in `holder`'s local space.
inline engine::SceneObject& TakeBuffEffect(const std::shared_ptr<const engine::Template>& effect,
                                           engine::SceneObject& holder) {
    return engine::ObjectPools::Get().ForSource(effect).Take(&holder, false);
}

// Back to its pool; an object no pool handed out is destroyed, as it was
// asked to go, and one already gone is left alone.
inline void ReturnBuffEffect(const engine::Handle<engine::SceneObject>& go) {
    engine::SceneObject* object = go.Get();
    if (object == nullptr || object->IsDestroyed()) return;
    if (!engine::ObjectPools::Get().Return(*object)) object->Destroy();
}
