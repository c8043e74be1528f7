/*
 * Provides the offline surroundings for the popup tests: a signed-in player, a joined room, and
 * recorders in place of real analytics and result sounds. A test calls SignIn first and then Join,
 * which hand finished records to GameManager as if a server had replied. Much of this state sits
 * in singletons that outlive a test, so the fixture's constructor sets it up and its destructor
 * takes it down again. The free functions build the move-only records that both steps need.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/components/SceneComponentTypes.h"
#include "app/GameManager.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "engine/Scenes.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "platform/PlatformManager.h"
#include "platform/RecordingAnalytics.h"
#include "popups/MatchResultHooks.h"
#include "server/LoopbackServer.h"
#include "state/FriendManager.h"
#include "net/schema/RecordCopy.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace results_testing {

// SignIn logs in under this id, so the record passed to Join as the player's own must carry it
// too.
constexpr std::int64_t kMe = 7;
constexpr std::int64_t kOther = 8;
constexpr std::uint32_t kMyDeck = 1, kOtherDeck = 2;
constexpr std::uint32_t kMyTeam = 1, kOtherTeam = 2;

// A room player on a deck and a team, with a hero carrying cards.
inline TPlayer MakePlayer(std::int64_t id, std::uint32_t deck, std::uint32_t team, const std::string& name,
                          int rankEXP = 0) {
    // The avatar is left unset. A test that needs a hero fills public_->avatar itself.
    TPlayer player;
    player.id = id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = name;
    player.public_->level = 3;
    player.public_->rankEXP = rankEXP;
    player.game = std::make_unique<TPlayerGame>();
    player.game->deckID = deck;
    player.game->team = team;
    return player;
}

// A list of move-only records, which a braced list cannot make.
template <class First, class... Rest>
std::vector<First> ItemList(First first, Rest... rest) {
    // The element type comes from the first argument, so at least one is required and an empty
    // list has to be declared by hand. The fold appends from left to right, which keeps the order
    // of the arguments.
    std::vector<First> list;
    list.push_back(std::move(first));
    (list.push_back(std::move(rest)), ...);
    return list;
}

// The count comes before the level: Item(2000, 4, 3) is four copies at level 3.
inline TItem Item(int dataID, int count = 1, int level = 1) {
    TItem item;
    item.dataID = dataID;
    item.count = count;
    item.level = level;
    return item;
}

// The built-in data set and templates in the three test scenes, the match
// scene entered; a recording analytics service and result-sound hook.
class ResultsTest : public scene_test::SceneTest {
protected:
    // Data, texts, recorder and hooks are in place before the scene is entered, so whatever the
    // scene creates can already use them.
    ResultsTest() {
        RegisterSceneComponentTypes();
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        // A new recorder for each test, so events from an earlier one cannot leak in.
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        // Both hooks capture this fixture, which means they must not stay installed after it is
        // destroyed.
        MatchResultHooks::Install({.inMatchTutorialAvailable = [this] { return tutorialAvailable_; },
                                   .playResultSound = [this](MatchResultHooks::Sound sound) {
                                       resultSounds_.push_back(sound == MatchResultHooks::Sound::Win ? "win" : "lose");
                                   }});
        ForgetFriends();
        Enter("Scene_Game");
    }
    ~ResultsTest() override {
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        // Empty hooks replace the ones that point at this object, while its members still exist.
        MatchResultHooks::Install({});
        ForgetFriends();
        GameManager::Get().DestroyMyPlayer();
        GameManager::Get().loginResult.reset();
        GameManager::Get().HideAllPopups<UIPopup>();
        // Runs after the popups are hidden and before the base fixture is torn down, so their
        // closing is processed while the scene stands.
        Frame();
    }

    // The friend store outlives the tests; each starts without friends.
    static void ForgetFriends() { FriendManager::Get().Clear(); }

    // Signs in the player kMe, offline, with that bag.
    void SignIn(std::vector<TItem> bag = {}) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kMe;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        // The bag is created even when it holds nothing, so owning no items is not the same as
        // having no bag.
        lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
        lr.player->privateBag->items = std::move(bag);
        GameManager::Get().HandleLoginResult(std::move(lr));
    }

    // Joins a room through the hub as the edge server's reply would: me on
    // my deck, the others as given.
    Room& Join(int mode, int state, TPlayer me, std::vector<TPlayer> others, std::int32_t maxPlayers = 2) {
        JoinRoom::Result joined;
        joined.room = std::make_unique<TRoom>();
        joined.room->id = 42;
        joined.room->secret = "1234";
        joined.room->mode = mode;
        joined.room->state = state;
        joined.room->maxPlayers = maxPlayers;
        // The player is needed twice, in the room's list and as the joined player. The copy must
        // be made before the record is moved below.
        joined.room->players.push_back(CopyRecord(me));
        for (TPlayer& other : others) joined.room->players.push_back(std::move(other));
        joined.me = std::make_unique<TPlayer>(std::move(me));
        GameManager::Get().HandleJoinedRoom(std::move(joined));
        return *GameManager::Get().room();
    }

    // "Game_End" events as "key=value,key=value".
    std::vector<std::string> GameEnds() {
        // Events and parameters keep their recorded order, so a test can compare whole strings.
        // Events of other names are skipped.
        std::vector<std::string> events;
        for (const RecordingAnalytics::Event& event : Analytics().events) {
            if (event.name != "Game_End") continue;
            std::string line;
            for (const AnalyticsService::Parameter& parameter : event.parameters) {
                if (!line.empty()) line += ",";
                line += parameter.name + "=" + ValueText(parameter.value);
            }
            events.push_back(line);
        }
        return events;
    }

    template <class Value>
    static std::string ValueText(const Value& value) {
        return std::visit(
            [](const auto& held) {
                // The branch is chosen at compile time because std::to_string does not accept a
                // string. It would turn a bool into 0 or 1, so the True and False in the expected
                // events are text that the event itself carries.
                if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::string>) {
                    return held;
                } else {
                    return std::to_string(held);
                }
            },
            value);
    }

    bool tutorialAvailable_ = false;
    // One entry per sound, "win" or "lose". It is not emptied between endings, so a test with
    // several endings clears it itself.
    std::vector<std::string> resultSounds_;
};

}  // namespace results_testing
