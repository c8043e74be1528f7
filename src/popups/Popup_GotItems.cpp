/*
 * Opens the reward reveal for an opened item, or the plain list when the item's definition does
 * not call for the reveal. Initialize hands the items and the close callback to the base, hides
 * the contents and the cell templates, sets the box pictures and builds the cells at once. The
 * contents stay inactive until a timed call to RevealContents turns them on and fades them in.
 */
#include "popups/Popup_GotItems.h"

#include <utility>

#include "app/GameManager.h"
#include "app/core/UtilityRoutines.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/CanvasGroup.h"
#include "popups/Popup_GotItems_Simple.h"
#include "app/UtilitySceneGraph.h"

void Popup_GotItems::Show(int itemDataID, std::vector<TItem> items, const std::string& title, CloseCallback onClose) {
    const ResourceItem* definition = ResourceItem::Get(itemDataID);
    GameManager& hub = GameManager::Get();
    // An id without a definition falls through to the plain list, so the items and the callback
    // still reach a popup.
    if (definition && definition->ContainsTag(Tag::PLAY_GREAT)) {
        if (auto* popup = hub.ShowPopup<Popup_GotItems>()) {
            popup->Initialize(itemDataID, std::move(items), title, std::move(onClose));
        }
        return;
    }
    if (auto* popup = hub.ShowPopup<Popup_GotItems_Simple>()) popup->Initialize(std::move(items), title, std::move(onClose));
}

void Popup_GotItems::Initialize(int itemDataID, std::vector<TItem> items, const std::string& title,
                                CloseCallback onClose) {
    Keep(std::move(items), std::move(onClose));
    PlayFX("ui_box_open");
    SetHeader(title);
    for (engine::SceneObject* part : {contents.Get(), cellTemplate.Get(), cellTemplateNonCard.Get()}) {
        if (part) part->SetActive(false);
    }
    if (const ResourceItem* opened = ResourceItem::Get(itemDataID)) ShowBox(opened);
    BuildCells({.showName = true, .hideEmptyCount = true});
    PlayFX("ui_box_result");
    Utility::Run(*this, [this] { RevealContents(); }, kRevealSeconds);
}

void Popup_GotItems::ShowBox(const ResourceItem* opened) {
    const std::pair<engine::SpriteRenderer*, std::pair<const SpriteRef*, const engine::Sprite*>> boxes[] = {
        {boxA.Get(), {&opened->spriteAni1, &boxAImage}},
        {boxB.Get(), {&opened->spriteAni2, &boxBImage}},
    };
    for (const auto& [renderer, pictures] : boxes) {
        if (renderer == nullptr) continue;
        // The item's own picture wins; without one the picture from the template's fields is used,
        // for each box separately.
        const auto own = pictures.first->Get();
        renderer->sprite = own ? *own : *pictures.second;
    }
}

void Popup_GotItems::RevealContents() {
    engine::SceneObject* body = contents.Get();
    if (body == nullptr) return;
    body->SetActive(true);
    engine::CanvasGroup& group = Utility::GetOrAdd<engine::CanvasGroup>(*body);
    // The alpha starts at 0 in the same call that activates the body, so the cells do not flash up
    // before the fade. They are fully visible about 2.0 + 0.5 = 2.5 seconds after Initialize.
    group.SetAlpha(0);
    engine::Tweens::Get().Fade(group, 1.0f, kFadeSeconds);
}

void Popup_GotItems::DescribeFields(engine::Fields& fields) {
    RewardPopup::DescribeFields(fields);
    fields.Field("boxA", boxA);
    fields.Field("boxB", boxB);
    fields.Field("boxAImage", boxAImage);
    fields.Field("boxBImage", boxBImage);
}
