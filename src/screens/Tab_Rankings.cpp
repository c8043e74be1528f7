/*
 * Draws a ranking page with a player board and a clan board, filtered by rank tier. Entering the
 * page, changing the tab or moving the tier cursor sends a request, and the reply fills the table
 * and the viewer's own row; the tier header is drawn locally, without waiting for the server. A
 * component without parts of its own places the layout, keeps a handle to the component found
 * there and passes page entry on to it. The working component wires its buttons at creation, draws
 * at start, and listens to the tab bar from a later update.
 */
#include "screens/Tab_Rankings.h"

#include <algorithm>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "app/UtilitySceneGraph.h"
#include "app/GameManager.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "screens/PageLayout.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_PlayerInfo.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "data/LazyLoad.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/UITableView.h"
#include "ui/RichText.h"

namespace {

using LocalizerUtility::L;

constexpr int kDeckSize = 5;

// Shows the emblem, or no picture when there is none to show.
void SetChildSprite(engine::SceneObject& cell, std::string_view name, const SpriteRef* art) {
    auto* image = Utility::Get<engine::Image>(cell, name);
    if (!image) return;
    const auto sprite = art ? art->Get() : nullptr;
    // The same cell is filled again with other data, so a missing picture is written as an empty
    // Sprite; returning early would leave the previous emblem in place.
    image->sprite = sprite ? *sprite : engine::Sprite{};
}

// The pointer leads into the resource entry and is not owned by the caller. It is null when no
// tier matches the level, which SetChildSprite turns into an empty picture.
const SpriteRef* TierEmblem(int rankLevel) {
    const ResourceItem* tier = ResourceItem::GetTierByRankLevel(rankLevel);
    return tier ? &tier->sprite : nullptr;
}

// The index is 0-based and negative for someone not on the board: 0 passes 1 to the "Rank_F" text,
// while -1 gives "-".
std::string RankText(int i) { return i < 0 ? std::string("-") : L("Rank_F", i + 1); }

// Null both when there is no MyPlayer and when its record has no public part, so callers need only
// one check.
const TPlayerPublic* MyPublic() {
    const MyPlayer* me = MyPlayer::Get();
    return me ? me->tplayer().public_.get() : nullptr;
}

void ShowHero(engine::SceneObject& cell, const TItem& avatar) {
    const ResourceItem* hero = ResourceItem::Get(avatar.dataID);
    SetChildSprite(cell, "Icon", hero ? &hero->spriteThumb : nullptr);
    CardCellOptions options;
    options.interactable = true;
    // All five slots are refreshed even for a shorter deck: with three cards, slots 3 and 4
    // receive null, so they don't keep the cards of the hero shown before.
    for (int c = 0; c < kDeckSize; ++c) {
        auto* card = Utility::Get<Cell_Card>(cell, "Card_" + std::to_string(c));
        if (!card) continue;
        const std::size_t at = static_cast<std::size_t>(c);
        card->Refresh(at < avatar.cards.size() ? &avatar.cards[at] : nullptr, options);
    }
}

void OpenPlayerInfo(std::int64_t playerID) {
    GameManager::Get().PlayClick();
    if (auto* popup = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) popup->Initialize(playerID);
}

void OpenClanInfo(std::int64_t clanID) {
    GameManager::Get().PlayClick();
    if (auto* popup = GameManager::Get().ShowPopup<Popup_ClanInfo>()) popup->Initialize(clanID);
}

// The own player's record when the board does not list them.
TRanking OwnRecord(const MyPlayer& me) {
    TRanking record;
    // TRanking owns its player through a unique_ptr, so it gets a copy; the original stays with
    // MyPlayer.
    record.player = std::make_unique<TPlayer>(CopyRecord(me.tplayer()));
    if (const TPlayerPublic* mine = me.tplayer().public_.get()) {
        record.name = mine->name;
        record.rankEXP = mine->rankEXP;
    }
    return record;
}

}  // namespace

void Tab_Rankings::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("tabBar", tabBar);
    fields.Field("tablePlayers", tablePlayers);
    fields.Field("tableRankings", tableRankings);
    fields.Field("cellPlayer", cellPlayer);
    fields.Field("cellRanking", cellRanking);
    fields.Field("txtSelectedRankTier", txtSelectedRankTier);
    fields.Field("imgSelectedRankTier", imgSelectedRankTier);
    fields.Field("btCursorLeft", btCursorLeft);
    fields.Field("btCursorRight", btCursorRight);
    fields.Field("btHelpRankTier", btHelpRankTier);
    fields.Field("btMine", btMine);
}

// Returns true when this component has no parts to work with, even if no layout could be placed or
// the layout lacks the component. In those two cases placed_ stays empty and page entry is not
// forwarded.
bool Tab_Rankings::BindLayout() {
    if (tabBar || tablePlayers || tableRankings) return false;  // the scene's layout gave the parts
    engine::SceneObject* layout = FindOrPlacePageLayout(Owner(), kLayoutName, "Tab_Rankings");
    if (!layout) return true;
    Tab_Rankings* own = layout->GetComponent<Tab_Rankings>();
    if (!own) engine::Log::Error("Tab_Rankings: the layout \"UI/Tab_Rankings\" carries no Tab_Rankings");
    else placed_ = engine::Handle<Tab_Rankings>(own);
    return true;
}

void Tab_Rankings::OnCreate() {
    EventBehaviour::OnCreate();
    if (BindLayout()) return;
    WireButtons();
}

void Tab_Rankings::WireButtons() {
    // The click handlers hold a handle instead of a bare this, so a click arriving after the
    // component is gone finds the handle empty and does nothing.
    const engine::Handle<Tab_Rankings> self(this);
    const auto bind = [&self](AnimatedButton* button, auto call) {
        if (button) Utility::SetOnClick(*button, [self, call] {
            if (self) call(*self);
        });
    };
    bind(btCursorLeft.Get(), [](Tab_Rankings& tab) { tab.OnCursorRankTier(-1); });
    bind(btCursorRight.Get(), [](Tab_Rankings& tab) { tab.OnCursorRankTier(1); });
    bind(btHelpRankTier.Get(), [](Tab_Rankings& tab) { tab.OnHelpRankTier(); });
    bind(btMine.Get(), [](Tab_Rankings& tab) { tab.OnMine(); });
}

void Tab_Rankings::OnStart() {
    // Leaving here keeps started_ false, which also stops OnUpdate from connecting to the tab bar.
    if (placed_ || !tabBar) return;  // a stand-in listens to nothing and draws nothing
    EventBehaviour::OnStart();
    Refresh();
    // Both own rows stay hidden until a reply arrives; ShowBoard then shows the one that belongs
    // to its board.
    if (engine::SceneObject* own = cellPlayer.Get()) own->SetActive(false);
    if (engine::SceneObject* own = cellRanking.Get()) own->SetActive(false);
    started_ = true;
}

void Tab_Rankings::OnUpdate() {
    if (!started_ || listensToTabs_) return;
    // The tab bar selects its default tab on its own first frame; listening
    // from the frame after it keeps that selection from asking the server.
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        return;
    }
    if (UITabBar* bar = tabBar.Get()) {
        const engine::Handle<Tab_Rankings> self(this);
        bar->onChanged.Connect([self] {
            if (self) self->RequestGet(true);
        }, engine::Handle<engine::Object>(this));
    }
    // Set once so that later frames return at the top; otherwise each update would connect another
    // handler and one tab change would send several requests.
    listensToTabs_ = true;
}

void Tab_Rankings::OnTabEnabled() {
    if (placed_) {
        placed_->OnTabEnabled();
        return;
    }
    if (MyPlayer::Get()) RequestGet(true);
}

void Tab_Rankings::Refresh() {
    EventBehaviour::Refresh();
    const int t = selectedRankTier_;
    // The "all tiers" choice has its own resource entry for its label, so its value is swapped
    // before the lookup; other tiers are looked up by their own number.
    const ResourceItem* d = ResourceItem::Get(t == kAllTiers ? kAllTiersLabel : t);
    if (engine::Label* label = txtSelectedRankTier.Get()) label->text = d ? d->name.value_or("") : "";
    if (engine::Image* image = imgSelectedRankTier.Get()) {
        const auto sprite = d ? d->sprite.Get() : nullptr;
        image->sprite = sprite ? *sprite : engine::Sprite{};
        image->SetEnabled(static_cast<bool>(sprite));
    }
    // An arrow disappears at its end of the range, so with all tiers selected only the right one
    // remains.
    if (AnimatedButton* left = btCursorLeft.Get()) left->Owner().SetActive(t > kAllTiers);
    if (AnimatedButton* right = btCursorRight.Get()) right->Owner().SetActive(t < kLastTier);
}

void Tab_Rankings::OnCursorRankTier(int cursor) {
    // The clamp keeps the tier in range whatever the step: at kLastTier, a step of 1 stays at
    // kLastTier. The header changes at once, while the rows wait for the reply.
    selectedRankTier_ = std::clamp(selectedRankTier_ + cursor, kAllTiers, kLastTier);
    Refresh();
    RequestGet(false);
}

void Tab_Rankings::OnHelpRankTier() {
    GameManager::Get().PlayClick();
    GameManager::Get().ShowPopup("Popup_RankRewardInfo");
}

void Tab_Rankings::OnMine() {
    // OpenPlayerInfo plays the click itself, so the sound is played separately only when there is
    // no player to open.
    if (const MyPlayer* me = MyPlayer::Get()) OpenPlayerInfo(me->tplayer().id);
    else GameManager::Get().PlayClick();
}

void Tab_Rankings::RequestGet(bool showLoading) {
    const UITabBar* bar = tabBar.Get();
    // Tab index 1 is the clan board; any other index, or a missing bar, asks for players.
    const bool clan = bar && bar->selected() == 1;
    GetRankings request;
    request.isClanRankings = clan;
    // The request expresses "all tiers" as 0, so the page's own constant is translated here.
    request.rankTier = selectedRankTier_ == kAllTiers ? 0 : selectedRankTier_;
    const engine::Handle<Tab_Rankings> self(this);
    // The callback keeps the board kind chosen at sending, so the rows are drawn as the kind that
    // was requested even if the tab has changed since.
    WorldClient::Get().SendPacket(
        Packet::Type::GetRankings, request,
        [self, clan](const Client::PacketPtr& reply) {
            // A time-out brings no body: the page keeps what it shows.
            if (!reply || !self) return;
            std::optional<GetRankings::Result> result = Utility::Get<GetRankings::Result>(*reply);
            // A reply that yields no rankings result is dropped, and the page keeps its current
            // rows.
            if (!result) return;
            self->ShowBoard(clan, std::move(result->rankings));
        },
        showLoading);
}

// Takes over the rankings, fills the table for the board kind, then fills the own row from the
// matching record or from the player's local data.
void Tab_Rankings::ShowBoard(bool clan, std::vector<TRanking> rankings) {
    if (engine::SceneObject* own = cellPlayer.Get()) own->SetActive(!clan);
    if (engine::SceneObject* own = cellRanking.Get()) own->SetActive(clan);
    // Shared with the row callbacks, which outlive this call.
    const auto board = std::make_shared<const std::vector<TRanking>>(std::move(rankings));
    const int count = static_cast<int>(board->size());
    const MyPlayer* me = MyPlayer::Get();
    if (!clan) {
        if (UITableView* table = tablePlayers.Get()) {
            table->Initialize(
                count,
                [board](int i, engine::SceneObject& row) {
                    if (engine::SceneObject* reward = row.Search("Panel_SeasonReward")) reward->SetActive(false);
                    RefreshPlayerCell(i, row, &(*board)[static_cast<std::size_t>(i)]);
                },
                [board](int i) {
                    const TPlayer* player = (*board)[static_cast<std::size_t>(i)].player.get();
                    OpenPlayerInfo(player ? player->id : 0);
                });
        }
        engine::SceneObject* own = cellPlayer.Get();
        // The table is already filled at this point; without a MyPlayer only the own row is left
        // as it was.
        if (!own || !me) return;
        const auto mine = std::ranges::find_if(*board, [me](const TRanking& r) { return r.player && r.player->id == me->tplayer().id; });
        if (mine != board->end()) {
            // The rank comes from the position in the list, not from a field: a match at index 4
            // is shown as rank 5.
            RefreshPlayerCell(static_cast<int>(mine - board->begin()), *own, &*mine);
        } else {
            const TRanking record = OwnRecord(*me);
            // The record lives only in this block, which is enough because the cell is filled
            // during the call; -1 shows "-" as the rank.
            RefreshPlayerCell(-1, *own, &record);
        }
        return;
    }
    if (UITableView* table = tableRankings.Get()) {
        table->Initialize(
            count, [board](int i, engine::SceneObject& row) { RefreshClanCell(i, row, &(*board)[static_cast<std::size_t>(i)]); },
            [board](int i) {
                const TClanStub* stub = (*board)[static_cast<std::size_t>(i)].clan.get();
                OpenClanInfo(stub ? stub->id : 0);
            });
    }
    engine::SceneObject* own = cellRanking.Get();
    if (!own) return;
    const TPlayerPublic* mine = MyPublic();
    const std::int64_t clanID = mine ? mine->clanID : 0;
    // A clanID of 0 means the player has no clan, so the search is skipped and no record with id 0
    // can be mistaken for theirs.
    const auto found = clanID == 0 ? board->end()
                                   : std::ranges::find_if(*board, [clanID](const TRanking& r) { return r.clan && r.clan->id == clanID; });
    if (found != board->end()) RefreshClanCell(static_cast<int>(found - board->begin()), *own, &*found);
    else RefreshClanCell(-1, *own, nullptr);
}

void Tab_Rankings::RefreshPlayerCell(int i, engine::SceneObject& cell, const TRanking* data) {
    // Only null data falls back to the own player. A record lacking its player gives null instead,
    // so it gets the emblem of rank level 1 rather than the viewer's.
    const TPlayerPublic* shown = data ? (data->player ? data->player->public_.get() : nullptr) : MyPublic();
    SetChildSprite(cell, "Tier", TierEmblem(shown ? shown->rankLevel : 1));
    Utility::SetChildText(cell, "Rank", RankText(i));
    const TPlayerPublic* mine = MyPublic();
    // Names are escaped so that markup characters in them appear as plain text.
    Utility::SetChildText(cell, "Name", RichText::Escape(data ? data->name : (mine ? mine->name : std::string())));
    Utility::SetChildText(cell, "RankEXP", Utility::ToMoneyNum(data ? data->rankEXP : (mine ? mine->rankEXP : 0)));
    // A record whose player has no hero leaves the icon and cards as they were.
    if (shown && shown->avatar) ShowHero(cell, *shown->avatar);
}

void Tab_Rankings::RefreshClanCell(int i, engine::SceneObject& cell, const TRanking* data) {
    // Every clan record should carry a player record for its emblem; one
    // that does not shows the emblem of the first rank level.
    const TPlayerPublic* player = data && data->player ? data->player->public_.get() : nullptr;
    // With null data this is the emblem of rank level 1, while the name and points below come from
    // the viewer's own clan.
    SetChildSprite(cell, "Icon", TierEmblem(player ? player->rankLevel : 1));
    Utility::SetChildText(cell, "Rank", RankText(i));
    const MyPlayer* me = MyPlayer::Get();
    // Without a clan this is null, and a row without data then shows an empty name and 0 points.
    const TClan* clan = me ? me->tclan.get() : nullptr;
    Utility::SetChildText(cell, "Name", RichText::Escape(data ? data->name : (clan ? clan->name : std::string())));
    Utility::SetChildText(cell, "RankEXP", Utility::ToMoneyNum(data ? data->rankEXP : (clan ? clan->exp : 0)));
}
