/*
 * Polls the server for rooms and shows a filtered list of them. OnUpdate sends the request on a
 * timer, HandleEvent takes the answer into _rooms, and Refresh builds listed_ from it by keyword
 * or tab and hands the table its callbacks. listed_ points into _rooms, so Refresh must follow
 * each change of _rooms before anything reads a row. Tab changes and a finished keyword edit
 * filter the stored rooms again without asking the server.
 */
#include "popups/Popup_Rooms.h"

#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/GameEvent.h"
#include "data/LocalizerUtility.h"
#include "data/UnicodeText.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "net/EdgeClient.h"
#include "net/schema/UtilityPacket.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_SelectMode.h"
#include "state/RoomMode.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"
#include "ui/RichText.h"

void Popup_Rooms::OnCreate() {
    UIPopup::OnCreate();
    if (UITabBar* bar = tab.Get()) {
        // The handle is tested when the tab changes, so the call is skipped once the popup is
        // gone.
        bar->onChanged.Connect([popup = engine::Handle<Popup_Rooms>(this)] {
            if (popup) popup->Refresh();
        });
    }
    if (engine::InputField* keyword = inputKeyword.Get()) {
        keyword->onEndEdit.Connect([popup = engine::Handle<Popup_Rooms>(this)](const std::string&) {
            if (popup) popup->Refresh();
        });
    }
}

void Popup_Rooms::OnUpdate() {
    UIPopup::OnUpdate();
    _updateTimer -= engine::Time::DeltaTime();
    // The timer starts at 0, so the first frame with any time elapsed sends at once. It is then
    // set to 3 rather than increased by 3, so a long frame is not followed by a burst of requests.
    if (_updateTimer >= 0) return;
    _updateTimer = kPollSeconds;
    EdgeClient::Get().SendPacket(Packet::Type::GetRooms, GetRooms{});
}

void Popup_Rooms::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || *packet == nullptr || (*packet)->type != Packet::Type::GetRoomsResult) return;
    auto result = Utility::Get<GetRooms::Result>(**packet);
    if (!result) {
        engine::Log::Warning("GetRoomsResult without a body");
        return;
    }
    // This leaves the pointers in listed_ without their rooms until the Refresh below rebuilds
    // them, so nothing may read listed_ in between.
    _rooms = std::move(result->rooms);
    Refresh();
}

bool Popup_Rooms::NameMatches(std::string_view name, std::string_view keyword) {
    const std::u32string folded = UnicodeText::ToLower(UnicodeText::Decode(name));
    // The trimmed view refers to the decoded temporary, which lives to the end of this statement;
    // the copy into a u32string is made before then.
    const std::u32string wanted =
        UnicodeText::ToLower(std::u32string(UnicodeText::Trim(std::u32string_view(UnicodeText::Decode(keyword)))));
    // An empty wanted text is found at position 0, so a keyword of blanks matches every name.
    return folded.find(wanted) != std::u32string::npos;
}

void Popup_Rooms::Refresh() {
    UIPopup::Refresh();
    const UITabBar* bar = tab.Get();
    const int selected = bar ? bar->selected() : -1;
    const int tabMode = selected >= 0 && static_cast<std::size_t>(selected) < tabModes.size()
                            ? tabModes[static_cast<std::size_t>(selected)]
                            : 0;
    const std::string keyword = inputKeyword ? inputKeyword->Text() : std::string();
    listed_.clear();
    for (const TRoomStub& room : _rooms) {
        // A keyword overrides the tab: with one typed, rooms of all modes are searched. Without
        // one, the third default tab holds -1, and a negative mode lists every room.
        const bool listed = !keyword.empty() ? NameMatches(room.name, keyword) : tabMode < 0 || room.mode == tabMode;
        if (listed) listed_.push_back(&room);
    }
    UITableView* list = table.Get();
    if (list == nullptr) return;
    list->Initialize(
        static_cast<int>(listed_.size()),
        [popup = engine::Handle<Popup_Rooms>(this)](int row, engine::SceneObject& cell) {
            if (popup) popup->FillRow(row, cell);
        },
        [popup = engine::Handle<Popup_Rooms>(this)](int row) {
            if (popup) popup->OnRow(row);
        });
}

void Popup_Rooms::FillRow(int row, engine::SceneObject& cell) const {
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    const TRoomStub& room = *listed_[static_cast<std::size_t>(row)];
    // Escaped so that markup typed into a room name shows as plain text; the master's name below
    // is treated alike.
    Utility::SetChildText(cell, "Name", RichText::Escape(room.name));
    Utility::SetChildText(cell, "Desc", Utility::SFormat("{0}/{1}", room.players, room.maxPlayers));
    if (engine::SceneObject* locked = Utility::Search(cell, "Locked")) locked->SetActive(room.hasSecret);
    Utility::SetChildText(cell, "Level", std::to_string(room.minLevel));
    Utility::SetChildText(cell, "Master", RichText::Escape(room.masterPlayerName));
    Utility::SetChildText(cell, "Mode", LocalizerUtility::L("Mode_" + std::to_string(room.mode)));
}

void Popup_Rooms::OnRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    PlayClick();
    JoinRoom join;
    join.id = listed_[static_cast<std::size_t>(row)]->id;
    EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join, {}, true);
}

void Popup_Rooms::OnCreateRoom() {
    PlayClick();
    auto* picker = GameManager::Get().ShowPopup<Popup_SelectMode>();
    if (picker == nullptr) return;
    // The callback captures nothing of this popup, so the form can open even if this popup has
    // closed by the time a mode is picked.
    picker->Initialize(
        [](int mode) {
            if (auto* form = GameManager::Get().ShowPopup<Popup_CreateRoom>()) form->Initialize(mode);
        },
        std::vector<int>{RoomMode::FRIENDSHIP_PVP, RoomMode::FRIENDSHIP_COOPERATIVE}, false);
}

bool Popup_Rooms::InvokeAction(std::string_view action) {
    if (action == "OnCreateRoom") {
        OnCreateRoom();
        return true;
    }
    if (action == "Refresh") {
        Refresh();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_Rooms::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("tab", tab);
    fields.Field("tabModes", tabModes);
    fields.Field("table", table);
    fields.Field("inputKeyword", inputKeyword);
}
