#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "state/ChatManager.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UIPopup.h"
#include "ui/UITabBar.h"

// The chat window: one chat at a time by its tab (the channel's chat, the
// list of one-to-one chats and the one opened from it, the clan's, the
// room's, and the party promotion written to the channel). It keeps no chat
// of its own: the chat store holds them and the window redraws on its
// events. On the list tab a selected chat moves the bar to the chat's own
// tab; on that tab with none selected the bar goes back to the list. Joining
// a room closes every one that is open. Main thread only.
class Popup_Community : public UIPopup, public UIAdvancedTableViewDelegate {
public:
    static constexpr int TAB_ALL = 0;
    static constexpr int TAB_FRIENDS = 1;
    static constexpr int TAB_CLAN = 2;
    static constexpr int TAB_PARTY_PROMOTION = 3;
    static constexpr int TAB_ROOM = 4;
    static constexpr int TAB_FRIENDS_TO = 5;

    // The row templates of `table`.
    static constexpr int kRowPlain = 0;
    static constexpr int kRowParty = 1;
    static constexpr int kRowMine = 2;
    static constexpr int kRowOthers = 3;
    static constexpr int kRowNoChats = 4;

    // A chat line is its text's height (at least kMinTextHeight) plus the
    // row around it, the text wrapped at the width of its bubble. The
    // widths are two thirds of a 1080-wide layout's 814 and 796, this
    // layout being 720 wide; so are the height and the padding.
    static constexpr int kMineTextWidth = 543;
    static constexpr int kOthersTextWidth = 531;
    static constexpr int kMinTextHeight = 33;
    static constexpr int kRowPadding = 99;

    engine::Handle<UITabBar> tabBar;
    engine::Handle<UIAdvancedTableView> table;
    engine::Handle<engine::InputField> inputChat;
    engine::Handle<engine::SceneObject> panelFriendEmpty;
    engine::Handle<engine::SceneObject> panelClanEmpty;
    engine::Handle<engine::SceneObject> tabFriendsTo;
    engine::Handle<engine::Label> txtTabFrindsTo;
    engine::Handle<engine::Label> txtChat;

    // Opens the one-to-one chat with that player; the window closes when
    // the chat cannot be joined.
    void Initialize(std::int64_t targetID);
    void OnSubmit();
    void OnSelectFriend();
    void OnSearchClan();

    // The rows' height for a chat line of that text.
    int MeasureLine(const std::string& text, bool mine) const;

    int NumberOfSections() override { return 1; }
    int NumberOfRowsInSection(int section) override;
    int PrefabIndexForRow(int section, int row) override;
    int GetHeightForRow(int section, int row) override;
    void RefreshCellForRow(int section, int row, engine::SceneObject& obj) override;
    void RowClicked(int section, int row) override;

    void HandleEvent(GameEvent& e) override;
    void Refresh() override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

    int tab() const;
    const ChatManager::ChatPtr& selectedChat() const { return _selectedChat; }
    const std::optional<std::vector<ChatManager::ChatPtr>>& friendChats() const { return _friendChats; }
    const std::vector<ChatManager::ChatMessage>& chatMessages() const { return _chatMessages; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnTabChanged();
    // The chat's lines into the rows to be shown.
    void Collect(const ChatManager::ChatPtr& chat);
    void SelectAndRefresh(const ChatManager::ChatPtr& chat);
    bool ShowsChatList() const;
    bool ShowsNoChats() const;
    const ChatManager::ChatMessage* MessageAt(int row) const;
    void FillChatListRow(const ChatManager::Chat& chat, engine::SceneObject& row);
    void FillMessageRow(const ChatManager::ChatMessage& message, engine::SceneObject& row);
    void WriteChat(std::int64_t chatID, const std::string& text, bool promotion);

    // Null but while the list tab shows the list.
    std::optional<std::vector<ChatManager::ChatPtr>> _friendChats;
    std::vector<ChatManager::ChatMessage> _chatMessages;
    ChatManager::ChatPtr _selectedChat;
    std::map<std::int64_t, ChatManager::ChatMessage> _temp;
};
