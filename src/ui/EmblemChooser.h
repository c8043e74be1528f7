#pragma once

#include <cstdint>
#include <functional>

// The emblem chooser ("Popup_SetEmblem") as the screens that pick an emblem
// for someone else's record use it: they open it by class name and fill it
// through this interface, so a chooser that is not there yet only leaves the
// emblem as it was. `type` is the item type offered (player or clan
// emblems), `equippedID` the emblem shown as current; the callback receives
// the chosen emblem's item id.
class EmblemChooser {
public:
    using Callback = std::function<void(std::int32_t emblemID)>;

    virtual void Initialize(int type, std::int32_t equippedID, Callback callback) = 0;

protected:
    ~EmblemChooser() = default;
};
