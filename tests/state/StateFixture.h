#pragma once

#include "../support/FramesUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/TemporaryUserData.h"
#include "../data/TempResources.h"
#include "FakeHub.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "engine/Preferences.h"
#include "net/Client.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"

namespace state_test {

// Cards 1000, 1003 and 1211 (1211 hidden; 1000 upgrades with 2 copies up to
// level 5), heroes 2000, 2001 (beta) and 2002 (also a card), a coin 3000;
// achievement 50 named, 51 with only a description; guide quests of group 1
// (60 and 61 main, 62 side) and a normal achievement 63 of group 1.
inline constexpr const char* kItems = R"(<Items>
<Item ID="1000"><Type>CARD</Type><OutCriticalPercent>1.5</OutCriticalPercent><OutUpgradeCount>2</OutUpgradeCount><MaxLevel>5</MaxLevel></Item>
<Item ID="1003"><Type>CARD</Type><OutCriticalPercent>0.25</OutCriticalPercent><OutUpgradeCount>10</OutUpgradeCount><MaxLevel>5</MaxLevel></Item>
<Item ID="1211"><Type>CARD</Type><Visible>false</Visible><OutCriticalPercent>100</OutCriticalPercent></Item>
<Item ID="2000"><Type>AVATAR</Type><OutCriticalPercent Level="1">2</OutCriticalPercent><OutCriticalPercent Level="3">6</OutCriticalPercent></Item>
<Item ID="2001"><Type>AVATAR</Type><Tag>BETA</Tag><OutCriticalPercent>100</OutCriticalPercent></Item>
<Item ID="2002"><Type>AVATAR</Type><Tag>AVATAR_CARD</Tag></Item>
<Item ID="3000"><Type>COIN</Type></Item>
</Items>)";

inline constexpr const char* kAchievements = R"(<Achievements>
<Achievement ID="50"><Name>First blood</Name><Desc>Win once</Desc></Achievement>
<Achievement ID="51"><Desc>Win twice</Desc></Achievement>
<Achievement ID="60"><Type>GUIDE</Type><Group>1</Group><Tag>MAIN</Tag></Achievement>
<Achievement ID="61"><Type>GUIDE</Type><Group>1</Group><Tag>MAIN</Tag></Achievement>
<Achievement ID="62"><Type>GUIDE</Type><Group>1</Group></Achievement>
<Achievement ID="63"><Type>NORMAL</Type><Group>1</Group><Tag>MAIN</Tag></Achievement>
</Achievements>)";

inline constexpr const char* kStrings = R"(<Strings>
<String Key="Popup_Achievement_Completed">Done: {0}</String>
<String Key="AlertAddFriend">Add {0}?</String>
<String Key="AlertRemoveFriend">Remove {0}?</String>
<String Key="GameTip">Be nice</String>
</Strings>)";

inline TItem Item(std::int64_t id, std::int32_t dataID, std::int32_t count = 1, std::int32_t level = 1) {
    TItem item;
    item.id = id;
    item.dataID = dataID;
    item.count = count;
    item.level = level;
    return item;
}

inline TAchievement Achievement(std::int32_t id, std::int32_t state) {
    TAchievement achievement;
    achievement.id = id;
    achievement.state = state;
    return achievement;
}

template <class Body>
Client::PacketPtr MakePacket(Packet::Type type, const Body& body, std::uint64_t id = 0) {
    auto packet = std::make_shared<Packet>();
    packet->id = id;
    packet->type = type;
    Utility::AppendValue(*packet, body);
    return packet;
}

// Hands a push to a listener as the pump would.
template <class Body>
void Push(EventListener& listener, Packet::Type type, const Body& body) {
    GameEvent::Handle event = GameEvent::Get(GameEventType::SOCKET_GOT_PACKET, MakePacket(type, body));
    listener.HandleEvent(*event);
}

// Pumps the client as the frame loop would until the condition holds; false after 5 s.
inline bool PumpUntil(Client& client, const std::function<bool()>& condition) {
    return test_support::StepsUntil([&client] { client.Pump(); }, condition);
}

// Answers the n-th request of that type the server got (1 = the first) with
// `body` under the request's id.
template <class Body>
bool Answer(loopback::LoopbackServer& server, Packet::Type request, std::size_t nth, Packet::Type replyType,
            const Body& body) {
    const auto got = server.WaitForPackets(request, nth, std::chrono::seconds(5));
    if (got.size() < nth) return false;
    return server.SendPacket(*MakePacket(replyType, body, got[nth - 1]->id));
}

// Game data, texts and a preferences file of their own, a hub stand-in, and
// the signed-in player made on demand.
class StateTest : public ::testing::Test {
protected:
    StateTest() {
        files_.Write("Units.xml", "<Units/>");
        files_.Write("Items.xml", kItems);
        files_.Write("Maps.xml", "<Maps/>");
        files_.Write("Buffs.xml", "<Buffs/>");
        files_.Write("Achievements.xml", kAchievements);
        files_.Write("Strings.xml", kStrings);
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        preferences_ = std::filesystem::temp_directory_path() /
                       ("state_test_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(preferences_);
        engine::Preferences::Get().Open(preferences_);
        // The new-card list keeps what it last read; this store starts empty.
        NewCardList::SetNewCardsPrefs("");
        hub_.raised.clear();
        hub_.firstArgs.clear();
    }
    ~StateTest() override {
        if (player_) player_->Destroy();
        hub_.player = nullptr;
        std::filesystem::remove(preferences_);
    }

    // Signs in a player of id 5 with that bag (none for null) and those
    // achievements; the events so far are forgotten.
    MyPlayer& SignIn(std::unique_ptr<std::vector<TItem>> bag, std::vector<TAchievement> achievements = {}) {
        LoginResult login;
        login.achievements = std::move(achievements);
        TPlayer record;
        record.id = 5;
        record.public_ = std::make_unique<TPlayerPublic>();
        if (bag) {
            record.privateBag = std::make_unique<TPlayerPrivateBag>();
            record.privateBag->items = std::move(*bag);
        }
        if (player_) player_->Destroy();
        player_ = std::make_unique<MyPlayer>(login, std::move(record));
        hub_.player = player_.get();
        hub_.raised.clear();
        hub_.firstArgs.clear();
        return *player_;
    }

    template <class... Items>
    static std::unique_ptr<std::vector<TItem>> Bag(Items... items) {
        auto bag = std::make_unique<std::vector<TItem>>();
        (bag->push_back(std::move(items)), ...);
        return bag;
    }
    template <class... Records>
    static std::vector<TAchievement> Achievements(Records... records) {
        std::vector<TAchievement> list;
        (list.push_back(std::move(records)), ...);
        return list;
    }

    // First, so that nothing below opens the real user's folder.
    test_support::TemporaryUserData userData_;
    TempResources files_;
    std::filesystem::path preferences_;
    FakeHub hub_;
    std::unique_ptr<MyPlayer> player_;
};

}  // namespace state_test
