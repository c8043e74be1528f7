#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "social/ClanSearchFilter.h"
#include "state/ChatManager.h"
#include "ui/AnimatedButton.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"

// The clan page of the lobby (page TAB_CLAN of the pager). Without a clan it
// shows the search (keyword and the filter the filter popup edits) and the
// creation button; with one, the clan's header, the attendance button, the
// tab bar of card requests, members and shop, and the clan chat.
//
// It owns the last GetClan reply of the player's own clan and is the one
// writer of MyPlayer::tclan: it fetches when its page is selected, when its
// tab bar selects the card requests and after every UPDATE_MY_CLAN a clan
// screen raises, and raises MY_CLAN_UPDATED after every usable reply. A
// reply with a failing status is reported and changes nothing.
//
// Names, descriptions, notices and chat lines typed by players show their
// rich-text tags as typed; lines of the server (no sender) keep their
// colours. The chat rows are measured with the chat template's label, at
// the widths the row templates are drawn at. Main thread only.
class Tab_Teams : public EventBehaviour,
                  public UIAdvancedTableViewDelegate,
                  public IUITabBarPage,
                  public ClanSearchFilter {
public:
    static constexpr int TAB_CLAN = 4;
    static constexpr int TAB_CARD_REQUESTS = 1;
    static constexpr std::size_t kNoticeMaxLength = 128;

    // The chat's row templates (indices into the table's prefabs) and how
    // they are measured. The widths, paddings and heights are reckoned for a
    // chat laid out twice as large as the page: the rows are drawn, and
    // their text measured, at `kScale` of them.
    struct ChatRow {
        static constexpr float kScale = 0.5f;
        static constexpr int OTHER = 0;
        static constexpr int SYSTEM = 1;
        static constexpr int MINE = 2;
        static constexpr int REQUEST_OTHER = 3;
        static constexpr int REQUEST_MINE = 4;
        static constexpr int SPACER = 5;
        static constexpr float kSystemWidth = 1200;
        static constexpr float kOtherWidth = 696;
        static constexpr float kMineWidth = 814;
        static constexpr int kMinTextHeight = 50;
        static constexpr int kPlayerPadding = 149;
        static constexpr int kSystemPadding = 80;
        static constexpr int kRequestHeight = 347;
        // A reckoned height as the table draws it.
        static int Drawn(int reckoned);
    };

    // The sub-pages of other screens placed into the tab bar's pages, by
    // their layouts under "UI/"; a layout that is not there leaves its page empty.
    static constexpr std::string_view kMembersLayout = "Tab_Teams_Members";
    static constexpr std::string_view kShopLayout = "Tab_Team_Shop";

    engine::Handle<engine::SceneObject> tabJoin;
    engine::Handle<engine::SceneObject> tabTeams;
    engine::Handle<engine::SceneObject> tabJoined;
    engine::Handle<UITabBar> tab;
    engine::Handle<UITableView> tableJoinTeams;
    engine::Handle<engine::InputField> inputKeyword;
    engine::Handle<engine::Image> imgTeamLogo;
    engine::Handle<engine::Label> txtTeamName;
    engine::Handle<engine::Label> txtTeamMaster;
    engine::Handle<engine::Label> txtTeamMinLevel;
    engine::Handle<engine::Label> txtTeamNotice;
    engine::Handle<engine::Label> txtOnline;
    engine::Handle<engine::Label> txtRankEXP;
    engine::Handle<AnimatedButton> btAttendance;
    engine::Handle<UIAdvancedTableView> tableTeamChats;
    // Hidden until the chat bar is tapped; its send button rides on it.
    engine::Handle<engine::InputField> inputChat;
    engine::Handle<engine::Label> txtChat;
    // On the page, with nothing to do.
    engine::Handle<engine::SceneObject> imgTabCardRequestsBadge;
    engine::Handle<engine::Label> txtHelps;
    engine::Handle<AnimatedButton> btChat;
    engine::Handle<engine::Image> spriteAttendance;
    // The buttons of the handlers below.
    engine::Handle<AnimatedButton> btSearchClan;
    engine::Handle<AnimatedButton> btClanFilter;
    engine::Handle<AnimatedButton> btCreateTeam;
    engine::Handle<AnimatedButton> btInfoClan;
    engine::Handle<AnimatedButton> btChangeEmblem;
    engine::Handle<AnimatedButton> btChangeNotice;
    engine::Handle<AnimatedButton> btUnlockClan;
    engine::Handle<AnimatedButton> btInviteClan;
    engine::Handle<AnimatedButton> btWriteChat;
    engine::Handle<AnimatedButton> btSubmitChat;
    engine::Handle<engine::SceneObject> pageMembers;
    engine::Handle<engine::SceneObject> pageShop;

    // The last usable reply for the player's own clan; null until the first.
    std::unique_ptr<GetClan::Result> data;
    // The clan chat's lines in ascending id; empty without a clan chat.
    std::vector<ChatManager::ChatMessage> messages;

    bool listenWorldEvents() const override { return true; }
    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    void OnTabEnabled() override;

    // Asks the world server for the player's own clan.
    void RequestGet(bool withLoading);

    void OnSearchClan() override;
    void OnClanFilter();
    void OnCreateTeam();
    void OnInfoClan();
    void OnChangeEmblem();
    void OnChangeNotice();
    void OnAttendance();
    void OnUnlockClan();
    void OnChat();
    void OnSubmitChat();
    void OnInviteClan() {}
    void RefreshClan(int i, engine::SceneObject& cell, const TClanStub& clan);

    // The chat table's source.
    void RefreshCellForRow(int section, int row, engine::SceneObject& obj) override;
    void RowClicked(int section, int row) override;
    int NumberOfSections() override { return 2; }
    int NumberOfRowsInSection(int section) override;
    int PrefabIndexForRow(int section, int row) override;
    int GetHeightForRow(int section, int row) override;

    const std::vector<TClanStub>& searchResults() const { return searchResults_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void HandleGetClan(const Packet& reply);
    void ShowViews();
    void WireButtons();
    void PlaceSubPages();
    void TakeClanChat();
    const ChatManager::ChatMessage* MessageAt(int section, int row) const;

    std::vector<TClanStub> searchResults_;
    bool firstFrameDone_ = false;
    bool listensToTabs_ = false;
};
