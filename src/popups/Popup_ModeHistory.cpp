/*
 * Asks the world server for the play history once the popup starts and lists the reply, one row
 * per match. OnStart hides the contents and sends the request, Show stores the reply and sets up
 * the table, and FillRow reads the stored list whenever the table wants a row. The list therefore
 * has to be in place before the table is initialised.
 */
#include "popups/Popup_ModeHistory.h"

#include <string>
#include <utility>

#include "app/UtilitySceneGraph.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/widgets/Label.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "popups/Panel_Deck.h"
#include "state/MyPlayer.h"
#include "state/RoomMode.h"

namespace {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};

void SetLabel(engine::SceneObject& row, std::string_view name, std::string text, engine::Color color) {
    if (auto* label = Utility::Get<engine::Label>(row, name)) {
        label->text = std::move(text);
        label->color = color;
    }
}

// With `mine` true this finds the player's own entry, with false the first entry of someone else.
// It returns null when there is none, and the pointer is valid only as long as the history.
const TPlayer* FirstPlayer(const TPlayerHistory& history, std::int64_t myID, bool mine) {
    for (const TPlayer& player : history.players) {
        if ((player.id == myID) == mine) return &player;
    }
    return nullptr;
}

}  // namespace

void Popup_ModeHistory::OnStart() {
    UIPopup::OnStart();
    if (contents) contents->SetActive(false);
    WorldClient::Get().SendPacket(
        Packet::Type::GetPlayHistory, GetPlayHistory{},
        [popup = engine::Handle<Popup_ModeHistory>(this)](const Client::PacketPtr& reply) {
            if (!popup) return;
            // A missing reply and one that does not decode both end as an empty list.
            std::optional<GetPlayHistory::Result> result =
                reply ? Utility::Get<GetPlayHistory::Result>(*reply) : std::nullopt;
            popup->Show(result ? std::move(result->histories) : std::vector<TPlayerHistory>{});
        },
        true);
}

void Popup_ModeHistory::Show(std::vector<TPlayerHistory> histories) {
    histories_ = std::move(histories);
    if (contents) contents->SetActive(true);
    if (UITableView* list = table.Get()) {
        list->Initialize(static_cast<int>(histories_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
}

void Popup_ModeHistory::FillRow(int index, engine::SceneObject& row) const {
    if (index < 0 || index >= static_cast<int>(histories_.size())) return;
    const TPlayerHistory& history = histories_[index];
    // Each label gets its colour along with its text, so a row that showed a red loss turns white
    // when it is filled with a win.
    SetLabel(row, "Mode", LocalizerUtility::L("Mode_" + std::to_string(history.mode)), kWhite);
    if (RoomMode::isCooperative(history.mode) || RoomMode::isSingle(history.mode)) {
        SetLabel(row, "VS", "Wave " + std::to_string(history.wave), kWhite);
    } else if (history.isWin) {
        SetLabel(row, "VS", LocalizerUtility::L("Popup_GameResult_Win"), kWhite);
    } else {
        SetLabel(row, "VS", LocalizerUtility::L("Popup_GameResult_Lose"), kRed);
    }
    const MyPlayer* me = MyPlayer::Get();
    // Without a local player the id is 0, so any entry with another id counts as the opponent.
    const std::int64_t myID = me ? me->id() : 0;
    if (auto* deck = Utility::Get<Panel_Deck>(row, "My")) deck->Refresh(FirstPlayer(history, myID, true), true, false);
    if (auto* deck = Utility::Get<Panel_Deck>(row, "Opponent")) {
        deck->Refresh(FirstPlayer(history, myID, false), true, false);
    }
}

void Popup_ModeHistory::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
}
