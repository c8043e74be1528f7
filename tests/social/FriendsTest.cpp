/*
 * Checks the friends window and the player picker against fixed lists: order, online filter,
 * search, accepting or declining followers, and picking. The answers are registered before a popup
 * opens, and a test reads rows only after the first fetch has come in. Changes to followers show
 * in the window at once and go out as requests. The server repeats the same lists at every fetch,
 * so a fetch brings removed followers back.
 */
#include "CommunityFixture.h"

#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Toggle.h"
#include "social/Popup_Friends.h"
#include "social/Popup_PlayerMenu.h"
#include "social/Popup_SelectPlayer.h"

namespace community_test {
namespace {

using Friends = Popup_Friends;

class FriendsWindowTest : public CommunityTest {
protected:
    FriendsWindowTest() {
        // Five friends, two of them online; two followers, the second one
        // followed already; recommended players among whom a friend and a
        // followed player.
        AnswerFriends([] {
            GetFriends::Result lists;
            // Each pair is an id and whether that player is online.
            lists.friends = People({{1, false}, {2, true}, {3, false}, {4, true}, {5, false}});
            lists.followers = People({{30, false}, {31, false}});
            lists.followings = People({{31, false}, {40, false}});
            lists.recommends = People({{2, false}, {40, false}, {41, true}});
            return lists;
        });
        On(Packet::Type::SearchPlayer, [](const Packet& request) {
            SearchPlayer::Result found;
            found.players = People({{60, true}});
            return Reply(request, Packet::Type::SearchPlayerResult, found);
        });
    }

    // Returns after the first fetch, so the rows can be read right away. That fetch is the one
    // GetFriends request later counts start from.
    Popup_Friends& OpenFetched() {
        Popup_Friends& window = Open<Popup_Friends>();
        EXPECT_TRUE(FramesUntil([&] { return window.contents->ActiveSelf(); })) << "shown once the lists came";
        return window;
    }

    static std::vector<std::int64_t> RowIDs(const Popup_Friends& window) {
        std::vector<std::int64_t> ids;
        for (const TPlayer* player : window.rows()) ids.push_back(player->id);
        return ids;
    }

    // The live cell of the row, or null.
    static engine::SceneObject* Cell(Popup_Friends& window, int row) {
        // The cells are asked for at each call, so no pointer from before a redraw is kept.
        const std::vector<engine::SceneObject*> cells = window.table->cells();
        return row < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(row)] : nullptr;
    }
    static bool Shown(engine::SceneObject& cell, const char* name) {
        // A missing child counts as hidden too, so one check serves templates that lack the button
        // and those that switch it off.
        engine::SceneObject* child = Utility::Get(cell, name);
        return child != nullptr && child->ActiveSelf();
    }
};

TEST_F(FriendsWindowTest, TheOnlineFilterNarrowsTheListWhileTheHeaderCountsEveryFriend) {
    Popup_Friends& window = OpenFetched();
    // Online players 2 and 4 come first, then 1, 3 and 5; within each group the ids rise.
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{2, 4, 1, 3, 5})) << "in the store's order, online first";
    EXPECT_EQ(window.txtHeader->text, "Friends (2/5)");

    window.toggleOnline->SetIsOn(true);
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{2, 4}));
    EXPECT_EQ(window.txtHeader->text, "Friends (2/5)");

    // Of the recommended 2, 40 and 41, the first is a friend and the second is followed. The
    // online filter is still on, and 41 is online, so it would pass that as well.
    window.tab->SetSelected(Friends::kTabRecommends);
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{41})) << "friends and followed players are not recommended";
}

TEST_F(FriendsWindowTest, ASearchShowsItsResultsInTheFriendsSectionUntilAnEmptySearch) {
    Popup_Friends& window = OpenFetched();
    // The search starts from the followers' tab, so the empty search has to return to the tab
    // shown before and not to the first one.
    window.tab->SetSelected(Friends::TAB_FOLLOWERS);
    window.inputKeyword->SetText("P6");
    window.OnSearch();
    ASSERT_TRUE(FramesUntil([&] { return window.shownTab() == Friends::TAB_SEARCH_RESULTS; }));
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{60}));
    EXPECT_EQ(window.txtHeader->text, "Search results 1");
    ASSERT_NE(Cell(window, 0), nullptr);
    EXPECT_FALSE(Shown(*Cell(window, 0), "AddFriend")) << "results are drawn as friends, without accept or decline";
    const auto asked = Sent<SearchPlayer>(Packet::Type::SearchPlayer);
    ASSERT_EQ(asked.size(), 1u);
    // The server's answer is player 60 whatever the keyword, so the keyword is checked on the
    // request itself.
    EXPECT_EQ(asked[0].keyword, "P6");

    window.inputKeyword->SetText("");
    window.OnSearch();
    EXPECT_EQ(window.shownTab(), Friends::TAB_FOLLOWERS);
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{30, 31}));
    // By now a second search would have reached the server.
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(Count(Packet::Type::SearchPlayer), 1u) << "an empty keyword asks nothing";
}

TEST_F(FriendsWindowTest, FollowersAreAcceptedOrDeclinedInPlaceAndOnlyAnAcceptFetchesAgain) {
    Popup_Friends& window = OpenFetched();
    ASSERT_TRUE(Heard(Packet::Type::GetFriends));
    window.tab->SetSelected(Friends::TAB_FOLLOWERS);
    ASSERT_NE(Cell(window, 1), nullptr);
    EXPECT_TRUE(Shown(*Cell(window, 0), "AddFriend"));
    EXPECT_TRUE(Shown(*Cell(window, 0), "RemoveFriend"));
    EXPECT_FALSE(Shown(*Cell(window, 1), "AddFriend")) << "one already followed can only be declined";
    EXPECT_TRUE(Shown(*Cell(window, 1), "RemoveFriend"));

    // The row goes at once, without waiting for a reply.
    window.DeclineFollower(31);
    EXPECT_EQ(RowIDs(window), (std::vector<std::int64_t>{30}));
    EXPECT_FALSE(FriendManager::Get().IsFollower(31)) << "the store's followers lose the row too";
    // Leaving the tab and coming back would trigger a fetch if one were due; after a decline none
    // may be.
    window.tab->SetSelected(Friends::TAB_FRIENDS);
    window.tab->SetSelected(Friends::TAB_FOLLOWERS);
    ASSERT_TRUE(Flushed());
    EXPECT_EQ(Count(Packet::Type::GetFriends), 1u) << "declining alone fetches nothing";

    window.AcceptFollower(30);
    // 30 was the last follower left, so accepting it empties the list.
    EXPECT_TRUE(window.rows().empty());
    window.tab->SetSelected(Friends::TAB_FRIENDS);
    // The first request came from opening the window, so the fetch after the accept is the second.
    ASSERT_TRUE(Heard(Packet::Type::GetFriends, 2)) << "an accept fetches the lists at the next tab change";
    const auto added = Sent<AddFriend>(Packet::Type::AddFriend);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].playerID, 30);
    const auto removed = Sent<RemoveFriend>(Packet::Type::RemoveFriend);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].playerID, 31);

    // The fetched lists bring both back; their buttons stay hidden for good.
    window.tab->SetSelected(Friends::TAB_FOLLOWERS);
    // The server still lists 30 and 31 as followers, so two rows return. Row 0 is expected to keep
    // both buttons hidden, although the lists alone would allow them.
    ASSERT_TRUE(FramesUntil([&] { return window.rows().size() == 2; }));
    EXPECT_FALSE(Shown(*Cell(window, 0), "AddFriend"));
    EXPECT_FALSE(Shown(*Cell(window, 0), "RemoveFriend"));
}

TEST_F(FriendsWindowTest, APickedFriendGoesToTheCallbackAndAPickWithoutOneOnlyCloses) {
    for (const bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback);
        Popup_SelectPlayer& picker = Open<Popup_SelectPlayer>();
        // The picker may be destroyed after it closes, so its state is read through a handle.
        const engine::Handle<Popup_SelectPlayer> held(&picker);
        std::vector<std::int64_t> chosen;
        if (withCallback) picker.SetCallback([&chosen](std::int64_t id) { chosen.push_back(id); });
        ASSERT_TRUE(FramesUntil([&] { return picker.friends().size() == 5; }));
        // The second cell stands for friend 2 here, while the friends window has 4 in second
        // place; do not carry one order over to the other.
        engine::SceneObject* row = picker.table->cells().at(1);
        Utility::Get<AnimatedButton>(*row, "Select")->onClick().Invoke();
        // Checked before another frame runs: the pick itself hides the picker, with or without a
        // callback.
        EXPECT_TRUE(held->IsHidden());
        EXPECT_EQ(chosen, withCallback ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{});
        // Lets the hidden picker settle before the next pass opens one.
        Frame();
    }
}

}  // namespace
}  // namespace community_test
