/*
 * Searches clans by keyword on the world server and shows the reply as table rows. Being shown or
 * a template action starts a search; the reply replaces clans_, and the table then draws its rows
 * from that vector. A tapped row opens the clan's popup by id.
 */
#include "social/Tab_Teams_Search.h"

#include <optional>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "social/ClanParts.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_CreateClan.h"
#include "state/MyPlayer.h"

void Tab_Teams_Search::OnStart() {
    EventBehaviour::OnStart();
    // Skipped when OnEnable has already searched, which avoids a second request on the first
    // showing.
    if (!inited) SearchWhenSignedIn();
}

void Tab_Teams_Search::OnEnable() { SearchWhenSignedIn(); }

void Tab_Teams_Search::SearchWhenSignedIn() {
    // Without a player inited stays false, so OnStart or a later showing can still make the first
    // search.
    if (MyPlayer::Get() == nullptr) return;
    inited = true;
    OnSearchClan();
}

void Tab_Teams_Search::OnSearchClan() {
    SearchClans request;
    request.keyword = inputSearchTeam ? inputSearchTeam->Text() : std::string();
    request.minJoinLevel = 0;
    // The reply can come after the page is gone, so the callback holds a handle it can test
    // instead of a bare this.
    const engine::Handle<Tab_Teams_Search> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::SearchClans, request,
        [self](const Client::PacketPtr& reply) {
            std::optional<SearchClans::Result> result = Body<SearchClans::Result>(reply, "Tab_Teams_Search");
            if (!result || !self) return;
            // Stored before the table is set up, because the row callback reads clans_ and has no
            // list of its own.
            self->clans_ = std::move(result->clans);
            UITableView* table = self->tableSearchTeams.Get();
            if (table == nullptr) return;
            Tab_Teams_Search* page = self.Get();
            table->Initialize(
                static_cast<int>(page->clans_.size()),
                [page](int index, engine::SceneObject& cell) {
                    // Checked against the list as it is when the row is drawn, which may be
                    // shorter than when the table was set up.
                    if (index >= 0 && index < static_cast<int>(page->clans_.size())) {
                        page->RefreshClan(index, cell, page->clans_[static_cast<std::size_t>(index)]);
                    }
                },
                nullptr);
        },
        false);
}

void Tab_Teams_Search::RefreshClan(int, engine::SceneObject& cell, const TClanStub& clan) {
    ClanParts::SetEmblem(Utility::Get<engine::Image>(cell, "Icon"), clan.emblemID, ItemIDs::CLAN_EMBLEM_1);
    Utility::SetChildText(cell, "Name", ClanParts::PlayerText(clan.name));
    Utility::SetChildText(cell, "MinLevel", LocalizerUtility::L("MinLevel_F", clan.minLevel));
    // 12 players with room for 30 show as "12/30".
    Utility::SetChildText(cell, "Members", Utility::SFormat("{0}/{1}", clan.players, clan.maxPlayers));
    Utility::SetChildText(cell, "RankEXP",
                          Utility::ToMoneyNum(clan.totalRankEXP) + "\n" + LocalizerUtility::L("Rank_F", "-"));
    if (auto* button = cell.GetComponent<AnimatedButton>()) {
        // Copied because clan refers into clans_, which the next search replaces, while the click
        // may come later.
        const std::int64_t id = clan.id;
        Utility::SetOnClick(*button, [id] {
            GameManager::Get().PlayClick();
            if (auto* info = GameManager::Get().ShowPopup<Popup_ClanInfo>()) info->Initialize(id);
        });
    }
}

void Tab_Teams_Search::OnCreateClan() {
    GameManager::Get().PlayClick();
    GameManager::Get().ShowPopup<Popup_CreateClan>();
}

// Returns false for a name it does not handle and runs nothing.
bool Tab_Teams_Search::InvokeAction(std::string_view action) {
    if (action == "OnSearchClan") {
        OnSearchClan();
    } else if (action == "OnCreate") {
        OnCreateClan();
    } else {
        return false;
    }
    return true;
}

void Tab_Teams_Search::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("inputSearchTeam", inputSearchTeam);
    fields.Field("tableSearchTeams", tableSearchTeams);
}
