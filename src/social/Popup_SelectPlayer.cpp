/*
 * Asks the world server for the friend list on start, keeps the returned records and draws one
 * table row from each. OnStart hides the content and sends the request; the reply goes to Show,
 * which must store the list before it sets up the table, because FillRow reads its records by
 * index. A press on a row leads to Choose, which runs the opener's callback and then hides the
 * picker.
 */
#include "social/Popup_SelectPlayer.h"

#include <optional>
#include <utility>

#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "social/SocialParts.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"

void Popup_SelectPlayer::OnStart() {
    UIPopup::OnStart();
    PopupParts::SetShown(contents, false);
    // The reply may come after the popup is gone; the handle then tests false, where a plain
    // pointer would dangle.
    const engine::Handle<Popup_SelectPlayer> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetFriends, GetFriends{},
        [self](const Client::PacketPtr& reply) {
            // Without a reply the list stays hidden; the picker can still be closed.
            if (!reply || !self) return;
            std::optional<GetFriends::Result> result = Body<GetFriends::Result>(reply, "Popup_SelectPlayer");
            if (result) self->Show(std::move(result->friends));
        },
        true);
}

void Popup_SelectPlayer::Show(std::vector<TPlayer> friends) {
    PopupParts::SetShown(contents, true);
    friends_ = std::move(friends);
    if (UITableView* list = table.Get()) {
        list->Initialize(static_cast<int>(friends_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
}

void Popup_SelectPlayer::FillRow(int index, engine::SceneObject& row) {
    if (index < 0 || index >= static_cast<int>(friends_.size())) return;
    const TPlayer& player = friends_[static_cast<std::size_t>(index)];
    // A friend without public data still gets a row, with an empty name, rank 0 and the status
    // "-".
    const TPlayerPublic* shown = player.public_.get();
    Utility::SetChildText(row, "Name", shown ? RichText::Escape(shown->name) : "");
    SocialParts::Show(Utility::Get<engine::Image>(row, "Emblem"),
                      SocialParts::EmblemOrFallback(shown ? shown->emblemDataID : 0));
    Utility::SetChildText(row, "RankEXP", Utility::ToMoneyNum(shown ? shown->rankEXP : 0));
    Utility::SetChildText(row, "Status",
                          LocalizerUtility::L("Popup_PlayerInfo_Status") + " " + SocialParts::StatusText(shown));
    if (auto* select = Utility::Get<AnimatedButton>(row, "Select")) {
        const engine::Handle<Popup_SelectPlayer> self(this);
        // The id is captured instead of the index, so the button keeps its friend whatever happens
        // to the list.
        const std::int64_t id = player.id;
        Utility::SetOnClick(*select, [self, id] {
            if (self) self->Choose(id);
        });
    }
}

void Popup_SelectPlayer::Choose(std::int64_t playerID) {
    PlayClick();
    // Taken first: the callback may open another picker over this one.
    PlayerPicker::Callback chosen = callback;
    // With no callback set, a choice just closes the picker.
    if (chosen) chosen(playerID);
    Hide();
}

void Popup_SelectPlayer::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
}
