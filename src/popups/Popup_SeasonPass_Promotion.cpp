/*
 * Shows the paid pass for sale and takes the player from the buy button to the store. OnStart
 * fills the price, picture and texts from the current pass, and OnBuy asks before it hands the
 * pass to PurchaseManager. The result does not return to OnBuy but arrives as a BUY_ITEM_SUCCESS
 * event in HandleEvent, so Initialize must have set the callback before then for the owner to hear
 * of it.
 */
#include "popups/Popup_SeasonPass_Promotion.h"

#include "app/GameManager.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityTime.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "platform/PurchaseManager.h"
#include "ui/PopupParts.h"

void Popup_SeasonPass_Promotion::OnStart() {
    UIPopup::OnStart();
    _resSeasonPass = ResourceManager::Get().resSeasonPass();
    const ResourceItem* pass = _resSeasonPass;
    if (pass == nullptr) {
        Hide();
        return;
    }
    const std::string name = pass->name.value_or("");
    PopupParts::SetText(txtPrice, PurchaseManager::GetProductPrice(*pass));
    if (engine::Image* background = imgBG.Get()) {
        const auto sprite = pass->sprite.Get();
        // A pass without a picture clears the background.
        background->sprite = sprite ? *sprite : engine::Sprite{};
    }
    PopupParts::SetText(txtDescription, LocalizerUtility::L("Popup_SeasonPass_Promotion_Desc", name));
    if (TextTimeLeft* left = txtUntilAt.Get()) left->SetTargetTimeAt(pass->untilAt ? Utility::ToSeconds(*pass->untilAt) : 0.0);
}

void Popup_SeasonPass_Promotion::OnBuy() {
    PlayClick();
    if (_resSeasonPass == nullptr) return;
    const int passID = _resSeasonPass->id;
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO,
                                 LocalizerUtility::L("AlertBuyItem", _resSeasonPass->name.value_or("")),
                                 [passID](int answer) {
                                     // Only 1 is a yes; with another answer no purchase is
                                     // requested.
                                     if (answer != 1) return;
                                     // The data may have been reloaded while the question was open.
                                     if (const ResourceItem* pass = ResourceItem::Get(passID)) {
                                         PurchaseManager::RequestPurchase(*pass);
                                     }
                                 });
}

void Popup_SeasonPass_Promotion::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    // A popup already hidden ignores the event, so its callback is not run again after it has
    // closed.
    if (e.type != GameEventType::BUY_ITEM_SUCCESS || IsHidden()) return;
    // Tested first because calling an empty std::function throws, and Initialize may not have been
    // called.
    if (callback) callback(true);
    Hide();
}

bool Popup_SeasonPass_Promotion::InvokeAction(std::string_view action) {
    if (action != "OnBuy") return UIPopup::InvokeAction(action);
    OnBuy();
    return true;
}

void Popup_SeasonPass_Promotion::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtPrice", txtPrice);
    fields.Field("txtUntilAt", txtUntilAt);
    fields.Field("imgBG", imgBG);
    fields.Field("txtDescription", txtDescription);
}
