/*
 * Lists the members of the player's clan in a table and opens the profile behind a tapped row. The
 * member list is looked up in MyPlayer anew for each refresh, row and tap, so the clan may change
 * or vanish between them without the page holding an outdated copy.
 */
#include "social/Tab_Teams_Members.h"

#include <string>

#include "app/GameManager.h"
#include "app/UtilityWidgets.h"
#include "engine/Fields.h"
#include "social/ClanParts.h"
#include "social/Popup_PlayerInfo.h"
#include "state/MyPlayer.h"

namespace {

// Null when there is no player or no clan. The pointer reaches into the player's clan, so use it
// at once and do not store it.
const std::vector<TPlayer>* Members() {
    const MyPlayer* player = MyPlayer::Get();
    return player && player->tclan ? &player->tclan->players : nullptr;
}

}  // namespace

void Tab_Teams_Members::OnStart() {
    EventBehaviour::OnStart();
    started_ = true;
}

void Tab_Teams_Members::OnEnable() {
    // Skipped until OnStart has run; from then on each showing rebuilds the table.
    if (started_) Refresh();
}

void Tab_Teams_Members::Refresh() {
    EventBehaviour::Refresh();
    const std::vector<TPlayer>* members = Members();
    UITableView* list = table.Get();
    if (members == nullptr || list == nullptr) return;
    list->Initialize(
        static_cast<int>(members->size()), [this](int index, engine::SceneObject& row) { FillRow(index, row); },
        [this](int index) { OpenProfile(index); });
}

void Tab_Teams_Members::FillRow(int index, engine::SceneObject& row) {
    const std::vector<TPlayer>* members = Members();
    if (members == nullptr || index < 0 || index >= static_cast<int>(members->size())) return;
    // A member without a public profile still gets a row, with an empty name and 0 EXP.
    const TPlayerPublic* profile = (*members)[static_cast<std::size_t>(index)].public_.get();
    // Ranks count from one: index 0 shows "#1".
    Utility::SetChildText(row, "Rank", "#" + std::to_string(index + 1));
    Utility::SetChildText(row, "Name", profile ? ClanParts::PlayerText(profile->name) : std::string());
    Utility::SetChildText(row, "RankEXP", std::to_string(profile ? profile->rankEXP : 0));
}

void Tab_Teams_Members::OpenProfile(int index) {
    const std::vector<TPlayer>* members = Members();
    if (members == nullptr || index < 0 || index >= static_cast<int>(members->size())) return;
    const std::int64_t id = (*members)[static_cast<std::size_t>(index)].id;
    if (auto* profile = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) profile->Initialize(id);
}

void Tab_Teams_Members::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("table", table);
}
