/*
 * Tests the clan's member list, search panel and shop, each built from its own layout inside the
 * lobby scene, by reading back what the rows show. Whatever a page draws is set up before Place,
 * because Place runs the page's first frame: the clan for the members, a scripted server answer
 * for the search, item definitions and a cell filler for the shop. Clicks on rows are followed to
 * the popups they open, and each test then checks what a later change or a missing reply does to
 * the list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ClanFixture.h"
#include "app/UtilitySceneGraph.h"
#include "data/ItemIDs.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "social/Popup_ClanInfo.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Tab_Team_Shop.h"
#include "social/Tab_Teams_Members.h"
#include "social/Tab_Teams_Search.h"
#include "ui/AnimatedButton.h"

namespace clan_testing {
namespace {

// Stores an item definition built from its XML children under `id`; the
// fixture reloads the built-in set afterwards.
void StoreItem(int id, const std::string& children) {
    const std::string text = "<Root><Item ID=\"" + std::to_string(id) + "\">" + children + "</Item></Root>";
    XmlStreamReader reader(text);
    // The first Read reaches Root, and the loop goes on to the next element, which is Item. The
    // node is built from the reader's position, so it has to stand on Item by then.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    ResourceManager::Get().items.Store(id, std::make_unique<ResourceItem>(SmartXmlNode(reader)));
}

class ClanPagesTest : public ClanTest {
protected:
    // The filler is static and the shop test's lambda refers to that test's locals, so it is reset
    // before a later test could call it.
    ~ClanPagesTest() override { Tab_Team_Shop::SetCellFiller({}); }

    // The page's own layout, placed in the lobby scene and through its first frame.
    template <class Page>
    Page* Place(const char* layout) {
        // Returns null if the layout does not load or has no such component. EXPECT does not end
        // the test, so callers assert on the pointer.
        const auto loaded = engine::Template::Load(std::string("UI/") + layout);
        EXPECT_TRUE(loaded);
        if (!loaded) return nullptr;
        // A lobby page's room, so that the lists show several rows.
        engine::SceneObject& room = engine::SceneObject::Create("Page", &Current()->Owner());
        room.Transform().SetSizeDelta({720, 1000});
        engine::SceneObject& object = loaded->Instantiate(&room);
        Frame();
        return object.GetComponent<Page>();
    }

    // Reads the named label from each cell the table has built, in the order of cells(), which the
    // tests take as top to bottom.
    static std::vector<std::string> Column(const UITableView& table, const char* name) {
        std::vector<std::string> texts;
        for (engine::SceneObject* row : table.cells()) texts.push_back(Utility::Get<engine::Label>(*row, name)->text);
        return texts;
    }
};

TEST_F(ClanPagesTest, MembersAreListedInServerOrderAndARowOpensThatMembersProfile) {
    // The rank EXP of 10, 900 and 50 and the names are both out of order, so sorting by either
    // would change the rows. The rank shown is just the position in the list.
    auto clan = Clan(5);
    clan->players.push_back(Member(41, "Zed", 10));
    clan->players.push_back(Member(42, "<i>Amy", 900));
    clan->players.push_back(Member(43, "Bo", 50));
    SignIn(20, std::move(clan));
    auto* page = Place<Tab_Teams_Members>("Tab_Teams_Members");
    ASSERT_NE(page, nullptr);
    const UITableView& table = *page->table;
    EXPECT_EQ(Column(table, "Rank"), (std::vector<std::string>{"#1", "#2", "#3"}));
    // A zero-width space after the bracket keeps the player's tag from being read as markup.
    EXPECT_EQ(Column(table, "Name"), (std::vector<std::string>{"Zed", "<\u200Bi>Amy", "Bo"}));
    EXPECT_EQ(Column(table, "RankEXP"), (std::vector<std::string>{"10", "900", "50"}));

    // Connected, so that the profile waits for its answer instead of closing at once.
    Connect();
    // Row index 1 is the second member, so the profile must carry that member's id, 42, and not
    // the position.
    table.cells().at(1)->GetComponent<AnimatedButton>()->InvokeOnClickAction();
    auto* profile = GameManager::Get().GetPopup<Popup_PlayerInfo>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->playerID(), 42);

    // Shown again, it lists the clan as it is then.
    MyPlayer::Get()->tclan->players.pop_back();
    // Switching the page off and on makes it read the clan again: three members less the removed
    // one leave two.
    page->Owner().SetActive(false);
    page->Owner().SetActive(true);
    EXPECT_EQ(page->table->Count(), 2);
}

TEST_F(ClanPagesTest, TheSearchPanelSearchesByKeywordAloneAndShowsTheFirstEmblemForAnUnknownOne) {
    SignIn();
    Connect();
    // Scripted before the page is placed, because the page already searches in its first frame.
    Script<SearchClans::Result>(Packet::Type::SearchClans, Packet::Type::SearchClansResult, [](const Packet&) {
        SearchClans::Result reply;
        TClanStub known;
        known.id = 3;
        known.name = "Eagles";
        known.emblemID = 12002;
        known.players = 4;
        known.maxPlayers = 30;
        TClanStub unknown;
        unknown.id = 4;
        unknown.name = "Ghosts";
        // No item has this id, so the second row must show the sprite of CLAN_EMBLEM_1 instead of
        // an empty icon.
        unknown.emblemID = 424242;
        reply.clans.push_back(std::move(known));
        reply.clans.push_back(std::move(unknown));
        return reply;
    });
    auto* page = Place<Tab_Teams_Search>("Tab_Teams_Search");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return page->tableSearchTeams->Count() == 2; }));
    EXPECT_TRUE(page->inited);
    const auto searches = Sent<SearchClans>(Packet::Type::SearchClans);
    ASSERT_EQ(searches.size(), 1u) << "the first frame searches once";
    EXPECT_EQ(searches[0].minJoinLevel, 0);
    EXPECT_EQ(searches[0].language, "");

    const auto cells = page->tableSearchTeams->cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(Utility::Get<engine::Label>(*cells[0], "Members")->text, "4/30");
    const engine::Sprite& fallback = *ResourceItem::Get(ItemIDs::CLAN_EMBLEM_1)->sprite.Get();
    const engine::Image* unknownIcon = Utility::Get<engine::Image>(*cells[1], "Icon");
    EXPECT_TRUE(unknownIcon->Enabled());
    EXPECT_EQ(unknownIcon->sprite.name, fallback.name);

    cells[0]->GetComponent<AnimatedButton>()->InvokeOnClickAction();
    auto* info = GameManager::Get().GetPopup<Popup_ClanInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->clanID, 3);

    // A search without reply leaves the list as it was.
    WorldClient::Get().CloseSilently();
    page->inputSearchTeam->SetText(" Eag");
    page->OnSearchClan();
    Frame();
    EXPECT_EQ(page->tableSearchTeams->Count(), 2);
}

TEST_F(ClanPagesTest, TheShopListsVisibleClanItemsByShopOrderThenIdAndTheClanMoney) {
    struct Listed {
        std::int32_t id;
        std::int32_t order;
        bool visible;
        // Items are in the clan shop's tab unless they say otherwise; only 90006 names another
        // tab.
        std::int32_t tab = Tab_Team_Shop::kClanShopTab;
    };
    const Listed listed[] = {
        {90005, 2, true}, {90004, 2, true}, {90003, std::numeric_limits<std::int32_t>::max(), true},
        {90002, 1, false}, {90001, 5, true}, {90006, 0, true, 3},
    };
    for (const Listed& l : listed) {
        std::string children = "<Type>COIN</Type><ShopTab>" + std::to_string(l.tab) + "</ShopTab>";
        // The largest value marks an item without a shop order: the element is left out, and such
        // an item is expected last.
        if (l.order != std::numeric_limits<std::int32_t>::max()) {
            children += "<ShopOrder>" + std::to_string(l.order) + "</ShopOrder>";
        }
        if (!l.visible) children += "<Visible>false</Visible>";
        StoreItem(l.id, children);
    }
    std::vector<std::int32_t> filled;
    // Records the ids in the order the cells are filled. It has to be set before Place, since the
    // first frame fills them.
    Tab_Team_Shop::SetCellFiller([&](engine::SceneObject&, const ResourceItem& item) { filled.push_back(item.id); });
    SignIn();
    MyPlayer::Get()->tplayer().private_ = std::make_unique<TPlayerPrivate>();
    MyPlayer::Get()->tplayer().private_->clanMoney = 12345;
    auto* page = Place<Tab_Team_Shop>("Tab_Team_Shop");
    ASSERT_NE(page, nullptr);
    // Shop order comes first and the id settles ties: 90004 and 90005 share order 2, 90001 has 5,
    // and 90003 has none. 90002 is hidden and 90006 is in another tab.
    EXPECT_EQ(filled, (std::vector<std::int32_t>{90004, 90005, 90001, 90003}));
    EXPECT_NE(Text(page->txtClanMoney).find("12,345"), std::string::npos) << Text(page->txtClanMoney);

    filled.clear();
    GameEvent::Handle update = GameEvent::Get(GameEventType::MY_PLAYER_UPDATED);
    page->HandleEvent(*update);
    Frame();
    EXPECT_EQ(filled.size(), 4u) << "drawn again on a player update";
    // One template cell and four new ones make five; if the old cells had stayed there would be
    // nine.
    EXPECT_EQ(page->cellPrefab->Parent()->Children().size(), 5u) << "the old cells went, the template stayed";
}

}  // namespace
}  // namespace clan_testing
