#pragma once

#include <string>
#include <vector>

#include "engine/widgets/SpriteRenderer.h"

class ResourceItem;
#include "popups/RewardPopup.h"

// The reward reveal: the opening box (the template's own animation) for two
// seconds, then the reward cells fade in. Show picks it or the plain list
// by the item that was opened.
class Popup_GotItems : public RewardPopup {
public:
    static constexpr float kRevealSeconds = 2.0f;
    static constexpr float kFadeSeconds = 0.5f;

    engine::Handle<engine::SpriteRenderer> boxA, boxB;
    // The box pictures when the opened item has none of its own.
    engine::Sprite boxAImage, boxBImage;

    // This reveal when the definition of `itemDataID` carries PLAY_GREAT,
    // else Popup_GotItems_Simple; both get `title` and `onClose`.
    static void Show(int itemDataID, std::vector<TItem> items, const std::string& title, CloseCallback onClose);

    // The header shows `title` ("" when empty). `onClose` may be empty.
    void Initialize(int itemDataID, std::vector<TItem> items, const std::string& title, CloseCallback onClose);

    void DescribeFields(engine::Fields& fields) override;

private:
    void ShowBox(const ResourceItem* opened);
    void RevealContents();
};
