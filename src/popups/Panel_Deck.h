#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/Cell_Card.h"

// One player's deck as the room lobby, the single-play lobby, the play
// history and the match results show it: the name plate, level, rank
// points, the hero's pictures and five card cells. It keeps a copy of the
// last player shown (none allowed) and nothing else. Every widget but
// `txtName` and `cards` may be left out of a template; an absent one is
// skipped. Its template is "UI/Panel_Deck" for screens that place it by
// code; most screens lay it out inside their own template. Main thread only.
class Panel_Deck : public engine::Component {
public:
    std::vector<engine::Handle<Cell_Card>> cards;
    // Not drawn by the deck view; kept for the templates that carry it.
    engine::Handle<engine::Image> imgProfile;
    engine::Handle<engine::Image> imgHeroIcon;
    engine::Handle<engine::Image> imgHeroPortraitIcon;
    engine::Handle<engine::Image> imgHeroPortraitIcon2;
    engine::Handle<engine::Image> imgHeroThumbIcon;
    engine::Handle<engine::Label> txtLevel;
    engine::Handle<engine::SceneObject> panelName;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtRankEXP;
    // Not drawn by the deck view.
    std::vector<engine::Handle<engine::Image>> imgHPs;

    // Shows `tplayer` (none: the empty deck). The cards are the player's
    // in-match upgrade deck when `showUpgradeDeck` is set and the player's
    // game record has one, otherwise the cards the hero carries.
    // `showGameResult` is accepted for the callers that pass it.
    void Refresh(const TPlayer* tplayer, bool showUpgradeDeck, bool showGameResult);

    // The player last shown, or null.
    const TPlayer* tplayer() const { return tplayer_.get(); }
    // The shown player's id; 0 with none.
    std::int64_t playerID() const { return tplayer_ ? tplayer_->id : 0; }

    void DescribeFields(engine::Fields& fields) override;

private:
    void ShowEmpty();
    void ShowHero(const TItem* avatar);
    void ShowCards(const TPlayer& player, bool showUpgradeDeck);

    std::shared_ptr<const TPlayer> tplayer_;
};
