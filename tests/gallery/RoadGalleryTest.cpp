/*
 * Plays the ways from the lobby into a match and into a room, shooting the popups met there with
 * the content the game itself gives them. Each test taps or calls what a player would, then waits
 * with StepUntil or WaitForPopup for the next screen or popup before going on. The order of the
 * waits matters, since later ones dereference what earlier ones have proved to exist.
 * TheSinglePlayResult also holds the match clock through matchClockStopped_.
 */
#include "GalleryFixture.h"
#include "battle/Scene_Game.h"
#include "popups/Popup_CreateRoom.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "popups/Popup_GameResult_Statistics.h"
#include "popups/Popup_ModeLobby.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectMode.h"
#include "screens/Tab_Home.h"
#include "social/Popup_Menu.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace gallery {
namespace {

bool NoPopupOpen() { return GameManager::Get().popups.All<UIPopup>().empty(); }

// The road through the mode picker and matchmaking into a match, its
// result with the statistics, on the match's own clock.
TEST_P(GalleryTest, TheMatchAndItsResult) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    Tab_Home* home = lobby->Owner().GetComponentInChildren<Tab_Home>();
    ASSERT_TRUE(home && home->btPlay);
    Tap(home->btPlay->Owner());
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    // The picker can be open before its modes are listed, and the cell looked up below belongs to
    // a listed mode.
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    Steps(20);
    Shoot("Popup_SelectMode", *picker);
    engine::SceneObject* pvp = picker->CellOf(RoomMode::PVP);
    ASSERT_TRUE(pvp && pvp->Search("Cell"));
    Tap(*pvp->Search("Cell"));
    // Three waits, each resting on the one before: the scene exists with its map loaded, then it
    // is initialised and the loading is over, then it has units. The second and third no longer
    // test Get() for null.
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->mapLoaded; }));
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get()->initted && !GameManager::Get().isLoading(); }));
    ASSERT_TRUE(StepUntil([] { return !Scene_Game::Get()->units().empty(); }, 0.05f));
    ShootOpenPopups("match-");
    // What opens with the match has to be gone before the picture of the match itself; it is shot
    // first, while it still shows.
    ASSERT_TRUE(StepUntil(NoPopupOpen, 0.05f));
    Steps(30, 0.05f);
    Settle();
    Shoot("match");
    // The match's settings, as its menu button opens them.
    Scene_Game::Get()->OnSettings();
    Popup_Menu* settings = WaitForPopup<Popup_Menu>();
    ASSERT_NE(settings, nullptr);
    Steps(30);
    Shoot("match-Popup_Menu", *settings);
    settings->OnCancel();

    ASSERT_TRUE(StepUntil([] { return Room::Get() && Room::Get()->state == RoomState::ENDED; }, 0.05f));
    Popup_GameResult* result = WaitForPopup<Popup_GameResult>();
    ASSERT_NE(result, nullptr);
    Steps(200);
    Shoot("Popup_GameResult", *result);
    // The statistics are opened from the result popup, so the result is shot first.
    result->OnStatistics();
    Popup_GameResult_Statistics* statistics = WaitForPopup<Popup_GameResult_Statistics>();
    ASSERT_NE(statistics, nullptr);
    Shoot("Popup_GameResult_Statistics", *statistics);
}

TEST_P(GalleryTest, TheSinglePlayResult) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    Tap(lobby->Owner().GetComponentInChildren<Tab_Home>()->btPlay->Owner());
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    ASSERT_NE(picker->CellOf(RoomMode::SINGLE_LIMITED), nullptr);
    // Its first moment, the match's clock held so that every run shows the
    // same: the opening has dealt the cards in, its banner still shows.
    matchClockStopped_ = true;
    // The clock is already held when the tap starts the match, so no match time passes before the
    // picture.
    Tap(*picker->CellOf(RoomMode::SINGLE_LIMITED)->Search("Cell"));
    ASSERT_TRUE(StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->initted; }));
    Settle();
    Steps(60);
    Settle();
    Shoot("match-single");
    ShootOpenPopups("match-single-");
    // The result popup comes only once the match has ended, so the clock has to run again first.
    matchClockStopped_ = false;
    Steps(100, 0.05f);
    Popup_GameResult_SinglePlay* result = WaitForPopup<Popup_GameResult_SinglePlay>();
    ASSERT_NE(result, nullptr);
    Steps(100);
    Shoot("Popup_GameResult_SinglePlay", *result);
}

// The room list, the form, and a room joined from the list with its master
// in it: the room lobby with two players.
TEST_P(GalleryTest, TheRooms) {
    Scene_Lobby* lobby = EnterLobby();
    ASSERT_NE(lobby, nullptr);
    Tap(lobby->Owner().GetComponentInChildren<Tab_Home>()->btRoomList->Owner());
    Popup_Rooms* rooms = WaitForPopup<Popup_Rooms>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !rooms->listed().empty(); }));
    Steps(10);
    Shoot("Popup_Rooms", *rooms);

    rooms->OnCreateRoom();
    Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !picker->listedModes().empty(); }));
    Steps(10);
    Shoot("Popup_SelectMode-friendship", *picker);
    Tap(*picker->CellOf(RoomMode::FRIENDSHIP_PVP)->Search("Cell"));
    Popup_CreateRoom* form = WaitForPopup<Popup_CreateRoom>();
    ASSERT_NE(form, nullptr);
    Shoot("Popup_CreateRoom", *form);
    // The form was opened for its picture alone; the test returns to the room list and joins a
    // room from there.
    form->Hide();
    Steps(30);

    int row = -1;
    for (std::size_t i = 0; i < rooms->listed().size(); ++i) {
        // Looks for a room without a secret that admits level 1. The loop does not stop at a
        // match, so the last one wins: with rows 0 and 2 fitting, row is 2. With none it stays -1
        // and the assertion below fails.
        if (!rooms->listed()[i]->hasSecret && rooms->listed()[i]->minLevel <= 1) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    rooms->OnRow(row);
    Popup_ModeLobby* room = WaitForPopup<Popup_ModeLobby>();
    ASSERT_NE(room, nullptr);
    Steps(20);
    Shoot("Popup_ModeLobby", *room);
}

}  // namespace
}  // namespace gallery
