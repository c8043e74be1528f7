/*
 * Checks what the home tab shows for a given player by building login results in memory and
 * running the real lobby scene on them. Most tests fill a Record, pass it to SignIn(), get the tab
 * from Open(), and then read labels, sprites and visibility through Shown() and Child(). Table
 * tests tend to keep one tab across their cases and call Refresh() after each new sign-in, so a
 * part also has to change back when the next player needs it. Item definitions, preferences, the
 * chat and the player live in process-wide singletons, so a test sets the values it depends on.
 * Definitions go in before the sign-in that uses them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/core/UtilityTime.h"
#include "data/GameData.h"
#include "data/ItemIDs.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/Slider.h"
#include "net/WorldClient.h"
#include "screens/ScreenTypes.h"
#include "screens/Tab_Home.h"
#include "screens/Tutorial_Lobby.h"
#include "social/Popup_Community.h"
#include "state/ChatManager.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "ui/RichText.h"
#include "ui/TextTimeLeft.h"

namespace {

// Definitions are never removed from the shared store: every test stores
// its own under ids the built-in data set does not use.
constexpr int kHeroA = 900101;
constexpr int kHeroB = 900102;
constexpr int kHeroC = 900103;
// The built-in data set's current pass, replaced by the tests that need another.
constexpr int kSeasonPass = 10001;

// Parses one item element and stores it under its own ID. Storing the same ID again replaces what
// a lookup returns, which the table tests use to vary one definition, so take the reference from
// the latest call instead of keeping an older one.
const ResourceItem& StoreItem(const std::string& xml) {
    XmlStreamReader reader(xml);
    // Moves past anything ahead of the first element, as the node is built from the reader's
    // current position. The loop also ends when the input runs out.
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    auto item = std::make_unique<ResourceItem>(SmartXmlNode(reader));
    // Read before the move below, which leaves the pointer empty.
    const int id = item->id;
    ResourceManager::Get().items.Store(id, std::move(item));
    return *ResourceManager::Get().GetItemByID(id);
}

void StoreHero(int id) {
    StoreItem("<Item ID=\"" + std::to_string(id) + "\"><Type>AVATAR</Type></Item>");
}

// An id of 0 means the instance id repeats the data id: Item(900101) gets id 900101, while
// Item(1000, 5000) gets dataID 1000 and id 5000.
TItem Item(int dataID, std::int64_t id = 0) {
    TItem item;
    item.dataID = dataID;
    item.id = id != 0 ? id : dataID;
    item.count = 1;
    item.level = 1;
    return item;
}

// What decides the home tab: rank points, the first co-op reward, the bag
// and the equipped hero.
struct Record {
    // The defaults describe a player past the tutorial with the first co-op finished, so
    // SignIn({}) gives the full home tab with an empty bag.
    int rankEXP = 500;
    // Without a value the login carries no such achievement at all, which is a different case from
    // state 0. In these tests 100 stands for a reward still to be collected and 101 for one
    // already collected.
    std::optional<int> firstCoopState = 101;
    int rankLevel = 1;
    std::vector<TItem> bag;
    // Data id of the equipped hero. It is independent of the bag, so a test that needs the hero to
    // be owned must add it there too.
    std::optional<int> avatar;
};

Record Player(int rankEXP, std::optional<int> firstCoopState) {
    Record record;
    record.rankEXP = rankEXP;
    record.firstCoopState = firstCoopState;
    return record;
}

// Fixture that gives every test a lobby scene with freshly loaded data. GoogleTest constructs a
// new one per test, so the constructor and destructor run around each of them.
class TabHomeTest : public scene_test::SceneTest {
protected:
    TabHomeTest() {
        // Installed before anything signs in, so that events logged by the tab end up in the list
        // that Analytics() returns.
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        RegisterScreenTypes();
        ResourceManager::Get().Reload();
        GameData::Get().EnsureLoaded();
        Enter("Scene_Lobby");
    }
    ~TabHomeTest() override {
        // The player and the connection belong to singletons that outlive the fixture, so they are
        // dropped here instead of leaking into the next test.
        GameManager::Get().DestroyMyPlayer();
        WorldClient::Get().CloseSilently();
    }

    // Turns a Record into a login result and hands it to the game the way a login would. With a
    // tab already open, the tests follow it with Refresh() before checking anything.
    void SignIn(const Record& record) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->rankEXP = record.rankEXP;
        lr.player->public_->rankLevel = record.rankLevel;
        lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
        // Copied because the record is const and still belongs to the caller, while the login
        // result takes ownership of its items.
        for (const TItem& item : record.bag) lr.player->privateBag->items.push_back(CopyRecord(item));
        if (record.avatar) {
            lr.player->public_->avatar = std::make_unique<TItem>(Item(*record.avatar));
            // Three cards with data ids 1000 to 1002 and instance ids 5000 to 5002. The deck test
            // relies on this: its first cell holds 1000 and its fifth stays empty.
            for (int i = 0; i < 3; ++i) lr.player->public_->avatar->cards.push_back(Item(1000 + i, 5000 + i));
        }
        if (record.firstCoopState) {
            TAchievement achievement;
            achievement.id = Tutorial_Lobby::kFirstCoopAchievementID;
            achievement.state = *record.firstCoopState;
            lr.achievements.push_back(std::move(achievement));
        }
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    // The tab on a page object of the lobby scene, after its first frame.
    Tab_Home& Open() {
        // Each call creates another page, so loops either keep the first tab and refresh it, or
        // destroy its owner and run a frame before calling this again. The reference is valid as
        // long as that page exists.
        const auto layout = engine::Template::Load("UI/Tab_Home");
        EXPECT_TRUE(layout);
        engine::SceneObject& page = layout->Instantiate(&Current()->Owner());
        Frame();
        Frame();
        Tab_Home* tab = page.GetComponent<Tab_Home>();
        EXPECT_NE(tab, nullptr);
        return *tab;
    }

    template <class T>
    static bool Shown(const engine::Handle<T>& handle) {
        // An empty handle counts as hidden, so a false result does not tell a missing part from an
        // inactive one. A true result proves that the part exists.
        const T* part = handle.Get();
        if (part == nullptr) return false;
        // A scene object is asked directly and a component through its owner. With if constexpr
        // just the branch that fits T is compiled.
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            return part->ActiveSelf();
        } else {
            return part->Owner().ActiveSelf();
        }
    }

    static engine::SceneObject& Child(const engine::Handle<AnimatedButton>& button, const char* name) {
        engine::SceneObject* child = button.Get()->Owner().Search(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
};

// The points decide between tutorial and lobby, with the step at 100: 99 still hides the panels
// and 100 shows them. The normal play button also needs the first co-op at state 101, so 300
// points without that record still gives the tutorial button.
TEST_F(TabHomeTest, PlayButtonsAndPanelsFollowTheTutorialAndTheFirstCoop) {
    struct Case {
        const char* name;
        Record record;
        bool play, tutorialPlay, skip, panels;
    };
#ifdef NDEBUG
    // The skip button is expected in debug builds alone, and there for 0 and 20 points but not for
    // 99, so the expected value has to follow the build type.
    constexpr bool debug = false;
#else
    constexpr bool debug = true;
#endif
    const Case cases[] = {
        {"tutorial level 1", Player(0, 0), false, true, debug, false},
        {"tutorial level 4 has no skip", Player(99, 0), false, true, false, false},
        {"tutorial between levels", Player(20, std::nullopt), false, true, debug, false},
        {"first co-op due", Player(100, 100), false, true, false, true},
        {"first co-op without its record", Player(300, std::nullopt), false, true, false, true},
        {"done", Player(100, 101), true, false, false, true},
    };
    Tab_Home* tab = nullptr;
    // The first case creates the tab and the later ones refresh it, which also covers parts that
    // were hidden before and must come back.
    for (const Case& c : cases) {
        SignIn(c.record);
        if (tab == nullptr) {
            tab = &Open();
        } else {
            tab->Refresh();
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(tab->btPlay), c.play);
        EXPECT_EQ(Shown(tab->btRoomList), c.play);
        EXPECT_EQ(Shown(tab->btTutorialPlay), c.tutorialPlay);
        EXPECT_EQ(Shown(tab->btTutorialSkip), c.skip);
        EXPECT_EQ(Shown(tab->panelChat), c.panels);
        EXPECT_EQ(Shown(tab->btFriends), c.panels);
        EXPECT_EQ(Shown(tab->btQuests), c.panels);
        EXPECT_EQ(Shown(tab->btMailbox), c.panels);
        EXPECT_EQ(Shown(tab->objGuideQuests), c.panels);
        // The pass entry needs a current pass in the data as well.
        EXPECT_EQ(Shown(tab->btSeasonPass), c.panels && ResourceManager::Get().resSeasonPass() != nullptr);
    }
}

TEST_F(TabHomeTest, WithoutPassTierOrHeroDefinitionsThosePartsAreHidden) {
    // The data set's pass withdrawn: no pass is current.
    StoreItem("<Item ID=\"" + std::to_string(kSeasonPass) + "\"><Type>SEASON_PASS</Type><Visible>False</Visible></Item>");
    // Stops here if the replacement did not take effect, since the hidden entry below would then
    // prove nothing.
    ASSERT_EQ(ResourceManager::Get().resSeasonPass(), nullptr);
    Record record;
    // No definition is stored under this id, so the hero's picture and speech group have nothing
    // to show, although the player does have an equipped item.
    record.avatar = 900998;
    SignIn(record);
    Tab_Home& tab = Open();
    EXPECT_FALSE(Shown(tab.btSeasonPass));
    EXPECT_FALSE(Shown(tab.imgAvatar));
    EXPECT_FALSE(Shown(tab.groupSay));
    // The deck still shows the equipped hero's cards.
    ASSERT_FALSE(tab.deckCells.empty());
    ASSERT_NE(tab.deckCells[0].Get()->titem(), nullptr);
    EXPECT_EQ(tab.deckCells[0].Get()->titem()->dataID, 1000);
    EXPECT_EQ(tab.deckCells[4].Get()->titem(), nullptr);
    // Whether rank level 1 has a tier depends on the loaded data, so the test requires the icon
    // and the bar to agree with the data instead of fixing one answer.
    const bool tierInData = ResourceItem::GetTierByRankLevel(1) != nullptr;
    EXPECT_EQ(Shown(tab.imgRankTier), tierInData);
    EXPECT_EQ(Shown(tab.sliderRankEXP), tierInData);
    // Clicking the arrows with no hero owned changes nothing.
    tab.OnCursor(1);
    EXPECT_EQ(MyPlayer::Get()->tplayer().public_->avatar->dataID, 900998);
}

TEST_F(TabHomeTest, RankBarMeasuresBetweenTheTiersThresholds) {
    // Param1 picks the lower bound at index Param1 - 1 and Param2 the upper one at index Param2,
    // held to the last entry. For {2, 3} and 150 points that is low 100 and high 300, so the bar
    // is (150 - 100) / 200 = 0.25. The label shows the points against the upper bound.
    const std::vector<int> exps = {0, 100, 200, 300};
    struct Case {
        int param1, param2, rankEXP;
        std::string label;
        float value;
    };
    const Case cases[] = {
        {1, 2, 150, "150/200", 150.0f / 200},     // low = exps[0], high = exps[2]
        {2, 3, 150, "150/300", 50.0f / 200},      // low = exps[1]
        {3, 9, 250, "250/300", 50.0f / 100},      // past the end: the last entry
        {0, 0, 40, "40/???", 40.0f / 0.1f},       // a threshold of 0 is unknown
        {9, 1, 40, "40/100", 40.0f / 100},        // low outside the array: 0
    };
    for (const Case& c : cases) {
        const ResourceItem& tier = StoreItem("<Item ID=\"900301\"><Type>TIER</Type><Param1>" + std::to_string(c.param1) +
                                             "</Param1><Param2>" + std::to_string(c.param2) + "</Param2></Item>");
        const Tab_Home::RankBar bar = Tab_Home::RankBarFor(c.rankEXP, tier, exps);
        EXPECT_EQ(bar.label, c.label) << c.param1 << "/" << c.param2;
        EXPECT_FLOAT_EQ(bar.value, c.value) << c.param1 << "/" << c.param2;
    }
    const ResourceItem& tier = *ResourceItem::Get(900301);
    // An empty threshold list gives an unknown upper bound as well, whatever the tier's parameters
    // are.
    EXPECT_EQ(Tab_Home::RankBarFor(7, tier, {}).label, "7/???");
}

// Newest means the highest message id, not the latest insertion: 7 is added after 9 yet is still
// ordered by its number. Of 3, 5, 7 and 9, the promotion 9 is passed over, 5 and 7 are shown with
// the older one first, and 3 drops out.
TEST_F(TabHomeTest, ChatPreviewShowsTheTwoNewestLinesThatAreNotPromotions) {
    TChat data;
    data.id = 1;
    ChatManager::Chat chat(std::move(data));
    // Builds a line and then overrides its type, as the type is not among the arguments of Line().
    const auto add = [&chat](std::int64_t id, std::int32_t type, const char* sender, const char* text) {
        ChatManager::ChatMessage m = ChatManager::ChatMessage::Line(id, id, sender, text, 0);
        m.type = type;
        chat.messages[id] = m;
    };
    EXPECT_EQ(Tab_Home::ChatPreview(chat), "");
    add(3, ChatMessageType::NORMAL, "Ann", "hi");
    EXPECT_EQ(Tab_Home::ChatPreview(chat), "Ann: hi");
    add(5, ChatMessageType::NORMAL, "Bo", "yo");
    add(9, ChatMessageType::PARTY_PROMOTION, "Cy", "join my room");
    add(7, ChatMessageType::NOTICE, "GM", " welcome ");
    // The notice was sent as " welcome ": its leading space stays behind the separator, hence two
    // spaces, and the trailing one is trimmed.
    EXPECT_EQ(Tab_Home::ChatPreview(chat), "Bo: yo\nGM:  welcome");
}

TEST_F(TabHomeTest, TheChannelChatReachesTheLabelAndWithoutOneItKeepsItsText) {
    SignIn({});
    Tab_Home& tab = Open();
    // A marker text: if the refresh without a channel chat wrote anything, even an empty string,
    // the check below would notice.
    tab.txtLastChatMessage.Get()->text = "earlier";
    ChatManager::Get().edgeServerChat = nullptr;
    tab.Refresh();
    EXPECT_EQ(tab.txtLastChatMessage.Get()->text, "earlier");
    TChat data;
    data.id = 77;
    auto chat = std::make_shared<ChatManager::Chat>(std::move(data));
    chat->messages[4] = ChatManager::ChatMessage::Line(4, 1, "Ann", "hello", 0);
    ChatManager::Get().edgeServerChat = chat;
    // No Refresh() follows, so the new text can reach the label only through the tab's reaction to
    // this event.
    GameManager::Get().DispatchEvent(GameEventType::CHAT_MESSAGES_UPDATED);
    EXPECT_EQ(tab.txtLastChatMessage.Get()->text, "Ann: hello");
    // The chat manager is shared and the fixture does not reset this pointer, so the test clears
    // it itself.
    ChatManager::Get().edgeServerChat = nullptr;
}

// UTF-8 form of U+200B, three bytes long. It is removed from the shown text before comparing, so
// the expected string holds just what the players typed.
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// Other players write the chat: their markup shows as typed, in the label's
// own colour, and cannot recolour or cut the rest of the preview.
TEST_F(TabHomeTest, AChatLineWithMarkupShowsAsTypedWithoutRecolouring) {
    SignIn({});
    Tab_Home& tab = Open();
    TChat data;
    data.id = 78;
    auto chat = std::make_shared<ChatManager::Chat>(std::move(data));
    // Markup is placed in the sender's name as well as in the text, since both come from another
    // player and both end up in the preview.
    chat->messages[4] = ChatManager::ChatMessage::Line(4, 1, "<color=#00FF00FF>Mod</color>", "<b>free</b> gems", 0);
    // The extra closing tag at the end has no opening partner, so it would end a colour set around
    // the message if tags were obeyed.
    chat->messages[5] = ChatManager::ChatMessage::Line(5, 2, "Bo", "<color=#FF0000FF>red</color> rest</color>", 0);
    ChatManager::Get().edgeServerChat = chat;
    GameManager::Get().DispatchEvent(GameEventType::CHAT_MESSAGES_UPDATED);
    const engine::Label& label = *tab.txtLastChatMessage.Get();
    const std::vector<engine::Label::Run> runs = label.Runs();
    // One run covering both lines, in the label's own colour, shows that no colour tag took
    // effect. It must be an ASSERT because the next check reads runs[0].
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, label.color);
    std::string shown = label.ShownText();
    // Searches from the start after every removal and ends when none is left; each pass erases the
    // full three bytes.
    for (std::size_t at; (at = shown.find(kZeroWidthSpace)) != std::string::npos;) shown.erase(at, kZeroWidthSpace.size());
    EXPECT_EQ(shown, "<color=#00FF00FF>Mod</color>: <b>free</b> gems\nBo: <color=#FF0000FF>red</color> rest</color>");
    ChatManager::Get().edgeServerChat = nullptr;
}

// The friends badge follows param1 of its bag item. The reward badge needs three things at once: a
// count above 0, an end time still ahead, and a preference that is not 0. A missing preference
// counts as on, as the second case shows.
TEST_F(TabHomeTest, BadgesFollowTheBagAndThePreference) {
    struct Case {
        const char* name;
        std::optional<int> friendsParam1;
        // Seconds from now, so 3600 is still running and -10 ended ten seconds ago. Without a
        // value the bag has no reward item.
        std::optional<double> rewardSecondsLeft;
        int rewardCount;
        std::optional<int> badgePreference;
        bool friends, rankInfo;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, 0, std::nullopt, false, false},
        {"friends on, reward running", 1, 3600, 1, std::nullopt, true, true},
        {"friends off", 0, 3600, 1, 1, false, true},
        {"reward seen", std::nullopt, 3600, 1, 0, false, false},
        {"reward over", std::nullopt, -10, 1, 1, false, false},
        {"reward spent", std::nullopt, 3600, 0, 1, false, false},
    };
    Tab_Home* tab = nullptr;
    for (const Case& c : cases) {
        Record record;
        if (c.friendsParam1) {
            TItem friends = Item(ItemIDs::BADGE_FRIENDS);
            friends.param1 = *c.friendsParam1;
            record.bag.push_back(std::move(friends));
        }
        if (c.rewardSecondsLeft) {
            TItem reward = Item(ItemIDs::NEW_USER_REWARD);
            reward.count = c.rewardCount;
            // Based on the game's own clock, so the reward is running or over relative to the time
            // at which the case is executed.
            reward.untilAt = static_cast<std::uint32_t>(Utility::GetTime() + *c.rewardSecondsLeft);
            record.bag.push_back(std::move(reward));
        }
        if (c.badgePreference) {
            engine::Preferences::Get().SetInt("NewUser_Reward_Badge", *c.badgePreference);
        } else {
            // Preferences keep their values between cases, so an unset one has to be deleted
            // explicitly or the previous case would decide the result.
            engine::Preferences::Get().DeleteKey("NewUser_Reward_Badge");
        }
        SignIn(record);
        if (tab == nullptr) {
            tab = &Open();
        } else {
            tab->Refresh();
        }
        EXPECT_EQ(Shown(tab->imgFriendsNew), c.friends) << c.name;
        EXPECT_EQ(Shown(tab->imgRankInfoNew), c.rankInfo) << c.name;
    }
}

// The OnFire preference remembers the running event by its param3, here 42. That is how a repeated
// refresh can tell an event already logged from a new one, and the key is gone once the event has
// ended.
TEST_F(TabHomeTest, OnFireIsLoggedOnceWhenItStartsAndOnceWhenItEnds) {
    TItem fire = Item(ItemIDs::EVENT_ON_FIRE);
    fire.param2 = 1;
    fire.param3 = 42;
    Record on;
    on.bag.push_back(CopyRecord(fire));
    SignIn(on);
    Tab_Home& tab = Open();
    // Open() has already shown the event once; this further refresh must not log a second start.
    tab.Refresh();
    EXPECT_EQ(engine::Preferences::Get().GetInt("OnFire", -1), 42);
    EXPECT_TRUE(Child(tab.btPlay, "OnFireEffect").ActiveSelf());
    EXPECT_EQ(tab.btPlay.Get()->Owner().GetComponent<engine::Image>()->sprite.name, tab.onFireSprite.name);
    // The default player has an empty bag, so the event item is gone. The first refresh below logs
    // the end and the second must stay silent.
    SignIn({});
    tab.Refresh();
    tab.Refresh();
    EXPECT_FALSE(engine::Preferences::Get().HasKey("OnFire"));
    EXPECT_FALSE(Child(tab.btPlay, "OnFireEffect").ActiveSelf());
    EXPECT_EQ(tab.btPlay.Get()->Owner().GetComponent<engine::Image>()->sprite.name, tab.playSprite.name);
    std::vector<std::string> names;
    for (const auto& event : Analytics().events) {
        // Calling rfind with position 0 can match just at the start, so this is a prefix test. It
        // leaves out unrelated events that the scene may have logged.
        if (event.name.rfind("OnFire", 0) == 0) names.push_back(event.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"OnFire_On", "OnFire_Off"}));
}

// The experience is written with thousands separators and the target as it stands in the data,
// giving "1,234/1500". A target of 0 drops the slash and the target from the text.
TEST_F(TabHomeTest, SeasonPassEntryShowsLevelExpAndTarget) {
    struct Case {
        const char* target;
        int exp;
        std::string text;
        float bar;
    };
    const Case cases[] = {
        {"1500", 1234, "1,234/1500", 1234.0f / 1500},
        {"0", 2500, "2,500", 2500.0f},
    };
    for (const Case& c : cases) {
        // Replaces the built-in pass under the same id, with an end date far enough ahead for it
        // to be the current one.
        StoreItem("<Item ID=\"" + std::to_string(kSeasonPass) + "\"><Type>SEASON_PASS</Type><Param1>" + c.target +
                  "</Param1><UntilAt>2099-01-01</UntilAt></Item>");
        ASSERT_NE(ResourceManager::Get().resSeasonPass(), nullptr);
        ASSERT_EQ(ResourceManager::Get().resSeasonPass()->id, kSeasonPass);
        TItem pass = Item(kSeasonPass);
        pass.level = 3;
        pass.exp = c.exp;
        pass.param1 = 1;
        Record record;
        record.bag.push_back(std::move(pass));
        SignIn(record);
        Tab_Home& tab = Open();
        ASSERT_TRUE(Shown(tab.btSeasonPass));
        EXPECT_EQ(Child(tab.btSeasonPass, "Level").GetComponent<engine::Label>()->text, "3");
        EXPECT_EQ(Child(tab.btSeasonPass, "EXP").GetComponent<engine::Label>()->text, c.text);
        // The slider stops at 1, so the raw ratio is limited before comparing: 1234 / 1500 is
        // about 0.82 and stays, while 2500 for the zero target becomes 1.
        EXPECT_FLOAT_EQ(Child(tab.btSeasonPass, "Panel_EXP").GetComponent<engine::Slider>()->Value(),
                        std::min(1.0f, c.bar));
        // The target time is 2099-01-01 00:00 UTC in Unix seconds, matching the UntilAt text
        // stored above.
        EXPECT_EQ(Child(tab.btSeasonPass, "Lefetime").GetComponent<TextTimeLeft>()->TargetTimeAt(), 4070908800.0);
        EXPECT_EQ(tab.btSeasonPass.Get()->Owner().GetComponent<engine::Image>()->sprite.name, tab.imgSeasonPassOn.name);
        // The next case opens its own page, so this one is destroyed and a frame is run first.
        tab.Owner().Destroy();
        Frame();
    }
}

// A reward is due while its claim counter is below the pass level. At level 2 a free counter of 2
// leaves nothing, and a paid counter of 1 leaves one reward. The paid counter matters only if
// param1 is set: in the second case it is 0 and still gives no badge.
TEST_F(TabHomeTest, TheSeasonPassBadgeShowsWhileAPassRewardCanBeClaimed) {
    struct Case {
        const char* name;
        bool holdsPass;
        int level, paid, nextFree, nextPaid;
        bool badge;
    };
    const Case cases[] = {
        {"no pass item: the first free reward", false, 0, 0, 0, 0, true},
        {"every reached reward claimed", true, 2, 0, 2, 0, false},
        {"a paid reward due", true, 2, 1, 2, 1, true},
    };
    Tab_Home* tab = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        if (c.holdsPass) {
            TItem pass = Item(kSeasonPass);
            pass.level = c.level;
            pass.param1 = c.paid;
            pass.param2 = c.nextFree;
            pass.param3 = c.nextPaid;
            record.bag.push_back(std::move(pass));
        }
        SignIn(record);
        if (tab == nullptr) {
            tab = &Open();
        } else {
            tab->Refresh();
        }
        EXPECT_EQ(Shown(tab->imgSeasonPassNew), c.badge);
    }
}

// The owned heroes form a ring in which -1 from the first leads to the last. With two heroes every
// step switches between A and B. The change is read straight from the player, without a refresh or
// a confirmation step.
TEST_F(TabHomeTest, HeroArrowsWrapAroundTheOwnedHeroesAndEquipAtOnce) {
    StoreHero(kHeroA);
    StoreHero(kHeroB);
    StoreHero(kHeroC);  // not owned: skipped
    Record record;
    // The bag holds this hero under instance id 11, while the equipped item made by SignIn() has
    // 900101, so the two agree in their data id only.
    record.bag.push_back(Item(kHeroA, 11));
    record.bag.push_back(Item(kHeroB, 12));
    record.avatar = kHeroA;
    SignIn(record);
    Tab_Home& tab = Open();
    EXPECT_TRUE(Shown(tab.btCursorLeft));
    EXPECT_TRUE(Shown(tab.btCursorRight));
    const auto equipped = [] { return MyPlayer::Get()->tplayer().public_->avatar->dataID; };
    tab.OnCursor(-1);
    EXPECT_EQ(equipped(), kHeroB);
    tab.OnCursor(1);
    EXPECT_EQ(equipped(), kHeroA);
    tab.OnCursor(1);
    EXPECT_EQ(equipped(), kHeroB);
    tab.OnCursor(1);
    EXPECT_EQ(equipped(), kHeroA);

    // With a single owned hero there is nothing to switch to, so both arrows must disappear on the
    // tab that showed them before.
    Record single;
    single.bag.push_back(Item(kHeroA, 11));
    single.avatar = kHeroA;
    SignIn(single);
    tab.Refresh();
    EXPECT_FALSE(Shown(tab.btCursorLeft));
    EXPECT_FALSE(Shown(tab.btCursorRight));
}

TEST_F(TabHomeTest, GuideChapterCountsItsQuestsAndBadgesAnUncollectedReward) {
    // The built-in chapter 1 (6001) has the quests 6002 and 6003.
    ASSERT_NE(ResourceAchievement::Get(6001), nullptr);
    // Built by hand because a Record can carry no achievement except the first co-op one.
    LoginResult lr;
    lr.player = std::make_unique<TPlayer>();
    lr.player->public_ = std::make_unique<TPlayerPublic>();
    lr.player->public_->rankEXP = 500;
    // Quest 6002 is finished but not collected, and 6003 is still open. That gives the count
    // (1/2), and the uncollected reward is what turns on the badge.
    for (const auto& [id, state, param1] : std::vector<std::tuple<int, int, int>>{
             {Tutorial_Lobby::kFirstCoopAchievementID, 101, 0}, {6002, 100, 3}, {6003, 0, 0}}) {
        TAchievement a;
        a.id = id;
        a.state = state;
        a.param1 = param1;
        lr.achievements.push_back(std::move(a));
    }
    GameManager::Get().HandleLoginResult(std::move(lr));
    Tab_Home& tab = Open();
    engine::SceneObject& panel = *tab.objGuideQuests.Get();
    ASSERT_TRUE(panel.ActiveSelf());
    const std::string name = panel.Search("Name")->GetComponent<engine::Label>()->text;
    EXPECT_NE(name.find("Lv.1 "), std::string::npos) << name;
    EXPECT_NE(name.find("(1/2)"), std::string::npos) << name;
    EXPECT_TRUE(Shown(tab.imgGuideNew));
    // No value means that the panel shows a guide chapter. A fallback to quests would give 0 for
    // daily or 1 for weekly, and even 0 would fail here because the optional would hold a value.
    EXPECT_FALSE(tab.guideQuestTab());
}

// Daily quests come before weekly ones: in the first case both kinds are open and the daily one is
// shown. State 100 still counts as open because its reward is waiting, so 5102 is picked in the
// second case. With everything at 101 the panel is hidden.
TEST_F(TabHomeTest, WithEveryGuideQuestRewardedThePanelFallsBackToDailyThenWeeklyQuests) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> quests;  // id and state
        bool shown;
        std::optional<int> tab;
        std::string title;
    };
    const Case cases[] = {
        {"an open daily quest", {{5002, 0}, {5101, 0}}, true, 0, "Merge 30 cards"},
        {"dailies done, the weekly reward itself skipped", {{5001, 101}, {2999, 0}, {5102, 100}}, true, 1, "Spend 5,000 coins"},
        {"nothing open", {{5001, 101}, {5101, 101}}, false, std::nullopt, ""},
    };
    Tab_Home* tab = nullptr;
    for (const Case& c : cases) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->rankEXP = 500;
        const auto add = [&lr](int id, int state) {
            TAchievement a;
            a.id = id;
            a.state = state;
            lr.achievements.push_back(std::move(a));
        };
        add(Tutorial_Lobby::kFirstCoopAchievementID, 101);
        // Marks every guide quest in the loaded data as rewarded, so the test does not depend on
        // how many chapters there are. A single one left open would keep the panel on the guide.
        for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
            if (definition.type == ResourceAchievement::Type::GUIDE) add(definition.id, 101);
        }
        for (const auto& [id, state] : c.quests) add(id, state);
        GameManager::Get().HandleLoginResult(std::move(lr));
        if (tab == nullptr) {
            tab = &Open();
        } else {
            // Put back to shown first, so that a hidden panel in the check below must come from
            // this refresh and not from an earlier case.
            tab->objGuideQuests.Get()->SetActive(true);
            tab->Refresh();
        }
        SCOPED_TRACE(c.name);
        engine::SceneObject& panel = *tab->objGuideQuests.Get();
        EXPECT_EQ(panel.ActiveSelf(), c.shown);
        EXPECT_EQ(tab->guideQuestTab(), c.tab);
        if (c.shown) {
            EXPECT_EQ(panel.Search("Name")->GetComponent<engine::Label>()->text, c.title);
        }
    }
}

// The first co-op is at 101 in both cases, so the points alone make the difference: 20 is inside
// the tutorial and 500 is past it.
TEST_F(TabHomeTest, ReturnOpensTheCommunityOutsideTheTutorialOnly) {
    for (const auto& [rankEXP, opens] : std::vector<std::pair<int, bool>>{{20, false}, {500, true}}) {
        SignIn(Player(rankEXP, 101));
        Tab_Home& tab = Open();
        engine::Input::Get().PressKey(engine::Key::Return);
        // The key press is handled during the frame, so the popup can be checked only after it.
        Frame();
        EXPECT_EQ(GameManager::Get().GetPopup<Popup_Community>() != nullptr, opens) << rankEXP;
        // A second Return while the chat window blocks the screen opens no second one.
        engine::Input::Get().PressKey(engine::Key::Return);
        Frame();
        const auto open = GameManager::Get().GetPopups<Popup_Community>();
        // The list pointer can be null when no such popup exists, which counts as zero.
        EXPECT_EQ(open ? open->size() : 0u, opens ? 1u : 0u) << rankEXP;
        // Popups are held by the game manager and not by the tab, so destroying the page is not
        // relied on to close them before the next case or test.
        GameManager::Get().HideAllPopups<Popup_Community>();
        tab.Owner().Destroy();
        Frame();
    }
}

}  // namespace
