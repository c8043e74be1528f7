/*
 * Builds a purchase dialog on top of the alert dialog. Initialize lets Popup_Alert set itself up
 * first, then adjusts the buttons, the price plate and the picture, and picks one of three bodies:
 * a table of contained items, a card's details, or neither. The table body works from items_, a
 * copy of the contents that FillRow reads back when the table asks for a row. A card among the
 * contents gets an Info button, which opens a second Popup_BuyItem of type OK. Child objects are
 * looked up by name, and the lookups that are dereferenced here are checked for null first.
 */
#include "popups/Popup_BuyItem.h"

#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityRoutines.h"
#include "data/LocalizerUtility.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "ui/PopupParts.h"

namespace {

using LocalizerUtility::L;
using PopupParts::SetShown;
using PopupParts::SetText;

// FillRow expects the slots of a row to be children named "0" up to this number less one.
constexpr int kSlotsPerRow = 2;

// Gives an empty sprite for a missing definition or a picture that does not resolve, so callers
// can assign the result without a check.
engine::Sprite SpriteOf(const ResourceItem* item) {
    const auto sprite = item != nullptr ? item->sprite.Get() : nullptr;
    return sprite ? *sprite : engine::Sprite{};
}

// Finds the enumerator's name in the enum's member list, because the name is part of the text key
// "CardType_<name>".
std::string CardTypeName(ResourceItem::CardType type) {
    for (const auto& member : EnumMembers<ResourceItem::CardType>::list) {
        if (member.value == type) return std::string(member.name);
    }
    // A value outside the list gives an empty name, which leaves the bare key "CardType_".
    return {};
}

// The order of the tests is a priority: a card carrying both tags reads as RANDOM_TARGET, and one
// with neither falls back to FIRST_TARGET.
std::string TargetKey(const ResourceItem& card) {
    if (card.ContainsTag(Tag::RANDOM_TARGET)) return "RANDOM_TARGET";
    if (card.ContainsTag(Tag::HIGH_UP_FIRST_TARGET)) return "HIGH_UP_FIRST_TARGET";
    return "FIRST_TARGET";
}

// The description is itself the localized format, filled with the parameter's level 1 value. A
// skill without a description gives an empty text.
std::string SkillText(const OptionalText& desc, const ConditionValue<float>& param) {
    if (!desc || desc->empty()) return {};
    return L(*desc, param.Get(1, 0));
}

// The text "Text" under a row's child "Value".
void SetValue(engine::SceneObject& rows, std::string_view row, std::string_view text) {
    // A missing row or "Value" child ends the call quietly, so a layout may leave a row out.
    engine::SceneObject* found = Utility::Get(rows, row);
    engine::SceneObject* value = found != nullptr ? Utility::Get(*found, "Value") : nullptr;
    if (value != nullptr) SetText(Utility::Get<engine::Label>(*value, "Text"), text);
}

}  // namespace

void Popup_BuyItem::OnCreate() {
    Popup_Alert::OnCreate();
    // The parts that depend on the item or the type start hidden; Initialize brings back the ones
    // it needs.
    SetShown(imgIcon, false);
    SetShown(btYesBuy, false);
    SetShown(panelItems, false);
}

void Popup_BuyItem::Initialize(Type type, const ResourceItem& resItem, const std::string& text, Callback callback,
                               int price, int cashPrice) {
    itemID_ = resItem.id;
    const bool info = type == Type::OK;
    // The information copy carries the item's name as its header and passes an empty message on; a
    // purchase has the general title and the caller's text.
    SetText(txtHeader, info ? resItem.name.value_or("") : L("Popup_BuyItem"));
    // The base goes first, so that the button and price changes below have the last word.
    Popup_Alert::Initialize(type, info ? std::string() : text, std::move(callback), price, cashPrice);
    // The information copy answers with its Yes button, as the question does.
    SetShown(btOK, false);
    SetShown(btYes, type == Type::OK || type == Type::YES_NO);
    // A price of 0 still counts as a price: (0, -1) shows the plate, while (-1, -1) hides it.
    if (type == Type::YES_BUY_NO) ShowPricePlate(price >= 0 || cashPrice >= 0);
    ShowIcon(SpriteOf(&resItem));
    // Contents win over the type: a card definition that also has addItems shows the list, not its
    // own details.
    if (!resItem.addItems.empty()) {
        SetItems(resItem);
    } else if (resItem.type == ResourceItem::Type::CARD) {
        SetInfo(resItem);
    } else {
        // Both panels are hidden here because neither SetItems nor SetInfo runs to switch them.
        SetShown(panelItems, false);
        SetShown(panelInfo, false);
    }
}

void Popup_BuyItem::ShowPricePlate(bool shown) {
    SetShown(imgPriceType, shown);
    SetShown(txtPrice, shown);
    // Without a price the buy button says what it does.
    if (AnimatedButton* buy = btYesBuy.Get()) PopupParts::SetChildShown(buy->Owner(), "Text", !shown);
}

void Popup_BuyItem::SetItems(const ResourceItem& resItem) {
    SetShown(panelInfo, false);
    ShowItems(resItem.addItems);
}

void Popup_BuyItem::ShowItems(const std::vector<ResourceItem::AddItem>& addItems) {
    // The copy has to be kept, since the table's row callback reads items_ after this call, when
    // the caller's vector may be gone.
    items_ = addItems;
    SetShown(panelItems, true);
    UITableView* table = tableItems.Get();
    if (table == nullptr) return;
    const int count = static_cast<int>(items_.size());
    // Rounds up to whole rows: 5 items give (5 + 1) / 2 = 3 rows, 4 give 5 / 2 = 2, and an empty
    // list gives 1 / 2 = 0.
    table->Initialize((count + kSlotsPerRow - 1) / kSlotsPerRow,
                      [this](int row, engine::SceneObject& cell) { FillRow(row, cell); }, nullptr);
    // The table lays its rows out once its own layout exists.
    const engine::Handle<Popup_BuyItem> self(this);
    // The dialog can be gone by the next frame, so the delayed call holds a handle and tests it
    // instead of using a plain pointer.
    Utility::RunAfterFrame(this, [self] {
        if (self) self->Refresh();
    }, 1);
}

void Popup_BuyItem::FillRow(int row, engine::SceneObject& cell) {
    for (int j = 0; j < kSlotsPerRow; ++j) {
        engine::SceneObject* slot = Utility::Get(cell, std::to_string(j));
        if (slot == nullptr) continue;
        // Row 2, slot 1 is index 2 * 2 + 1 = 5. With 5 items that is past the end, so the slot is
        // switched off and the last row shows one item.
        const std::size_t index = static_cast<std::size_t>(row * kSlotsPerRow + j);
        slot->SetActive(index < items_.size());
        if (index < items_.size()) FillSlot(items_[index], *slot);
    }
}

void Popup_BuyItem::FillSlot(const ResourceItem::AddItem& entry, engine::SceneObject& slot) {
    const ResourceItem* def = ResourceItem::Get(entry.id);
    // An entry without a definition gets an empty sprite, so a slot that is filled again does not
    // keep its former picture.
    if (auto* icon = Utility::Get<engine::Image>(slot, "Icon")) icon->sprite = SpriteOf(def);
    std::string name = def != nullptr ? def->name.value_or("") : std::string();
    const std::string count = entry.GetCountText();
    // A count text of "3" adds " x3" to the name; an empty one leaves the name alone.
    if (!count.empty()) name += " x" + count;
    SetText(Utility::Get<engine::Label>(slot, "Name"), name);
    engine::SceneObject* info = Utility::Get(slot, "Info");
    const bool card = def != nullptr && def->type == ResourceItem::Type::CARD;
    SetShown(info, card);
    auto* button = info != nullptr ? info->GetComponent<AnimatedButton>() : nullptr;
    if (!card || button == nullptr) return;
    // The listener keeps the id, not the pointer, and looks the definition up again when pressed.
    const int dataID = def->id;
    button->SetListener(
        [dataID] {
            const ResourceItem* shown = ResourceItem::Get(dataID);
            if (shown == nullptr) return;
            auto* copy = GameManager::Get().ShowPopup<Popup_BuyItem>();
            if (copy == nullptr) return;
            // Type OK makes the new dialog an information copy; it takes no callback, and both
            // prices are -1 because nothing is being bought.
            copy->Initialize(Type::OK, *shown, L("AlertBuyItem", shown->name.value_or("")), nullptr, -1, -1);
        },
        true);
}

void Popup_BuyItem::SetInfo(const ResourceItem& resItem) {
    SetShown(panelInfo, true);
    SetShown(panelItems, false);
    engine::SceneObject* panel = panelInfo.Get();
    if (panel == nullptr) return;
    if (engine::SceneObject* desc = Utility::Get(*panel, "Desc")) {
        // The description's arguments are the level, here 1, and then the three stat parameters at
        // that level.
        const std::string text = resItem.desc ? L(*resItem.desc, 1, resItem.statParam1.Get(1, 0),
                                                  resItem.statParam2.Get(1, 0), resItem.statParam3.Get(1, 0))
                                              : std::string();
        SetText(Utility::Get<engine::Label>(*desc, "Text"), text);
    }
    engine::SceneObject* rows = Utility::Get(*panel, "Rows");
    if (rows == nullptr) return;
    SetValue(*rows, "Type", L(Utility::SFormat("CardType_{0}", CardTypeName(resItem.cardType))));
    SetValue(*rows, "Target", L(TargetKey(resItem)));
    SetValue(*rows, "Damage", Utility::SFormat("{0}", resItem.damage.Get(1, 0)));
    SetValue(*rows, "Speed", Utility::SFormat("{0}", resItem.attackTime.Get(1, 0)));
    // The references point into resItem and are used within this call, so no text is copied to
    // build the table.
    const struct {
        const char* row;
        const OptionalText& name;
        const OptionalText& desc;
        const ConditionValue<float>& param;
    } skills[] = {{"Skill1", resItem.skill1Name, resItem.skill1Desc, resItem.skill1Param},
                  {"Skill2", resItem.skill2Name, resItem.skill2Desc, resItem.skill2Param}};
    for (const auto& skill : skills) {
        engine::SceneObject* row = Utility::Get(*rows, skill.row);
        if (row == nullptr) continue;
        SetText(Utility::Get<engine::Label>(*row, "Key"), skill.name.value_or(""));
        // Runs for a skill without a description too, which clears the value text instead of
        // leaving an earlier one.
        SetValue(*rows, skill.row, SkillText(skill.desc, skill.param));
    }
}

void Popup_BuyItem::DescribeFields(engine::Fields& fields) {
    // The other widgets used in this class are inherited, so the base describes them; just the two
    // handles declared here are added.
    Popup_Alert::DescribeFields(fields);
    fields.Field("txtHeader", txtHeader);
    fields.Field("panelInfo", panelInfo);
}
