/*
 * Runs the nickname dialog and the clan page against a loopback world server, with FakeHub
 * recording alerts, statuses and events. A test acts on the screen, uses Answer to reply to a
 * numbered request, and pumps WorldClient until the effect appears. The fixture prepares the
 * banned words and the connection first, so both are ready when a screen is created.
 */
#include <gtest/gtest.h>

#include "../data/TempResources.h"
#include "../state/StateFixture.h"
#include "data/BadWordFilter.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/InputField.h"
#include "net/WorldClient.h"
#include "social/Popup_CreateAccount.h"
#include "social/Tab_Teams.h"

namespace {

using namespace state_test;

class SocialScreensTest : public StateTest {
protected:
    SocialScreensTest() {
        // The word list must be on disk before Init, which loads it.
        files_.Write("BannedKeywords.txt", "idiot");
        BadWordFilter::Init();
        WorldClient::Get().Connect("127.0.0.1", world_.port());
    }
    // The destructor body runs before the members are destroyed, so the client is closed while
    // world_ still exists.
    ~SocialScreensTest() override { WorldClient::Get().CloseSilently(); }

    engine::Engine engine_;
    loopback::LoopbackServer world_;
};

TEST_F(SocialScreensTest, TheNicknameDialogAsksForACleanNameAndClosesOnlyOnSuccess) {
    engine::SceneObject& object = engine::SceneObject::Create("Popup_CreateAccount");
    auto& dialog = object.AddComponent<Popup_CreateAccount>();
    dialog.input = &engine::SceneObject::Create("Input", &object).AddComponent<engine::InputField>();
    std::vector<std::string> names;
    dialog.Initialize([&](const std::string& name) { names.push_back(name); });

    // A name of spaces is dropped without an alert: the single alert counted below belongs to the
    // banned word.
    dialog.input->SetText("   ");
    dialog.OnOK();
    dialog.input->SetText("an idiot");
    dialog.OnOK();
    EXPECT_EQ(hub_.alerts.size(), 1u) << "a banned word is refused here";

    dialog.input->SetText("  Kim ");
    dialog.OnOK();
    dialog.OnOK();  // a second OK before the reply asks nothing more
    SetName::Result refused;
    refused.status = -1;
    refused.message = "taken";
    ASSERT_TRUE(Answer(world_, Packet::Type::SetName, 1, Packet::Type::SetNameResult, refused));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return hub_.statuses.size() == 1; }));
    EXPECT_EQ(dialog.input->Text(), "") << "a refusal clears the input and stays open";
    EXPECT_FALSE(dialog.IsHidden());

    dialog.input->SetText("Kim2");
    dialog.OnOK();
    SetName::Result accepted;
    accepted.player = std::make_unique<TPlayer>();
    accepted.player->public_ = std::make_unique<TPlayerPublic>();
    accepted.player->public_->name = "Kim#2";
    // The 2 picks the second SetName request. The dialog reports the name from this reply,
    // "Kim#2", and not the typed "Kim2".
    ASSERT_TRUE(Answer(world_, Packet::Type::SetName, 2, Packet::Type::SetNameResult, accepted));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return !names.empty(); }));
    EXPECT_EQ(names, std::vector<std::string>{"Kim#2"}) << "the name the server recorded";
    EXPECT_TRUE(dialog.IsHidden());

    const auto sent = world_.ReceivedPackets();
    // OnOK was called five times but only two requests left: the blank name, the banned word and
    // the repeated OK sent nothing.
    ASSERT_EQ(sent.size(), 2u);
    // The typed "  Kim " is sent without its outer spaces.
    EXPECT_EQ(Utility::Get<SetName>(*sent[0])->name, "Kim");
    engine_.Step(1.0f / 60);
}

TEST_F(SocialScreensTest, TheClanPageWritesThePlayersClanFromEachReply) {
    MyPlayer& player = SignIn(Bag());
    auto& page = engine::SceneObject::Create("Tab_Teams").AddComponent<Tab_Teams>();
    GameEvent::Handle update = GameEvent::Get(GameEventType::UPDATE_MY_CLAN);
    // This event alone makes the page ask for the clan; no request is made by hand until the
    // second round.
    page.HandleEvent(*update);
    GetClan::Result reply;
    reply.clan = std::make_unique<TClan>();
    reply.clan->id = 12;
    ASSERT_TRUE(Answer(world_, Packet::Type::GetClan, 1, Packet::Type::GetClanResult, reply));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return player.tclan != nullptr; }));
    EXPECT_EQ(player.tclan->id, 12);
    ASSERT_NE(page.data, nullptr);
    EXPECT_EQ(hub_.raised.back(), GameEventType::MY_CLAN_UPDATED);

    page.RequestGet(false);
    // A default result carries no clan, and that null must replace the clan stored by the first
    // reply.
    ASSERT_TRUE(Answer(world_, Packet::Type::GetClan, 2, Packet::Type::GetClanResult, GetClan::Result{}));
    ASSERT_TRUE(PumpUntil(WorldClient::Get(), [&] { return player.tclan == nullptr; })) << "no clan any more";
    page.Owner().Destroy();
    engine_.Step(1.0f / 60);
}

}  // namespace
