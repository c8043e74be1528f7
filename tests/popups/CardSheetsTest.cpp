/*
 * Checks the sheets that show one card or hero and the item tooltip: what they display for a given
 * copy, which buttons they offer, how they close, and where the tooltip is placed. The sheets are
 * opened through GameManager and then initialized; they are held by handles, since some close
 * themselves at once. Upgrades are answered by the fixture's world server, and the listener in the
 * fixture counts the events that follow. Tutorial state comes from functions installed for the
 * whole program, so the fixture's destructor replaces them with empty ones. The tooltip's clamping
 * is a static function and is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "app/core/EventListener.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/widgets/CanvasGroup.h"
#include "data/LocalizerUtility.h"
#include "state/NewCardList.h"
#include "net/schema/StatusCode.h"
#include "popups/LobbyTutorialHooks.h"
#include "popups/Popup_AvatarInfo.h"
#include "popups/Popup_CardInfo.h"
#include "popups/Popup_ItemTooltip.h"

namespace results_testing {
namespace {

using LocalizerUtility::L;

constexpr int kDagger = 1000;      // grade 0, top level 10, 2 copies for level 2
constexpr int kGuardian = 1211;    // the tutorial's card
// The id of a copy the player owns. Cards made with Item alone get no such id here, and the sheet
// treats them as display copies.
constexpr std::int64_t kOwnedID = 501;

// Takes the level before the count, while Item takes the count before the level: Owned(kDagger,
// 10, 7) is level 10 with 7 copies, and Item(kDagger, 3, 1) is 3 copies at level 1.
TItem Owned(int dataID, int level, int count, std::int64_t id = kOwnedID) {
    TItem item = Item(dataID, count, level);
    item.id = id;
    return item;
}

// Counts the two events the tests wait for or must not see; a test that reuses it across cases
// sets the counter back itself.
class EquipEvents : public EventListener {
public:
    void HandleEvent(GameEvent& e) override {
        if (e.type == GameEventType::TAB_ITEMS_EQUIP_CARD) ++equips;
        if (e.type == GameEventType::MY_PLAYER_UPDATED) ++playerUpdates;
    }
    int equips = 0;
    int playerUpdates = 0;
};

class CardSheetsTest : public ProgressTest {
protected:
    CardSheetsTest() { GameManager::Get().AddListener(events_); }
    // The listener is a member and dies right after this body, so it must be removed here. The
    // tutorial functions hold references to variables of the test that installed them and must not
    // outlive it. The last line lifts a pointer that a test may have left pressed.
    ~CardSheetsTest() override {
        GameManager::Get().RemoveListener(events_);
        GameManager::SetTutorialQueries({});
        LobbyTutorialHooks::Install({});
        engine::Input::Get().PointerGone(0);
    }

    // Initialize can close the sheet, for instance when the card has no definition, so the handle
    // returned may already stand for a closed one.
    engine::Handle<Popup_CardInfo> OpenCard(const TItem& card, bool showNewItem = false,
                                            std::function<void()> onClose = {}) {
        engine::Handle<Popup_CardInfo> sheet(GameManager::Get().ShowPopup<Popup_CardInfo>());
        EXPECT_TRUE(sheet);
        if (sheet) sheet->Initialize(card, showNewItem, std::move(onClose));
        return sheet;
    }

    // The world server answers upgrades with `status`; `replies` counts them.
    void AnswerUpgrades(int status) {
        // Requests of other types get an empty list, which means no reply from this handler.
        world_.SetHandler([this, status](const Packet& request) {
            std::vector<Packet> answer;
            if (request.type != Packet::Type::UpgradeCard) return answer;
            UpgradeCard::Result result;
            result.status = status;
            result.message = status < 0 ? "Not enough copies." : "";
            Packet reply;
            // The reply carries the id of its request, which ties the two together.
            reply.id = request.id;
            reply.type = Packet::Type::UpgradeCardResult;
            Utility::AppendValue(reply, result);
            answer.push_back(std::move(reply));
            // Counted when the reply is built, before the client has received it. A test that
            // needs the effect on the client has to wait for that separately.
            ++replies_;
            return answer;
        });
        // The handler is set before connecting, so no request can arrive without it. A failed
        // ASSERT below leaves only this helper, not the test that called it.
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    // A closed popup may be destroyed already or only hidden, so both an empty handle and a hidden
    // popup count.
    template <class T>
    static bool Closed(const engine::Handle<T>& popup) {
        return !popup || popup->IsHidden();
    }

    EquipEvents events_;
};

// --- The card sheet ------------------------------------------------------------------------------

TEST_F(CardSheetsTest, TheSheetShowsWhatTheCopyAllows) {
    struct Case {
        const char* what;
        TItem card;
        const char* level;
        const char* count;
        float gauge;
        bool upgradable, equip, maxPlate;
        const char* critical;
    };
    Case cases[] = {
        {"display copy", Item(kDagger, 3, 1), "", "3 / ???", 0, false, false, false, ""},
        {"owned, short of copies", Owned(kDagger, 1, 1), "Level.1", "1 / 2", 0.5f, true, true, false, "+0%"},
        {"owned at the top level", Owned(kDagger, 10, 7), "Level.10", "7 / ???", 0, false, true, true, "Max level"},
    };
    SignIn();
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Handle<Popup_CardInfo> sheet = OpenCard(c.card);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(Text(sheet->txtLevel), c.level);
        EXPECT_EQ(Text(sheet->txtCount), c.count);
        EXPECT_FLOAT_EQ(sheet->imgCount->Value(), c.gauge);
        EXPECT_EQ(sheet->btUpgrade->interactable(), c.upgradable);
        EXPECT_EQ(sheet->btUpgradePanelPrice->ActiveSelf(), c.upgradable);
        EXPECT_EQ(sheet->btEquip->Owner().ActiveSelf(), c.equip);
        EXPECT_EQ(sheet->txtUpgradePanelMaxLevel->Owner().ActiveSelf(), c.maxPlate);
        EXPECT_EQ(Text(sheet->txtCriticalPercent), c.critical);
        EXPECT_EQ(Text(sheet->txtName), "Dagger");
        sheet->Hide();
        Frame();
    }
}

TEST_F(CardSheetsTest, LevelledValuesPreviewTheNextLevelOnlyWhenTheyReadDifferently) {
    SignIn();
    const engine::Handle<Popup_CardInfo> sheet = OpenCard(Owned(kDagger, 1, 0));
    ASSERT_TRUE(sheet);
    // 20 now, 22 next; the attack time stays 0.9 at every level.
    EXPECT_EQ(Text(sheet->txtAttack), "20<color=#00FF00>(\u2192 22)</color>");
    EXPECT_EQ(Text(sheet->txtAttackSpeed), "0.9s");
    // The preview appears inside the sentence as well, but only at the damage; the attack time
    // reads the same at the next level and stays plain.
    EXPECT_EQ(Text(sheet->txtDesc), "Deals 20<color=#00FF00>(\u2192 22)</color> damage every .9 s. Level 1.");
    EXPECT_EQ(Text(sheet->txtTarget), "Front enemy");
    EXPECT_EQ(Text(sheet->txtType), "Physical");
}

TEST_F(CardSheetsTest, ACardWithoutADefinitionClosesTheSheetAtOnce) {
    SignIn();
    // No definition has this id. The sheet is already closed when OpenCard returns, without a
    // frame in between.
    const engine::Handle<Popup_CardInfo> sheet = OpenCard(Item(999999));
    EXPECT_TRUE(Closed(sheet));
}

TEST_F(CardSheetsTest, AStackedSheetDoesNotDarkenTheScreenTwice) {
    SignIn();
    const engine::Handle<Popup_CardInfo> first = OpenCard(Owned(kDagger, 1, 1));
    const engine::Handle<Popup_CardInfo> second = OpenCard(Owned(kGuardian, 1, 1, kOwnedID + 1));
    ASSERT_TRUE(first && second);
    // Only the lower sheet darkens the screen. The one opened on top gets a fully transparent
    // background, or the two would add up.
    EXPECT_GT(first->bg->color.a, 0);
    EXPECT_EQ(second->bg->color.a, 0);
}

TEST_F(CardSheetsTest, ANewCardShowsOnlyOKAndOpeningItMarksItSeen) {
    SignIn();
    const TItem card = Owned(kDagger, 1, 1);
    // The card has to be recorded as new before its sheet opens, as the sheet reads the icon's
    // state from that.
    NewCardList::ReceivedNewCard(card);
    const engine::Handle<Popup_CardInfo> sheet = OpenCard(card, true);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->objNewIcon->ActiveSelf());
    EXPECT_TRUE(sheet->btOK->Owner().ActiveSelf());
    EXPECT_FALSE(sheet->btUpgrade->Owner().ActiveSelf());
    EXPECT_FALSE(sheet->btEquip->Owner().ActiveSelf());
    sheet->Hide();
    // The same card opened a second time has no icon any more, because the first sheet marked it
    // as seen.
    const engine::Handle<Popup_CardInfo> again = OpenCard(card);
    EXPECT_FALSE(again->objNewIcon->ActiveSelf());
}

TEST_F(CardSheetsTest, OKAndCloseRunOnCloseAndInGuideModeKeepTheSheetOpen) {
    SignIn();
    for (const bool guide : {false, true}) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(guide ? "guide " : "") + (ok ? "OK" : "close"));
            std::vector<std::string> steps;
            const engine::Handle<Popup_CardInfo> sheet =
                OpenCard(Owned(kDagger, 1, 1), false, [&steps] { steps.push_back("onClose"); });
            if (guide) {
                sheet->ShowGuide([&steps] { steps.push_back("onComplete"); },
                                 [&steps] { steps.push_back("onUIComplete"); });
            }
            if (ok) {
                sheet->OnOK();
            } else {
                sheet->OnCancel();
            }
            // Neither of the guide's own callbacks runs here. In guide mode onClose is called, but
            // the sheet stays open, so the test hides it itself before the next pass.
            EXPECT_EQ(steps, std::vector<std::string>{"onClose"});
            EXPECT_EQ(Closed(sheet), !guide);
            if (sheet) sheet->Hide();
            Frame();
        }
    }
}

TEST_F(CardSheetsTest, OutsideGuideModeTheGuidesUICompletionRunsAfterOnClose) {
    SignIn();
    std::vector<std::string> steps;
    const engine::Handle<Popup_CardInfo> sheet =
        OpenCard(Owned(kDagger, 1, 1), false, [&steps] { steps.push_back("onClose"); });
    sheet->ShowGuide({}, [&steps] { steps.push_back("onUIComplete"); });
    // Ends the guide by hand while its callback is still set. Closing then runs both callbacks,
    // the sheet's own first.
    sheet->isGuideMode = false;
    sheet->OnOK();
    EXPECT_EQ(steps, (std::vector<std::string>{"onClose", "onUIComplete"}));
    EXPECT_TRUE(Closed(sheet));
}

TEST_F(CardSheetsTest, DuringTheLobbyTutorialEquipLeadsOnOnlyForItsCardAtLevelThree) {
    struct Case {
        bool tutorial;
        // The level of the lobby tutorial, not of the card: the card is made at level 1 in each
        // case.
        int level;
        int card;
        bool equips;
    };
    const Case cases[] = {
        {false, -1, kDagger, true},
        {true, 3, kGuardian, true},
        {true, 3, kDagger, false},
        {true, 1, kGuardian, false},
    };
    SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.card));
        // Both functions refer to the current case, and the array they point into lives until the
        // test ends.
        GameManager::SetTutorialQueries({.isAvailable = [&c] { return c.tutorial; }, .inScene = {}, .firstCoopRewardTaken = {}});
        LobbyTutorialHooks::Install({.level = [&c] { return c.level; }, .savedStep = {}, .cursor = {}, .openGoldShop = {}});
        // The listener lives as long as the fixture, so the count from the case before must be
        // cleared.
        events_.equips = 0;
        const engine::Handle<Popup_CardInfo> sheet = OpenCard(Owned(c.card, 1, 1));
        sheet->OnEquip();
        EXPECT_EQ(events_.equips, c.equips ? 1 : 0);
        // The event and the closing go together: where the tutorial does not allow equipping, the
        // sheet stays open and no event is sent.
        EXPECT_EQ(Closed(sheet), c.equips);
        if (sheet) sheet->Hide();
        Frame();
    }
}

TEST_F(CardSheetsTest, AnUpgradeWhoseCopyWasNotPushedKeepsTheCardShown) {
    SignIn();
    // The server answers only that the upgrade succeeded and sends no changed card along. The
    // sheet must therefore keep the one it has, with the same definition and id.
    AnswerUpgrades(StatusCode::SUCCESS);
    // The empty function is there to be missed: a handle to it is held until the redraw drops it,
    // which is checked below.
    const engine::Handle<Popup_CardInfo> sheet = OpenCard(Owned(kDagger, 1, 3), false, [] {});
    sheet->OnUpgrade();
    // The button is locked while the request is under way, so a second press cannot send another.
    EXPECT_FALSE(sheet->btUpgrade->interactable());
    ASSERT_TRUE(FramesUntil([this] { return replies_ == 1; }));
    // The server's count rises before the client has handled the reply, so the test also waits for
    // the event that follows on this side.
    ASSERT_TRUE(FramesUntil([this] { return events_.playerUpdates > 0; }));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titem().dataID, kDagger);
    EXPECT_EQ(sheet->titem().id, kOwnedID);
    EXPECT_FALSE(sheet->onClose());  // the upgrade's redraw drops it
    EXPECT_TRUE(sheet->btUpgrade->interactable());
    // The name has to match the logged event letter for letter, this spelling included.
    EXPECT_EQ(EventCount("Upgarde_Item"), 1);
}

TEST_F(CardSheetsTest, ARefusedUpgradeLeavesTheSheetAsItWas) {
    SignIn();
    AnswerUpgrades(StatusCode::NOT_ENOUGH_ITEM);
    bool closed = false;
    const engine::Handle<Popup_CardInfo> sheet = OpenCard(Owned(kDagger, 1, 1), false, [&closed] { closed = true; });
    // One copy of two is too few, yet the sheet sends the request all the same; it is the server
    // that refuses.
    sheet->OnUpgrade();
    ASSERT_TRUE(FramesUntil([this] { return replies_ == 1; }));
    // The reply makes the button pressable again, and changes nothing else.
    ASSERT_TRUE(FramesUntil([&sheet] { return sheet->btUpgrade->interactable(); }));
    // The callback is still held, which shows that the sheet was not redrawn as it is after a
    // successful upgrade.
    EXPECT_TRUE(sheet->onClose());
    EXPECT_EQ(events_.playerUpdates, 0);
    EXPECT_EQ(EventCount("Upgarde_Item"), 0);
}

TEST_F(CardSheetsTest, TheUpgradesCardOpensByClassNameWithItsGauge) {
    SignIn(ItemList(Owned(kDagger, 1, 1)));
    engine::Handle<Popup_UpgradeSuccess> shown(GameManager::Get().ShowPopup<Popup_UpgradeSuccess>());
    ASSERT_TRUE(shown);
    shown->Initialize(Owned(kDagger, 1, 1));
    engine::SceneObject& cell = *shown->cell.Get();
    EXPECT_EQ(Text(cell, "Count"), "1");
    // One copy of the two needed for level 2 gives half a bar.
    EXPECT_FLOAT_EQ(Bar(cell, "Panel_Count"), 0.5f);
}

// --- The hero sheet ------------------------------------------------------------------------------

TEST_F(CardSheetsTest, AHeroNotOwnedShowsNoProgressAndCannotBeUpgraded) {
    SignIn();
    engine::Handle<Popup_AvatarInfo> sheet(GameManager::Get().ShowPopup<Popup_AvatarInfo>());
    ASSERT_TRUE(sheet);
    // The null pointer says that the player has no copy of this hero.
    sheet->Initialize(*ResourceItem::Get(2000), nullptr, 0, true, {});
    AvatarView& view = *sheet->avatarView.Get();
    EXPECT_EQ(Text(view.txtLevel), "?");
    EXPECT_EQ(Text(*view.panel_Count.Get(), "Text"), "???");
    // The bar is full although there is no progress to show; the text above it is only question
    // marks.
    EXPECT_FLOAT_EQ(view.panel_Count->GetComponent<engine::Slider>()->Value(), 1.0f);
    EXPECT_FALSE(sheet->btUpgrade->interactable());
    EXPECT_TRUE(sheet->imgNotUpgrade->Owner().ActiveSelf());
    // Compared with the localized text rather than a literal, so the check holds in whatever
    // language is loaded.
    EXPECT_EQ(Text(sheet->imgNotUpgrade->Owner(), "Text"), L("Not_Acquired_Hero"));
    EXPECT_FALSE(sheet->objUpgradeCover->ActiveSelf());
    EXPECT_EQ(Text(sheet->txtCriticalPercent), "");
}

TEST_F(CardSheetsTest, AnOwnedHeroWithEnoughCopiesShowsItsGradesCoverAtOnce) {
    SignIn();
    engine::Handle<Popup_AvatarInfo> sheet(GameManager::Get().ShowPopup<Popup_AvatarInfo>());
    ASSERT_TRUE(sheet);
    const ResourceItem& lucy = *ResourceItem::Get(2000);  // one copy for level 2
    // Level 1 with one copy, which is exactly what level 2 needs. The cover must be there straight
    // after Initialize, with no frame run.
    const TItem hero = Owned(2000, 1, 1);
    sheet->Initialize(lucy, &hero, 0, true, {});
    ASSERT_TRUE(sheet->objUpgradeCover->ActiveSelf());
    EXPECT_FALSE(sheet->imgNotUpgrade->Owner().ActiveSelf());
    // The hero's grade is the index into the list of colors; at throws if the list is too short
    // for it.
    const engine::Color tint = sheet->gradeColors.at(static_cast<std::size_t>(lucy.grade));
    EXPECT_FLOAT_EQ(sheet->objUpgradeCover->GetComponent<engine::Image>()->color.a, tint.a);
    EXPECT_TRUE(sheet->btUpgrade->interactable());
    EXPECT_EQ(Text(sheet->avatarView->txtLevel), "1");
}

TEST_F(CardSheetsTest, TheGoldShortcutClosesTheHeroSheetForTheLobbysShopExceptInTheTutorial) {
    SignIn();
    for (const bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial);
        int shops = 0;
        GameManager::SetTutorialQueries({.isAvailable = [tutorial] { return tutorial; }, .inScene = {}, .firstCoopRewardTaken = {}});
        LobbyTutorialHooks::Install({.level = {}, .savedStep = {}, .cursor = {}, .openGoldShop = [&shops] { ++shops; }});
        engine::Handle<Popup_AvatarInfo> sheet(GameManager::Get().ShowPopup<Popup_AvatarInfo>());
        bool closed = false;
        sheet->Initialize(*ResourceItem::Get(2000), nullptr, 0, true, [&closed] { closed = true; });
        sheet->OnShopGold();
        // During the tutorial the shortcut does nothing: no shop, no close callback, and the sheet
        // stays. Outside it, all three happen.
        EXPECT_EQ(shops, tutorial ? 0 : 1);
        EXPECT_EQ(closed, !tutorial);
        EXPECT_EQ(Closed(sheet), !tutorial);
        if (sheet) sheet->Hide();
        Frame();
    }
}

TEST_F(CardSheetsTest, TheHeroCursorsWrapAtBothEnds) {
    SignIn();
    std::vector<int> heroes;
    for (const ResourceItem& definition : ResourceManager::Get().items) {
        // Collects the visible heroes in the order of the definitions, which is the order the
        // cursor is expected to follow.
        if (definition.type == ResourceItem::Type::AVATAR && definition.visible) heroes.push_back(definition.id);
    }
    // With a single hero, first and last would be the same and wrapping could not be told from
    // standing still.
    ASSERT_GE(heroes.size(), 2u);
    engine::Handle<Popup_AvatarInfo> sheet(GameManager::Get().ShowPopup<Popup_AvatarInfo>());
    sheet->Initialize(*ResourceItem::Get(heroes.front()), nullptr, 0, true, [] {});
    sheet->OnCursor(-1);
    EXPECT_EQ(sheet->resAvatar()->id, heroes.back());
    // Moving to another hero drops the close callback that was given for the first one.
    EXPECT_FALSE(sheet->onClose());
    sheet->OnCursor(1);
    EXPECT_EQ(sheet->resAvatar()->id, heroes.front());
    Frame(0.5f);  // the slides end and their old portraits go
    EXPECT_TRUE(sheet->avatarView->imgIcon);
}

// --- The tooltip ---------------------------------------------------------------------------------

TEST(TooltipClampTest, TheTopRightCornerKeepsTheWholeTooltipInsideTheCanvas) {
    // The canvas runs from -360 to 360 across and from -640 to 640 upwards. For a tooltip of 200
    // by 100 the top right corner may thus lie between -160 and 360 in x, and between -540 and 640
    // in y.
    const engine::Rect canvas{{-360, -640}, {720, 1280}};
    const engine::Vec2 size{200, 100};
    struct Case {
        const char* what;
        engine::Vec2 point, size, placed;
    };
    // If the tooltip is larger than the canvas, the left or bottom edge wins: with a width of 800
    // the corner goes to -360 + 800 = 440, past the right edge, and with a height of 1400 it goes
    // to -640 + 1400 = 760.
    const Case cases[] = {
        {"inside", {100, 100}, size, {100, 100}},
        {"past the right edge", {500, 100}, size, {360, 100}},
        {"on the right edge", {360, 100}, size, {360, 100}},
        {"too near the left edge", {-300, 100}, size, {-160, 100}},
        {"above the top", {0, 900}, size, {0, 640}},
        {"too near the bottom", {0, -600}, size, {0, -540}},
        {"in a corner", {900, -900}, size, {360, -540}},
        {"wider than the canvas", {100, 100}, {800, 100}, {440, 100}},
        {"taller than the canvas", {100, 100}, {200, 1400}, {100, 760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 placed = Popup_ItemTooltip::ClampToCanvas(canvas, c.size, c.point);
        EXPECT_FLOAT_EQ(placed.x, c.placed.x);
        EXPECT_FLOAT_EQ(placed.y, c.placed.y);
    }
}

TEST_F(CardSheetsTest, ATooltipOpensAnewAtEachShowAndHidesForItsFirstFrame) {
    SignIn();
    const engine::Handle<Popup_ItemTooltip> first(
        Popup_ItemTooltip::Show(Item(kDagger, 1, 2), engine::Vec2{100, 300}, std::nullopt, TooltipType::UNKNOWN, {}));
    ASSERT_TRUE(first);
    EXPECT_EQ(Text(first->txtName), "Dagger");
    // At level 2 the dagger deals 22, and unlike the card sheet the tooltip shows no preview of a
    // next level.
    EXPECT_EQ(Text(first->txtDesc), "Deals 22 damage every .9 s. Level 2.");
    const engine::Handle<Popup_ItemTooltip> second(
        Popup_ItemTooltip::Show(Item(kDagger, 1, 2), engine::Vec2{120, 300}, std::nullopt, TooltipType::MINE, {}));
    // Showing the second tooltip closes the first at once, before a frame has run.
    EXPECT_TRUE(Closed(first));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type(), TooltipType::MINE);
    // The tooltip starts fully transparent and is opaque two frames later, so it is not seen
    // before it has its place.
    EXPECT_FLOAT_EQ(second->canvasGroup->Alpha(), 0);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(second->canvasGroup->Alpha(), 1);
    EXPECT_FALSE(second->panelButtons->ActiveSelf());
}

TEST_F(CardSheetsTest, ATooltipSitsAboveTheTouchInsideItsCanvasAndClosesOnATouchOutside) {
    SignIn();
    // The test scene's root is no screen canvas: it is given a canvas's size.
    engine::SceneObject& root = GameManager::Get().scene()->Owner().Root();
    root.Transform().SetSizeDelta({720, 1280});
    // Of the four corners, 0 is the lower left, 2 the upper right and 3 the lower right.
    const auto canvas = root.Transform().WorldCorners();
    // Anchored near the canvas's lower-right corner: it ends at the anchor
    // and is lifted onto the bottom edge.
    const engine::Handle<Popup_ItemTooltip> tooltip(Popup_ItemTooltip::Show(
        Item(kDagger, 1, 1), engine::Vec2{canvas[3].x - 2, canvas[3].y + 2}, std::nullopt, TooltipType::UNKNOWN, {}));
    ASSERT_TRUE(tooltip);
    Frame();
    Frame();
    const auto corners = tooltip->Owner().Transform().WorldCorners();
    const engine::Vec2 lowerLeft = corners[0], upperRight = corners[2];
    // The anchor is 2 units inside the right edge, so the tooltip fits there and keeps its x. Its
    // y would put most of it below the canvas, so there the lower edge decides.
    EXPECT_NEAR(upperRight.x, canvas[3].x - 2, 0.5f);
    EXPECT_NEAR(lowerLeft.y, canvas[3].y, 0.5f);
    // The middle of the tooltip, as the mean of two opposite corners.
    const engine::Vec2 inside = (lowerLeft + upperRight) * 0.5f;
    engine::Input::Get().PointerDown(inside);
    Frame();
    Frame();
    EXPECT_FALSE(Closed(tooltip));
    // The pointer is lifted so that the next press counts as a new touch rather than a move of the
    // old one.
    engine::Input::Get().PointerGone(0);
    Frame();
    // Lies 20 units to the left of the tooltip and 20 above it, so it is outside in both
    // directions.
    engine::Input::Get().PointerDown({lowerLeft.x - 20, upperRight.y + 20});
    Frame();
    EXPECT_TRUE(Closed(tooltip));
}

TEST_F(CardSheetsTest, ATooltipWithoutADefinitionClosesAndABuffShowsItsOwn) {
    SignIn();
    const engine::Handle<Popup_ItemTooltip> missing(
        Popup_ItemTooltip::Show(Item(999999), std::nullopt, std::nullopt, TooltipType::UNKNOWN, {}));
    EXPECT_TRUE(Closed(missing));
    // Takes the first buff that has a name, so the test does not depend on a particular id in the
    // data.
    const ResourceBuff* any = nullptr;
    for (const ResourceBuff& buff : ResourceManager::Get().buffs) {
        if (buff.name) {
            any = &buff;
            break;
        }
    }
    ASSERT_NE(any, nullptr);
    TBuff buff;
    buff.dataID = any->id;
    buff.level = 1;
    const engine::Handle<Popup_ItemTooltip> shown(
        Popup_ItemTooltip::Show(buff, std::nullopt, engine::Vec2{0, 0}, TooltipType::UNKNOWN, {}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(Text(shown->txtName), *any->name);
    EXPECT_EQ(shown->tbuff()->dataID, any->id);
}

TEST_F(CardSheetsTest, TheHubAndTheCardCellsReachTheTooltip) {
    SignIn();
    ToolkitHost::Get()->ShowItemTooltip(Item(kDagger), engine::Vec2{50, 50});
    // This call returns no tooltip to the test, so it is looked up among the open popups; exactly
    // one must be there, showing the item that was passed.
    const std::optional<std::vector<Popup_ItemTooltip*>> open = GameManager::Get().GetPopups<Popup_ItemTooltip>();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->size(), 1u);
    EXPECT_EQ(open->front()->titem()->dataID, kDagger);
}

}  // namespace
}  // namespace results_testing
