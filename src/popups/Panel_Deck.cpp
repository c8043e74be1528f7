/*
 * Draws one player's deck into whichever widgets the template supplies. Refresh stores its own
 * copy of the player, then either clears the panel through ShowEmpty or fills the texts itself and
 * hands the hero to ShowHero and the cards to ShowCards. All drawing reads from the stored copy,
 * so what is shown does not depend on how long the caller keeps its record.
 */
#include "popups/Panel_Deck.h"

#include <string>

#include "app/core/UtilityFormat.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "net/schema/RecordCopy.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"

namespace {

// A deck view shows every card the same way: no price, no selection, taps on.
CardCellOptions DeckCellOptions() {
    CardCellOptions options;
    options.interactable = true;
    options.isInGame = true;
    return options;
}

// Shows `sprite` on `image`, switched on exactly when there is a picture.
void ShowSprite(engine::Image* image, const SpriteRef* sprite) {
    if (image == nullptr) return;
    const auto loaded = sprite ? sprite->Get() : nullptr;
    image->sprite = loaded ? *loaded : engine::Sprite{};
    image->SetEnabled(loaded != nullptr);
}

using PopupParts::SetText;

}  // namespace

void Panel_Deck::Refresh(const TPlayer* tplayer, bool showUpgradeDeck, bool /*showGameResult*/) {
    // The new copy is made before the old one is released, so a caller may pass tplayer() back in.
    // Pointers taken from tplayer() earlier end with this assignment unless the old copy is held
    // elsewhere.
    tplayer_ = tplayer ? std::make_shared<const TPlayer>(CopyRecord(*tplayer)) : nullptr;
    if (!tplayer_) {
        ShowEmpty();
        return;
    }
    // A player without a public record still counts as shown: level 0, a blank name, 0 rank points
    // and no hero pictures.
    const TPlayerPublic* pub = tplayer_->public_.get();
    SetText(txtLevel.Get(), std::to_string(pub ? pub->level : 0));
    if (panelName) panelName->SetActive(true);
    // Escaped because the name is a player's own text and must not act as markup in the label.
    SetText(txtName.Get(), RichText::Escape(pub ? pub->name : std::string()));
    ShowHero(pub ? pub->avatar.get() : nullptr);
    ShowCards(*tplayer_, showUpgradeDeck);
    SetText(txtRankEXP.Get(), Utility::ToMoneyNum(pub ? pub->rankEXP : 0));
}

void Panel_Deck::ShowEmpty() {
    if (panelName) panelName->SetActive(false);
    SetText(txtName.Get(), "");
    // The thumbnail keeps whatever it showed: only the large pictures go.
    for (engine::Image* image : {imgHeroIcon.Get(), imgHeroPortraitIcon.Get(), imgHeroPortraitIcon2.Get()}) {
        if (image) image->SetEnabled(false);
    }
    CardCellOptions options = DeckCellOptions();
    // Only the empty deck asks for counts; ShowCards leaves this option at its default.
    options.showCount = true;
    for (const engine::Handle<Cell_Card>& cell : cards) {
        if (cell) cell->Refresh(nullptr, options);
    }
    SetText(txtRankEXP.Get(), "");
}

void Panel_Deck::ShowHero(const TItem* avatar) {
    // No avatar and an unknown hero id end alike: all four pictures are switched off, the
    // thumbnail included, unlike in ShowEmpty.
    const ResourceItem* hero = avatar ? ResourceItem::Get(avatar->dataID) : nullptr;
    ShowSprite(imgHeroIcon.Get(), hero ? &hero->sprite : nullptr);
    ShowSprite(imgHeroPortraitIcon.Get(), hero ? &hero->spritePortrait : nullptr);
    ShowSprite(imgHeroPortraitIcon2.Get(), hero ? &hero->spritePortrait : nullptr);
    ShowSprite(imgHeroThumbIcon.Get(), hero ? &hero->spriteThumb : nullptr);
}

void Panel_Deck::ShowCards(const TPlayer& player, bool showUpgradeDeck) {
    const std::vector<TItem>* items = nullptr;
    // An upgrade deck that exists but is empty still wins over the hero's cards, and every cell is
    // then drawn empty.
    if (showUpgradeDeck && player.game && player.game->upgradeDeck) {
        items = &player.game->upgradeDeck->items;
    } else if (player.public_ && player.public_->avatar) {
        items = &player.public_->avatar->cards;
    }
    const CardCellOptions options = DeckCellOptions();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!cards[i]) continue;
        // Cells beyond the list are refreshed with null rather than skipped, or they would keep
        // the last player's cards: with five cells and three items, cells 3 and 4 are emptied.
        cards[i]->Refresh(items && i < items->size() ? &(*items)[i] : nullptr, options);
    }
}

void Panel_Deck::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("cards", cards);
    fields.Field("imgProfile", imgProfile);
    fields.Field("imgHeroIcon", imgHeroIcon);
    fields.Field("imgHeroPortraitIcon", imgHeroPortraitIcon);
    fields.Field("imgHeroPortraitIcon2", imgHeroPortraitIcon2);
    fields.Field("imgHeroThumbIcon", imgHeroThumbIcon);
    fields.Field("txtLevel", txtLevel);
    fields.Field("panelName", panelName);
    fields.Field("txtName", txtName);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("imgHPs", imgHPs);
}
