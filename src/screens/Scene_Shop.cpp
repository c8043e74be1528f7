/*
 * Draws the shop scene from the local player's record and the item table, and reacts to its
 * buttons and tabs. OnCreate wires the handlers and OnStart leaves for the login scene when the
 * world server is not connected. Tab changes, face picks and player updates then lead back to
 * Refresh, which rewrites the header and hands the table a filler that runs FillRow for a row. The
 * player, its records and the widgets may be absent, so they are tested before use. The chosen
 * face lives in _texFace and _uploadedURL together, and OnSave tells the kind of face from the
 * pair.
 */
#include "screens/Scene_Shop.h"

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityColor.h"
#include "app/core/UtilityTime.h"
#include "data/GameData.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/WorldClient.h"
#include "platform/AnalyticsEvents.h"
#include "platform/PlatformManager.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/Popup_ChangeColor.h"
#include "ui/Popup_Input.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"
#include "ui/RichText.h"

namespace {

using LocalizerUtility::L;

const MyPlayer* Player() { return GameManager::Get().myPlayer(); }

void LogEvent(std::string_view event, PlatformManager::Parameters values = {}) {
    PlatformManager::Get().LogEvent(event, values);
}

engine::Label* ChildLabel(engine::SceneObject& parent, std::string_view name) {
    engine::SceneObject* child = parent.Search(name);
    return child ? child->GetComponent<engine::Label>() : nullptr;
}

// The row's button of that name, its run-time handlers replaced by `call`.
engine::SceneObject* RebindButton(engine::SceneObject& row, std::string_view name, Utility::RunCallback call) {
    engine::SceneObject* child = row.Search(name);
    if (!child) return nullptr;
    // The animated button is tried first and the plain one only in its absence, so a child
    // carrying both gets a single handler.
    if (auto* animated = child->GetComponent<AnimatedButton>()) Utility::SetOnClick(*animated, call);
    else if (auto* button = child->GetComponent<engine::Button>()) Utility::SetOnClick(*button, call);
    return child;
}

}  // namespace

void Scene_Shop::DescribeFields(engine::Fields& fields) {
    Scene_Base::DescribeFields(fields);
    fields.Field("tabBar", tabBar);
    fields.Field("previewTab", previewTab);
    fields.Field("table", table);
    fields.Field("panelItems", panelItems);
    fields.Field("panelFaces", panelFaces);
    fields.Field("panelItemsEmpty", panelItemsEmpty);
    fields.Field("panelUnit", panelUnit);
    fields.Field("imgMedal", imgMedal);
    fields.Field("txtName", txtName);
    fields.Field("txtWallet", txtWallet);
    fields.Field("txtClanName", txtClanName);
}

void Scene_Shop::OnCreate() {
    Scene_Base::OnCreate();
    // The handlers hold a handle instead of this: it tests false once the scene is gone, so a late
    // press does nothing.
    const engine::Handle<Scene_Shop> self(this);
    // The layout's buttons, by name; each is optional.
    RebindButton(Owner(), "Back", [self] {
        if (self) self->OnBackButton();
    });
    RebindButton(Owner(), "Album", [self] {
        if (self) self->OnSelectFromAlbum();
    });
    RebindButton(Owner(), "Default", [self] {
        if (self) self->OnSetDefault();
    });
    RebindButton(Owner(), "Save", [self] {
        if (self) self->OnSave();
    });
    if (UITabBar* tabs = tabBar.Get()) {
        tabs->onChanged.Connect([self] {
            if (!self) return;
            self->Refresh();
            if (self->selectedTab() == kFaceTab) LogEvent(AnalyticsEvents::kChooseFace);
        });
    }
    if (UITabBar* slots = previewTab.Get()) {
        slots->onChanged.Connect([self] {
            if (!self) return;
            self->_previewSlot = self->previewTab->selected();
            self->RefreshUnits();
        });
    }
}

void Scene_Shop::OnStart() {
    Scene_Base::OnStart();
    // Without a world connection the scene gives way at once; the return keeps the promotion and
    // the first drawing from running on the way out.
    if (!WorldClient::Get().connected()) {
        engine::Scenes::Get().Load("Scene_Login");
        return;
    }
    PlatformManager::ShowPromotion("shop");
    RefreshUnits();
}

int Scene_Shop::selectedTab() const {
    const UITabBar* tabs = tabBar.Get();
    return tabs ? tabs->selected() : 0;
}

void Scene_Shop::RefreshUnits() {
    if (!Player()) return;
    if (engine::SceneObject* unit = panelUnit.Get()) Utility::DestroyAllChildren(*unit, true);
    Refresh();
}

void Scene_Shop::Refresh() {
    Scene_Base::Refresh();
    const MyPlayer* player = Player();
    if (!player) return;
    const int tab = selectedTab();
    if (engine::SceneObject* items = panelItems.Get()) items->SetActive(tab != kFaceTab);
    if (engine::SceneObject* faces = panelFaces.Get()) faces->SetActive(tab == kFaceTab);

    const TPlayer& record = player->tplayer();
    // A missing public record reads as level 0 with an empty name, and a missing private one as
    // empty balances, so the header can be drawn without them.
    const int level = record.public_ ? record.public_->level : 0;
    const std::string name = record.public_ ? record.public_->name : "";
    if (engine::Image* medal = imgMedal.Get()) medal->sprite = GameManager::Get().GetMedalSprite(level);
    if (engine::Label* label = txtName.Get()) {
        // Player names are free text, so the name is escaped: markup inside it appears as written
        // instead of styling the label.
        label->text = "Lv. " + std::to_string(level) + " " + RichText::Escape(name);
        if (record.public_) label->color = Utility::ColorFrom(record.public_->nameColor);
    }
    if (engine::Label* label = txtClanName.Get()) label->text = record.public_ ? RichText::Escape(record.public_->clanName) : "";
    if (engine::Label* label = txtWallet.Get()) {
        const int cash = record.private_ ? record.private_->cashMoney : 0;
        const int coins = record.private_ ? record.private_->gameMoney : 0;
        label->text = "<color=#FA6B72FF>" + std::to_string(cash) + " RUBY</color> <color=#FFFF00FF>" +
                      std::to_string(coins) + " COIN</color>";
    }

    // Pointers into the resource manager's items, not copies. The row filler keeps them after
    // Refresh returns, so they hold only while that container stays in place.
    std::vector<const ResourceItem*> listed;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.shopTab == tab) listed.push_back(&item);
    }
    const double now = Utility::GetTime();
    if (engine::SceneObject* empty = panelItemsEmpty.Get()) empty->SetActive(listed.empty());
    if (UITableView* list = table.Get()) {
        const engine::Handle<Scene_Shop> self(this);
        // The filler captures its own copy of the list, so it can still be called after Refresh
        // has returned. It ignores an index outside the list and a scene that is gone.
        list->Initialize(
            static_cast<int>(listed.size()),
            [self, listed, now](int index, engine::SceneObject& row) {
                if (self && index >= 0 && index < static_cast<int>(listed.size())) self->FillRow(*listed[index], row, now);
            },
            {});
    }
}

// Writes the blank and hidden states too, because a row may have shown another item before. Price
// and Equip start out cleared and are filled in at the end, just for an item the player owns.
void Scene_Shop::FillRow(const ResourceItem& item, engine::SceneObject& row, double now) {
    if (engine::Label* label = ChildLabel(row, "Name")) label->text = item.name.value_or("");
    if (engine::SceneObject* icon = row.Search("Icon")) {
        if (auto* image = icon->GetComponent<engine::Image>()) {
            const auto sprite = item.sprite.Get();
            image->sprite = sprite ? *sprite : engine::Sprite{};
        }
    }
    engine::Label* price = ChildLabel(row, "Price");
    if (price) price->text = "";

    engine::SceneObject* equip = RebindButton(row, "Equip", [] {});
    if (equip) equip->SetActive(false);
    // An item counts as sold here when its function text is present and not empty. That decides
    // both the caption, price or plain Buy, and whether a press can go on to BuyItem.
    const bool sold = item.function.has_value() && !item.function->empty();
    const std::string function = item.function.value_or("");
    const engine::Handle<Scene_Shop> self(this);
    const int itemID = item.id;
    // The handler keeps the id and looks the item up again at the press, so it holds no reference
    // to the definition; an unknown id does nothing.
    engine::SceneObject* buy = RebindButton(row, "Buy", [self, itemID, sold, function] {
        if (!self || !sold || function == "ResetKD") return;
        if (const ResourceItem* bought = ResourceItem::Get(itemID)) self->BuyItem(*bought, 0);
    });
    if (buy) {
        buy->SetActive(item.buyable);
        if (engine::Label* caption = ChildLabel(*buy, "Text")) caption->text = sold ? item.priceText() : L("Buy");
    }

    const MyPlayer* player = Player();
    if (const TItem* owned = player ? player->GetItemByItemID(item.id) : nullptr) {
        if (price) {
            // An untilAt of 0 marks an item without an end. Otherwise the seconds left are divided
            // by 86400 and cut to whole days: 200000 seconds give 2.31 and show 2, and 3600 show
            // 0.
            price->text = owned->untilAt != 0
                              ? L("DayLeft_F", static_cast<int>((static_cast<double>(owned->untilAt) - now) / 86400))
                              : L("Scene_Shop_Owned");
        }
        if (equip) {
            equip->SetActive(true);
            if (engine::Label* caption = ChildLabel(*equip, "Text")) caption->text = L("Scene_Shop_Equip");
        }
    }
}

// Branches on the item's function text. The name and name-colour kinds open a popup that gets the
// price as its confirm text and the player's current name; the other branches only log analytics
// events. A text that matches no branch does no more than play the click.
void Scene_Shop::BuyItem(const ResourceItem& resItem, int) {
    PlayClick();
    const std::string function = resItem.function.value_or("");
    const MyPlayer* player = Player();
    const std::string name = player && player->tplayer().public_ ? player->tplayer().public_->name : "";
    if (function == "ChangeName") {
        if (auto* popup = GameManager::Get().ShowPopup<Popup_Input>()) {
            _lastPopup = engine::Handle<UIPopup>(popup);
            popup->SetOkText(resItem.priceText());
            popup->Initialize(L("ChangeName"), name, [](const std::string&) { return false; }, 128);
        }
        LogEvent(AnalyticsEvents::kChangeName);
    } else if (function == "ChangeNameColor") {
        if (auto* popup = GameManager::Get().ShowPopup<Popup_ChangeColor>()) {
            _lastPopup = engine::Handle<UIPopup>(popup);
            popup->SetOkText(resItem.priceText());
            popup->Initialize(L("ChangeNameColor"), name, [](Color32) { return false; });
        }
        LogEvent(AnalyticsEvents::kChangeName);
    } else if (function == "ResetKD") {
        LogEvent(AnalyticsEvents::kResetData);
        LogEvent(AnalyticsEvents::kBuyItem, {{"Item_Id", std::to_string(resItem.id)}});
    } else if (function.empty()) {
        LogEvent(AnalyticsEvents::kBuyItem, {{"Item_Id", std::to_string(resItem.id)}});
    }
}

void Scene_Shop::OnBackButton() { GoScene("Scene_Lobby", false); }

void Scene_Shop::OnSelectFromAlbum() {
    const engine::Handle<Scene_Shop> self(this);
    // The scene may be gone by the time a picture is chosen, hence the test. Clearing the address
    // marks the texture as an album picture for OnSave.
    PlatformManager::PickImage(128, 128, [self](const engine::Sprite& picture) {
        if (!self) return;
        self->_texFace = picture.texture;
        self->_uploadedURL.clear();
        self->Refresh();
    });
}

void Scene_Shop::OnSetDefault() {
    // With both fields empty OnSave finds no chosen face and returns.
    _texFace = nullptr;
    _uploadedURL.clear();
    Refresh();
}

void Scene_Shop::OnSetFace(const engine::Sprite& sprite) {
    _texFace = sprite.texture;
    // The address is built from the sprite's name, so a sprite named Cat gives one ending in
    // Cat.png. The same name picks the effect to play, and an unnamed sprite plays none.
    _uploadedURL = "data://Units/Faces/" + sprite.name + ".png";
    if (!sprite.name.empty()) GameManager::Get().PlayFX(sprite.name);
    Refresh();
}

void Scene_Shop::OnSave() {
    std::string key;
    // A texture without an address is an album picture, and an address marks a built-in face. Each
    // kind has its own minimum level in the game data.
    if (_uploadedURL.empty() && _texFace) key = "ChangeFace_Upload_Level";
    else if (!_uploadedURL.empty()) key = "ChangeFace_Level";
    else return;
    const MyPlayer* player = Player();
    const int level = player && player->tplayer().public_ ? player->tplayer().public_->level : 0;
    // The default of 0 means a key missing from the data raises no alert, even for a player
    // without a public record, who counts as level 0.
    const auto required = GameData::Get().GetInt(key, 0);
    if (level < required) {
        GameManager::Get().ShowAlert(Popup_Alert::Type::OK, L("Alert_AtLeast_Level", static_cast<int>(required)));
    }
}

void Scene_Shop::HandleEvent(GameEvent& e) {
    Scene_Base::HandleEvent(e);
    if (e.type == GameEventType::MY_PLAYER_UPDATED) {
        _texFace = nullptr;
        RefreshUnits();
    }
}
