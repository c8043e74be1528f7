/*
 * Checks how the player's rank points become tiers, score texts and a bar position, first through
 * the RankTiers functions with chosen tables, then through the popups that show them. A test
 * changes shared item definitions if it needs to, signs a player in with given points, opens a
 * popup and reads its scene objects by name. The definitions, the preferences, the home callback
 * and the toolkit host are global, so they have to be set before the popup that reads them opens.
 * Popups need frames to settle, which is why most tests open them through the fixture's helper.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityTime.h"
#include "data/ItemIDs.h"
#include "engine/Preferences.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "popups/Popup_RankRewardInfo.h"
#include "popups/Popup_RankSeasonEnd.h"
#include "popups/Popup_RankSeasonEndRewardInfo.h"
#include "popups/Popup_Tiers.h"
#include "popups/RankTiers.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/ToolkitHost.h"

namespace results_testing {
namespace {

// The item ids of the tiers run upwards with their rank, and the nine of them span 20000 to 20008.
// The ids between the named ones belong to Gold, Platinum, Master and Grandmaster.
constexpr int kUnranked = 20000, kBronze = 20001, kSilver = 20002, kDiamond = 20005, kLegend = 20008;
constexpr int kTierCount = 9;

// The tooltips the popups ask for, in place of the hub's.
class TooltipRecorder : public ToolkitHost {
public:
    // The recorder takes the global host's place for as long as it lives and puts the former one
    // back when destroyed. It keeps a plain pointer to the former host without owning it, so
    // recorders must end in the reverse order of their creation.
    TooltipRecorder() : previous_(ToolkitHost::Get()) { ToolkitHost::Set(this); }
    ~TooltipRecorder() { ToolkitHost::Set(previous_); }
    bool IsLobbyTutorialAvailable() override { return false; }
    bool HasLobbyTutorial() override { return false; }
    bool IsFirstCoopRewardTaken() override { return true; }
    engine::Sprite GradeSprite(int) override { return {}; }
    // Keeps the item id and count of each request in call order and ignores the position, so a
    // test can compare the whole list at once.
    void ShowItemTooltip(const TItem& item, engine::Vec2) override { shown.push_back({item.dataID, item.count}); }

    std::vector<std::pair<int, int>> shown;

private:
    ToolkitHost* previous_;
};

// Gives each test a clean badge preference, a recording host and no home callback left over from
// the test before.
class RankPopupsTest : public ResultsTest {
protected:
    // Preferences are shared by the whole process, so a badge value set by an earlier test would
    // otherwise still be there.
    RankPopupsTest() { engine::Preferences::Get().DeleteKey(Popup_RankRewardInfo::kNewUserRewardBadgeKey); }
    // The callback is static and one test gives it a lambda that refers to a local counter.
    // Clearing it here keeps a later close from calling into a stack frame that is gone.
    ~RankPopupsTest() override { Popup_RankRewardInfo::refreshHome = nullptr; }

    // Signed in with those rank points and, when given, the new-player reward.
    void SignInWith(int rankEXP, std::optional<TItem> newUserReward = std::nullopt) {
        // The bag holds the new-player reward or nothing. The points are written into the player's
        // public record after the sign-in, so they are what a popup opened next will read.
        std::vector<TItem> bag;
        if (newUserReward) bag.push_back(std::move(*newUserReward));
        SignIn(std::move(bag));
        MyPlayer::Get()->tplayer().public_->rankEXP = rankEXP;
    }

    // A count of 1 stands for a reward still to be earned and 0 for one already received. The end
    // time is cut to whole seconds, so tests keep their deadlines well away from the present.
    static TItem NewUserReward(int count, double untilAt) {
        TItem reward = Item(ItemIDs::NEW_USER_REWARD, count);
        reward.untilAt = static_cast<std::uint32_t>(untilAt);
        return reward;
    }

    // Shows the popup and runs two frames, since the overview needs the second one to reach the
    // player's place and become opaque. A null popup is only recorded as a failure here, because
    // ASSERT cannot be used in a function that returns a value; callers assert on the result
    // themselves.
    template <class T>
    T* Open() {
        T* popup = GameManager::Get().ShowPopup<T>();
        EXPECT_NE(popup, nullptr);
        Frame();
        Frame();
        return popup;
    }

    // Gives write access to the shared definition, so a change reaches whatever reads that item
    // afterwards. Make the change before opening the popup under test. The id must exist, as the
    // result is dereferenced unchecked.
    static ResourceItem& Definition(int id) { return const_cast<ResourceItem&>(*ResourceItem::Get(id)); }

    // A missing label gives a marker text rather than an empty one, so a test that expects ""
    // cannot pass just because the label is absent.
    static std::string Text(engine::SceneObject& object, const char* name) {
        auto* label = Utility::Get<engine::Label>(object, name);
        return label != nullptr ? label->text : "<no label>";
    }
    // Reads the object's own active flag. The child must exist, so a test for a missing child has
    // to compare Utility::Get with null instead.
    static bool Shown(engine::SceneObject& object, const char* name) { return Utility::Get(object, name)->ActiveSelf(); }

    // The tier rows of the overview, top first.
    static std::vector<engine::SceneObject*> TierRows(const Popup_RankRewardInfo& popup) {
        // Rows are siblings of the template cell and share its name. The template itself and
        // inactive siblings are left out, and the order of the children is kept, which is what
        // lets tests address a tier by its index.
        std::vector<engine::SceneObject*> rows;
        for (engine::SceneObject* child : popup.cellTier->Parent()->Children()) {
            if (child != popup.cellTier.Get() && child->Name() == popup.cellTier->Name() && child->ActiveSelf()) {
                rows.push_back(child);
            }
        }
        return rows;
    }

    // As a member it is built after the ResultsTest base and destroyed before it, so the recording
    // host is in place during the whole test body and gone when the base cleans up.
    TooltipRecorder tooltips_;
};

// --- The tier score range and the bar -------------------------------------------------

TEST_F(RankPopupsTest, TierRangesReadTheTableWithItsEndsAsDefaults) {
    // Each tier from Bronze up takes three entries, 24 for eight tiers. Bronze starts at entry 0,
    // Silver at entry 3 with 300 and Gold at entry 6 with 750. A tier's next score is the first
    // entry of the tier above.
    const std::span<const std::int32_t> table = RankTiers::RankEXPs();
    ASSERT_EQ(table.size(), 24u);
    struct Case {
        int tier;
        int minimum;
        int next;
        const char* text;
    };
    const Case cases[] = {
        {kUnranked, 0, 0, "Play a ranked matchto get a tier."},  // level 0: before the table; its text's break taken out
        {kBronze, 0, 300, "0 or more"},
        {kDiamond, 2100, 3000, "2,100 or more"},
        {kLegend, 5250, 6150, "The best players of the season."},  // its last level is past the table's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        const RankTiers::ScoreRange range = RankTiers::RangeOf(*ResourceItem::Get(c.tier), table);
        EXPECT_EQ(range.minimum, c.minimum);
        EXPECT_EQ(range.next, c.next);
        EXPECT_EQ(RankTiers::MinScoreText(*ResourceItem::Get(c.tier), table), c.text);
    }
    // With an empty table there is no entry to fall back on, so both ends of the range are 0.
    const RankTiers::ScoreRange none = RankTiers::RangeOf(*ResourceItem::Get(kDiamond), {});
    EXPECT_EQ(none.minimum, 0);
    EXPECT_EQ(none.next, 0);
}

TEST_F(RankPopupsTest, TheBarStandsAtThePlayersPlaceAndIsFiniteAtEveryBound) {
    const std::vector<const ResourceItem*> tiers = RankTiers::Tiers(true);
    ASSERT_EQ(tiers.size(), static_cast<std::size_t>(kTierCount));
    const std::span<const std::int32_t> builtIn = RankTiers::RankEXPs();
    // The built-in table is read-only, so the cases that need broken scores work on copies of it.
    const std::vector<std::int32_t> builtInCopy(builtIn.begin(), builtIn.end());
    // Silver alone, its next score equal to its first, then below it.
    const std::vector<const ResourceItem*> silver = {ResourceItem::Get(kSilver)};
    std::vector<std::int32_t> level = builtInCopy, falling = builtInCopy;
    // Silver runs from entry 3 to entry 6. Here both hold 300, a range of width zero that would
    // divide by zero if the share were taken; in the next table the end is 200, below the start.
    level[6] = level[3];
    falling[6] = level[3] - 100;
    const std::vector<std::int32_t> none;
    // As a float it keeps quotients such as 1 / n from being cut to whole numbers.
    constexpr float n = kTierCount;
    struct Case {
        const char* name;
        int rankEXP;
        const std::vector<const ResourceItem*>& tiers;
        const std::vector<std::int32_t>& table;
        float expected;
    };
    // The expected place is the number of tiers reached less one, plus the share of the current
    // tier, divided by the number of tiers. At 525 points unranked and Silver are reached, which
    // gives 1, and (525 - 300) / 450 adds 0.5, so the bar stands at 1.5 / 9. Below 100 points the
    // share is the points over 100. The result is not clamped: a lone tier not yet reached gives
    // (0 - 1) / 1 = -1.
    const Case cases[] = {
        {"no points: the unranked tier only", 0, tiers, builtInCopy, 0},
        {"50 points: halfway into the first tier", 50, tiers, builtInCopy, 0.5f / n},
        {"99 points", 99, tiers, builtInCopy, 0.99f / n},
        {"negative points stay below the first tier", -50, tiers, builtInCopy, -0.5f / n},
        {"100 points: Bronze starts at 0 and is never reached below 3500", 100, tiers, builtInCopy, 0},
        {"Silver's first point", 300, tiers, builtInCopy, 1 / n},
        {"within Silver", 525, tiers, builtInCopy, 1 / n + 0.5f / n},
        {"3499: the share within Master", 3499, tiers, builtInCopy, 5 / n + (499.0f / 1050.0f) / n},
        {"3500: every tier reached, no share", 3500, tiers, builtInCopy, (n - 1) / n},
        {"far above the last tier", 1000000, tiers, builtInCopy, (n - 1) / n},
        {"a next score equal to the first adds no share", 400, silver, level, 0},
        {"a next score below the first adds no share", 400, silver, falling, 0},
        {"below a lone tier", 250, silver, builtInCopy, -1},
        {"no table: only the unranked tier, no share", 150, tiers, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float v = RankTiers::Progress(c.rankEXP, c.tiers, c.table);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(v, c.expected, 1e-6);
    }
    EXPECT_EQ(RankTiers::Progress(500, {}, builtInCopy), 0.0f);  // no visible tier
}

// --- The rank reward overview -----------------------------------------------------------

TEST_F(RankPopupsTest, TheOverviewListsTheVisibleTiersHighestOnTopAndScrollsToThePlayer) {
    // Hiding Bronze leaves eight tiers, which changes both the number of rows and the divisor of
    // the bar. The popup is shown without the Open helper because its transparency is checked
    // between the two frames.
    Definition(kBronze).visible = false;
    SignInWith(1234);
    auto* popup = GameManager::Get().ShowPopup<Popup_RankRewardInfo>();
    ASSERT_NE(popup, nullptr);
    // Transparent until it stands at the player's place, a frame after its first.
    EXPECT_EQ(popup->contents->GetComponent<engine::CanvasGroup>()->Alpha(), 0.0f);
    Frame();
    EXPECT_EQ(popup->contents->GetComponent<engine::CanvasGroup>()->Alpha(), 0.0f);
    Frame();
    EXPECT_EQ(popup->contents->GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);

    const std::vector<engine::SceneObject*> rows = TierRows(*popup);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTierCount - 1));
    EXPECT_EQ(Text(*rows.front(), "Tier"), "Legend");
    EXPECT_EQ(Text(*rows.back(), "Tier"), "Unranked");
    EXPECT_EQ(Text(*rows[3], "Tier"), "Diamond");
    EXPECT_EQ(Text(*rows[3], "MinScore"), "2,100 or more");
    EXPECT_EQ(popup->txtMyRankEXP->text, "1234");  // no separators for the player's own points
    // Five slots, three of Diamond's rewards; the reward with a range shows it.
    EXPECT_TRUE(Shown(*rows[3], "RewardCell_2"));
    EXPECT_EQ(Text(*Utility::Get(*rows[3], "RewardCell_2"), "Count"), "1 ~ 3");
    EXPECT_FALSE(Shown(*rows[3], "RewardCell_3"));
    EXPECT_FALSE(Shown(*rows[3], "RewardCell_4"));

    // 1234 points: unranked, Silver and Gold reached of eight, 484 of Gold's 600.
    const float v = 2.0f / 8 + (484.0f / 600.0f) / 8;
    // Gold runs from 750 to 1350, so 1234 points are 484 into its 600. That makes 0.25 + 0.1008,
    // about 0.351, and the slider and the scroll position have to agree with it.
    EXPECT_NEAR(popup->Position(), v, 1e-6);
    EXPECT_NEAR(popup->slider->Value(), v, 1e-6);
    EXPECT_NEAR(popup->scrollRect->NormalizedPosition().y, v, 1e-3);
    EXPECT_EQ(popup->panelRankEXP->Transform().AnchoredPosition().y, 60);
}

TEST_F(RankPopupsTest, TheOverviewsMarkerSitsAboveAtTheBottomAndBelowAtTheTop) {
    const struct {
        int rankEXP;
        // The expected height of the marker: 120 at the bottom of the bar and 60 further up.
        // Negative points give a negative progress, yet the slider and the scroll position must
        // stay at 0.
        float y;
        float scroll;
    } cases[] = {{-500, 120, 0}, {0, 120, 0}, {3500, 60, 8.0f / 9}, {99999, 60, 8.0f / 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rankEXP);
        SignInWith(c.rankEXP);
        auto* popup = Open<Popup_RankRewardInfo>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->panelRankEXP->Transform().AnchoredPosition().y, c.y);
        EXPECT_NEAR(popup->scrollRect->NormalizedPosition().y, c.scroll, 1e-3);
        EXPECT_GE(popup->slider->Value(), 0.0f);
        // Each popup is closed and given a frame before the next player signs in, so the following
        // case opens its own.
        popup->Hide();
        Frame();
    }
    // Near the top of a lone tier the marker hangs below the handle.
    for (const ResourceItem* tier : RankTiers::Tiers(true)) Definition(tier->id).visible = tier->id == kSilver;
    // One point short of the 750 that end Silver: (749 - 300) / 450 is 449 / 450. With a single
    // tier nothing else is added, so the bar comes almost to 1, which the nine-tier list does not
    // reach, as it stops at 8 / 9.
    SignInWith(749);
    auto* lone = Open<Popup_RankRewardInfo>();
    ASSERT_NE(lone, nullptr);
    EXPECT_NEAR(lone->Position(), 449.0f / 450.0f, 1e-6);
    EXPECT_EQ(lone->panelRankEXP->Transform().AnchoredPosition().y, 0);
    lone->Hide();
    Frame();
    // With every tier hidden nothing is reached: the bar stays at 0.
    Definition(kSilver).visible = false;
    SignInWith(2000);
    auto* empty = Open<Popup_RankRewardInfo>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(TierRows(*empty).empty());
    EXPECT_EQ(empty->Position(), 0.0f);
    EXPECT_EQ(empty->panelRankEXP->Transform().AnchoredPosition().y, 120);
}

TEST_F(RankPopupsTest, TheNewPlayerRewardShowsWhileItRunsAndClearsTheLobbysBadge) {
    // The clock is read once and the deadlines are set from it, an hour ahead or ten seconds past,
    // so the time the cases take to run does not matter.
    const double now = Utility::GetTime();
    struct Case {
        const char* name;
        std::optional<TItem> reward;
        bool shown;
        bool open;
    };
    // Not const, because the loop moves each reward out of its case into the player's bag.
    Case cases[] = {
        {"not granted", std::nullopt, false, false},
        {"running", NewUserReward(1, now + 3600), true, true},
        {"received", NewUserReward(0, now + 3600), true, false},
        {"ended", NewUserReward(1, now - 10), false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The badge starts at 1 in every case, so a later 0 can only come from the popup. It must
        // stay at 1 when the panel is hidden, since the player has then not seen the reward.
        engine::Preferences::Get().SetInt(Popup_RankRewardInfo::kNewUserRewardBadgeKey, 1);
        SignInWith(150, std::move(c.reward));
        auto* popup = Open<Popup_RankRewardInfo>();
        ASSERT_NE(popup, nullptr);
        engine::SceneObject& panel = *popup->objNewUserReward;
        EXPECT_EQ(panel.ActiveSelf(), c.shown);
        EXPECT_EQ(engine::Preferences::Get().GetInt(Popup_RankRewardInfo::kNewUserRewardBadgeKey, 1), c.shown ? 0 : 1);
        if (c.shown) {
            // The player has 150 points and the text asks for 450 more, so the gift's goal is 600.
            EXPECT_EQ(Text(panel, "Text"), c.open ? "Welcome gift: 450 more rank points to go" : "Welcome gift received");
            EXPECT_EQ(Shown(panel, "Icn_rank"), c.open);
            EXPECT_EQ(Shown(panel, "Stamp"), !c.open);
            // The received gift's timer stands at its end.
            EXPECT_EQ(Text(panel, "TimerText") == "Ended", !c.open);
        }
        popup->Hide();
        Frame();
    }
}

TEST_F(RankPopupsTest, TheOverviewsButtonsOpenTheSeasonTableAndTheTooltipAndItsCloseRedrawsHome) {
    int homeRedraws = 0;
    Popup_RankRewardInfo::refreshHome = [&] { ++homeRedraws; };
    SignInWith(500);
    auto* popup = Open<Popup_RankRewardInfo>();
    ASSERT_NE(popup, nullptr);
    // Counted from the top, Legend, Grandmaster and Master come first, so Diamond is at index 3.
    engine::SceneObject& diamond = *TierRows(*popup)[3];
    Utility::Get<AnimatedButton>(diamond, "Info")->InvokeOnClickAction();
    EXPECT_NE(GameManager::Get().GetPopup<Popup_RankSeasonEndRewardInfo>(), nullptr);
    Utility::Get<engine::Button>(diamond, "RewardCell_2")->onClick.Invoke();
    EXPECT_EQ(tooltips_.shown, (std::vector<std::pair<int, int>>{{10000, 1}}));  // the reward's least count

    EXPECT_EQ(homeRedraws, 0);
    // Closing redraws home at once, with no frame in between; opening the popup and using its
    // buttons must not have done so.
    popup->OnCancel();
    EXPECT_EQ(homeRedraws, 1);
    // Without a lobby to redraw the close is only a close.
    Popup_RankRewardInfo::refreshHome = nullptr;
    auto* again = Open<Popup_RankRewardInfo>();
    ASSERT_NE(again, nullptr);
    again->OnCancel();
    EXPECT_TRUE(again->IsHidden());
}

TEST_F(RankPopupsTest, TheTierGalleryListsHiddenTiersTooAndUnknownArtShowsNothing) {
    // A hidden tier drops out of the reward overview but keeps its cell here.
    Definition(kLegend).visible = false;
    Definition(kDiamond).sprite = SpriteRef(std::string("Units/Tiers/no_such_tier"));
    auto* popup = Open<Popup_Tiers>();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> names;
    engine::SceneObject* diamond = nullptr;
    for (engine::SceneObject* cell : popup->cellTier->Parent()->Children()) {
        // The template cell is among these children too, so inactive ones are passed over.
        if (!cell->ActiveSelf()) continue;
        names.push_back(Text(*cell, "Name"));
        if (names.back() == "Diamond") diamond = cell;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Unranked", "Bronze", "Silver", "Gold", "Platinum", "Diamond", "Master",
                                               "Grandmaster", "Legend"}));
    ASSERT_NE(diamond, nullptr);
    // A picture that cannot be found costs the cell its image, not its place or its name.
    EXPECT_FALSE(diamond->GetComponent<engine::Image>()->Enabled());
}

// --- The season's end -------------------------------------------------------------------

TEST_F(RankPopupsTest, TheSeasonEndShowsTheFinalTiersThresholdAndTheGrantedRewardsWhileSlotsLast) {
    auto* popup = GameManager::Get().ShowPopup<Popup_RankSeasonEnd>();
    ASSERT_NE(popup, nullptr);
    // The five rewards below are one more than the slots, so filling has to stop at the last slot
    // instead of running past it.
    ASSERT_EQ(popup->rewards.size(), 4u);
    ShowSeasonEnd ended;
    ended.tierID = kDiamond;
    ended.rankEXP = 2345;
    for (int i = 0; i < 5; ++i) ended.items.push_back(Item(-1, 1000 * (i + 1)));
    popup->Initialize(ended);
    EXPECT_EQ(popup->txtTier->text, "Diamond");
    EXPECT_EQ(popup->txtRankEXP->text, "2,100 or more");  // the tier's threshold, not the season's points
    EXPECT_TRUE(popup->imgTier->Enabled());
    for (std::size_t i = 0; i < popup->rewards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(popup->rewards[i]->ActiveSelf());
        EXPECT_EQ(Text(*popup->rewards[i], "Count"), std::to_string(1000 * (i + 1)));
    }
    popup->Hide();

    // An unknown tier: no picture, no name; the slots past the rewards stay as they were.
    auto* unknown = GameManager::Get().ShowPopup<Popup_RankSeasonEnd>();
    ASSERT_NE(unknown, nullptr);
    ShowSeasonEnd odd;
    // No item has this id, so there is neither a name nor a threshold to show, while the reward is
    // still listed.
    odd.tierID = 29999;
    odd.items.push_back(Item(-2, 7));
    unknown->Initialize(odd);
    EXPECT_EQ(unknown->txtTier->text, "");
    EXPECT_EQ(unknown->txtRankEXP->text, "");
    EXPECT_FALSE(unknown->imgTier->Enabled());
    EXPECT_TRUE(unknown->rewards[0]->ActiveSelf());
    EXPECT_FALSE(unknown->rewards[1]->ActiveSelf());
}

TEST_F(RankPopupsTest, TheSeasonTableHasARowPerRewardGroupWithFourSlotsAndTheTiersOwnText) {
    // A description of the tier's own replaces the text made from the score table. The break in it
    // shows which popup keeps breaks and which removes them.
    Definition(kSilver).rankEXPDesc = "Top\nten";
    auto* popup = Open<Popup_RankSeasonEndRewardInfo>();
    ASSERT_NE(popup, nullptr);
    Frame();
    // Every tier but Unranked has a row. They run from the lowest up, the reverse of the overview,
    // so Diamond is at index 4 here.
    ASSERT_EQ(popup->table->Count(), 8);
    EXPECT_GT(popup->txtUntilAt->TargetTimeAt(), Utility::GetTime());
    const std::vector<engine::SceneObject*> rows = popup->table->cells();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(Text(*rows[0], "Name"), "Bronze");
    EXPECT_EQ(Text(*rows[0], "MinScore"), "0 or more");
    EXPECT_EQ(Text(*rows[4], "Name"), "Diamond");
    EXPECT_EQ(Text(*rows[4], "MinScore"), "2100 or more");  // plain decimal here
    EXPECT_EQ(Text(*rows[1], "MinScore"), "Top\nten");  // the tier's own text as written
    EXPECT_TRUE(Shown(*rows[0], "RewardCell_1"));
    EXPECT_FALSE(Shown(*rows[0], "RewardCell_2"));
    // The slots are numbered 0 to 3. Shown would dereference null for a fifth one, so the lookup
    // itself is compared.
    EXPECT_EQ(Utility::Get(*rows[0], "RewardCell_4"), nullptr);
    EXPECT_EQ(Text(*Utility::Get(*rows[0], "RewardCell_0"), "Count"), "25");
    Utility::Get<engine::Button>(*rows[0], "RewardCell_1")->onClick.Invoke();
    EXPECT_EQ(tooltips_.shown, (std::vector<std::pair<int, int>>{{-1, 1000}}));

    // The season's end takes the text's breaks out.
    auto* ended = GameManager::Get().ShowPopup<Popup_RankSeasonEnd>();
    ASSERT_NE(ended, nullptr);
    ShowSeasonEnd silver;
    silver.tierID = kSilver;
    ended->Initialize(silver);
    // The break is dropped without a space in its place, which joins the two words.
    EXPECT_EQ(ended->txtRankEXP->text, "Topten");
}

TEST_F(RankPopupsTest, WithoutACurrentSeasonTheTableIsEmptyAndItsCountDownEnded) {
    Definition(9002).untilAt = std::chrono::sys_seconds(std::chrono::seconds(946684800));  // 2000-01-01
    // Confirms that the changed end date really left no current season; otherwise the checks below
    // would prove nothing.
    ASSERT_EQ(ResourceManager::Get().resLastSeason(), nullptr);
    auto* popup = Open<Popup_RankSeasonEndRewardInfo>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->table->Count(), 0);
    // A target time of 0 lies in the past, so the countdown counts as ended. The overview does the
    // same, yet still lists its nine tiers, since they do not depend on a season.
    EXPECT_EQ(popup->txtUntilAt->TargetTimeAt(), 0.0);
    SignInWith(100);
    auto* overview = Open<Popup_RankRewardInfo>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->txtSeasonUntilAt->TargetTimeAt(), 0.0);
    EXPECT_EQ(TierRows(*overview).size(), static_cast<std::size_t>(kTierCount));
}

}  // namespace
}  // namespace results_testing
