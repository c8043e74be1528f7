#include "popups/Popup_BuyItem.h"

#include <utility>

#include "data/ResourceItem.h"

void Popup_BuyItem::Initialize(Type type, const ResourceItem& resItem, const std::string& text, Callback callback,
                               int price, int cashPrice) {
    itemID_ = resItem.id;
    Popup_Alert::Initialize(type, text, std::move(callback), price, cashPrice);
    const auto sprite = resItem.sprite.Get();
    ShowIcon(sprite ? *sprite : engine::Sprite{});
}
