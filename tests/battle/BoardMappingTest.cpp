/*
 * Checks how a board turns the server's slot positions into places on screen, and how its bars and
 * hero gauge are filled. The mapping depends on the room's mode, the board's localID and its
 * originDeckID, so the fixture joins a room of a given mode through the shared GameManager before
 * it builds a board. The gauge tests assemble a board by hand with just the widgets they check,
 * then call Refresh with a player made for the case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "../app/scene/SceneTestSupport.h"
#include "app/GameManager.h"
#include "battle/BattleTypes.h"
#include "battle/Panel_GameDeck.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceUnit.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace {

// A definition's node, read from its XML text.
SmartXmlNode Node(const std::string& xml) {
    XmlStreamReader reader(xml);
    // Skips whatever precedes the first element, since the node is built from the reader's current
    // position. Text without an element ends the loop at the end of input.
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    return SmartXmlNode(reader);
}

// A board on an object of its own, in a joined room of the mode asked for.
class BoardMappingTest : public scene_test::SceneTest {
protected:
    BoardMappingTest() { RegisterBattleTypes(); }
    // The room lives in the shared GameManager, so it is removed here to keep it from reaching the
    // next test.
    ~BoardMappingTest() override { GameManager::Get().DestroyRoom(); }

    // Enters a playing room through the same handler that takes a join result, with an empty
    // player as the local one. It may be called again within a test, as the mapping cases do.
    void Join(int mode) {
        JoinRoom::Result result;
        result.room = std::make_unique<TRoom>();
        result.room->mode = mode;
        result.room->state = RoomState::PLAYING;
        result.me = std::make_unique<TPlayer>();
        GameManager::Get().HandleJoinedRoom(std::move(result));
    }

    // Both ids are set before Refresh, so the board is refreshed with its final orientation. The
    // player has an empty deck, which is enough for the mapping.
    Panel_GameDeck& Board(std::uint32_t localID, std::uint32_t originDeckID) {
        engine::SceneObject& object = engine::SceneObject::Create("Board");
        Panel_GameDeck& deck = object.AddComponent<Panel_GameDeck>();
        deck.localID = localID;
        deck.originDeckID = originDeckID;
        auto player = std::make_shared<TPlayer>();
        player->gameDeck = std::make_unique<TPlayerDeck>();
        deck.Refresh(player, false);
        return deck;
    }
};

TEST_F(BoardMappingTest, SlotViewsDrawTheServersPlacesOfBothBoards) {
    struct Case {
        int mode;
        std::uint32_t localID;
        std::uint32_t originDeckID;
        int position;
        std::pair<int, int> place;
    };
    // Positions run row by row, five to a row and three rows high, and a place is {column, row}.
    // Position 7 is column 7 % 5 = 2, row 7 / 5 = 1, and the middle column mirrors to itself.
    // Position 14 is {4, 2}, which the upper board turns into {4, 0}. The tutorial mirrors columns
    // as PvP does: position 5 is {0, 1} and becomes {4, 1}.
    const Case cases[] = {
        // The upper board mirrors the row; in PvP a player on deck 2 also sees the columns mirrored.
        {RoomMode::PVP, 2, 2, 0, {4, 2}},
        {RoomMode::PVP, 2, 1, 0, {0, 2}},
        {RoomMode::PVP, 1, 2, 0, {4, 0}},
        {RoomMode::PVP, 1, 1, 0, {0, 0}},
        {RoomMode::PVP, 1, 2, 7, {2, 1}},
        {RoomMode::TUTORIAL, 1, 2, 5, {4, 1}},
        // Outside PvP no column is mirrored, whatever the deck.
        {RoomMode::COOPERATIVE, 2, 2, 0, {0, 2}},
        {RoomMode::COOPERATIVE, 1, 2, 4, {4, 0}},
        {RoomMode::SINGLE, 2, 2, 14, {4, 0}},
    };
    for (const Case& c : cases) {
        Join(c.mode);
        const Panel_GameDeck& deck = Board(c.localID, c.originDeckID);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " board " << c.localID << " deck " << c.originDeckID
                                        << " position " << c.position);
        EXPECT_EQ(deck.IndexToCellPosition(c.position), c.place);
        // Its own inverse: the place's view is at the place's position.
        for (int i = 0; i < Panel_GameDeck::kSlots; ++i) EXPECT_EQ(deck.IndexToPlace(deck.IndexToPlace(i)), i);
    }
}

TEST_F(BoardMappingTest, TheColumnMirrorOfAnIndex) {
    // The row stays and column c becomes 4 - c: 0 goes to 4, 7 is in the middle and stays, and 14
    // (row 2, column 4) goes to 10.
    EXPECT_EQ(Panel_GameDeck::IndexXReverse(0), 4);
    EXPECT_EQ(Panel_GameDeck::IndexXReverse(7), 7);
    EXPECT_EQ(Panel_GameDeck::IndexXReverse(14), 10);
}

TEST_F(BoardMappingTest, BarsAndGaugesNeverDivideByZero) {
    struct Bar {
        std::uint32_t hp, maxHP;
        float width;
    };
    // The full bar is 506 wide, so 20 of 40 gives 253, and 50 of 40 is held at 506. With a maximum
    // of 0 there is no ratio: no hit points give an empty bar, some give a full one.
    for (const Bar& c : {Bar{20, 40, 253}, Bar{40, 40, 506}, Bar{0, 40, 0}, Bar{0, 0, 0}, Bar{5, 0, 506},
                         Bar{50, 40, 506}}) {
        EXPECT_FLOAT_EQ(Panel_GameDeck::HPBarWidth(c.hp, c.maxHP), c.width) << c.hp << "/" << c.maxHP;
    }
    struct Gauge {
        std::uint32_t money;
        std::int32_t price;
        float fill;
    };
    // The fill is money / price, at most 1, so 300 of 100 is still 1. A price of zero or less
    // counts as paid and fills the gauge.
    for (const Gauge& c : {Gauge{50, 100, 0.5f}, Gauge{0, 0, 1}, Gauge{0, -1, 1}, Gauge{300, 100, 1}}) {
        EXPECT_FLOAT_EQ(Panel_GameDeck::GaugeFill(c.money, c.price), c.fill) << c.money << "/" << c.price;
    }
}

TEST_F(BoardMappingTest, AHeroWithoutAUnitTurnsTheGaugeOff) {
    Join(RoomMode::PVP);
    engine::SceneObject& object = engine::SceneObject::Create("Board");
    engine::Image& gauge = engine::SceneObject::Create("Gauge", &object).AddComponent<engine::Image>();
    engine::Button& skill = engine::SceneObject::Create("Skill", &object).AddComponent<engine::Button>();
    Panel_GameDeck& deck = object.AddComponent<Panel_GameDeck>();
    deck.imgHeroGauge = &gauge;
    deck.btHeroSkill = &skill;
    auto player = std::make_shared<TPlayer>();
    player->gameDeck = std::make_unique<TPlayerDeck>();
    player->game = std::make_unique<TPlayerGame>();
    // Money is there on purpose, so an empty gauge can only come from the missing unit.
    player->game->heroMoney = 500;
    player->public_ = std::make_unique<TPlayerPublic>();
    player->public_->avatar = std::make_unique<TItem>();
    player->public_->avatar->dataID = 987654;  // no such item
    deck.Refresh(player, true);
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 0);
    EXPECT_FALSE(skill.interactable);
}

// A free hero skill (price 0) may be cast with no hero money at all.
TEST_F(BoardMappingTest, AFreeHeroSkillIsReadyAtOnce) {
    constexpr int kFreeHero = 900201;
    constexpr int kFreeHeroCard = 900202;
    ResourceManager& data = ResourceManager::Get();
    const char* unit = "<Unit ID=\"900201\"><SkillHeroPrice>0</SkillHeroPrice></Unit>";
    const char* card = "<Item ID=\"900202\"><Type>CARD</Type><UnitID>900201</UnitID></Item>";
    // The hero is found in two steps, from the avatar's item to its UnitID and from there to the
    // unit, so both definitions have to be stored. The ids are this test's own because the store
    // is shared.
    data.units.Store(kFreeHero, std::make_unique<ResourceUnit>(Node(unit)));
    data.items.Store(kFreeHeroCard, std::make_unique<ResourceItem>(Node(card)));
    ASSERT_NE(ResourceUnit::Get(kFreeHero), nullptr);
    Join(RoomMode::PVP);
    engine::SceneObject& object = engine::SceneObject::Create("Board");
    engine::Image& gauge = engine::SceneObject::Create("Gauge", &object).AddComponent<engine::Image>();
    engine::Button& skill = engine::SceneObject::Create("Skill", &object).AddComponent<engine::Button>();
    // Starts switched off, so the final check shows that Refresh switched it on.
    skill.interactable = false;
    Panel_GameDeck& deck = object.AddComponent<Panel_GameDeck>();
    deck.imgHeroGauge = &gauge;
    deck.btHeroSkill = &skill;
    auto player = std::make_shared<TPlayer>();
    player->gameDeck = std::make_unique<TPlayerDeck>();
    player->game = std::make_unique<TPlayerGame>();
    player->public_ = std::make_unique<TPlayerPublic>();
    player->public_->avatar = std::make_unique<TItem>();
    player->public_->avatar->dataID = kFreeHeroCard;
    deck.Refresh(player, true);
    EXPECT_FLOAT_EQ(gauge.FillAmount(), 1);
    EXPECT_TRUE(skill.interactable);
}

}  // namespace
