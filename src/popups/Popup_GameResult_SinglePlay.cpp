/*
 * Shows how a single-play match ended, with two decks and the rewards, and leads back to the
 * lobby. Initialize does all the filling in one pass; its two-argument form drops the number, as
 * there is no hero gauge to start from it. OnCancel does nothing, so the way out is OnTown, which
 * destroys the room.
 */
#include "popups/Popup_GameResult_SinglePlay.h"

#include <vector>

#include "app/GameManager.h"
#include "app/SceneLoader.h"
#include "app/components/GlobalData.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/widgets/Material.h"
#include "popups/MatchResultHooks.h"
#include "popups/Panel_Deck.h"
#include "popups/ResultParts.h"
#include "state/Room.h"

void Popup_GameResult_SinglePlay::OnCreate() {
    UIPopup::OnCreate();
    // Keeps the template itself from showing as a reward before Initialize passes it to
    // FillRewardRow.
    if (rewardCellTemplate) rewardCellTemplate->SetActive(false);
}

void Popup_GameResult_SinglePlay::Initialize(Room& room, int) { Initialize(room); }

void Popup_GameResult_SinglePlay::Initialize(Room& room) {
    // Wave 1 means that no wave was completed. Any other value counts as a success and reports one
    // wave less, so 6 reads as 5 completed.
    const bool failed = room.troom.wave == 1;
    MatchResultHooks::PlayResultSound(failed ? MatchResultHooks::Sound::Lose : MatchResultHooks::Sound::Win);
    if (engine::Label* wave = txtWave.Get()) {
        wave->text = failed ? LocalizerUtility::L("WaveFailed_F") : LocalizerUtility::L("WaveCompleted_F", room.troom.wave - 1);
    }
    const GlobalData* global = GlobalData::Get();
    // The portrait turns grey only after a failure, and only if the deck, its portrait and
    // GlobalData all exist.
    if (Panel_Deck* deck = myDeck.Get(); failed && deck && deck->imgHeroPortraitIcon && global) {
        deck->imgHeroPortraitIcon->material = engine::Material::Load(global->matGrayscale);
    }

    // Held in a named pointer, so that the raw pointer stored in the list below stays valid
    // through the loop.
    const Room::PlayerPtr other = room.otherTRoomPlayer();
    const std::pair<Panel_Deck*, const TPlayer*> decks[] = {{myDeck.Get(), room.myTRoomPlayer().get()},
                                                             {myDeck2.Get(), other.get()}};
    for (const auto& [deck, player] : decks) {
        if (deck == nullptr) continue;
        deck->Refresh(player, true, false);
        // Both decks react to taps here. This follows Refresh, so it works on the deck as just
        // filled.
        result_parts::MakeCardsTappable(*deck);
    }

    // Every reward is listed, copies of the hero included. The pointers refer into the game's own
    // list, which must stay unchanged until the row is filled; without a game record the row is
    // empty and its flag false.
    std::vector<const TItem*> rewards;
    if (const TPlayer* me = room.myTRoomPlayer().get(); me && me->game) {
        for (const TItem& reward : me->game->rewards) rewards.push_back(&reward);
    }
    result_parts::FillRewardRow(rewardCellTemplate.Get(), rewards, !rewards.empty());
    result_parts::LogGameEnd(room);
}

void Popup_GameResult_SinglePlay::OnTown() {
    // The room goes before the lobby scene is requested, and must not be used after this.
    GameManager::Get().DestroyRoom();
    SceneLoader::Get().LoadScene("Scene_Lobby", nullptr, true);
}

// The result stays until the player leaves for the lobby.
void Popup_GameResult_SinglePlay::OnCancel() {}

bool Popup_GameResult_SinglePlay::InvokeAction(std::string_view action) {
    if (action == "OnTown") {
        OnTown();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_GameResult_SinglePlay::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("canvasGroup", canvasGroup);
    fields.Field("rewardCellTemplate", rewardCellTemplate);
    fields.Field("txtWave", txtWave);
    fields.Field("myDeck", myDeck);
    fields.Field("myDeck2", myDeck2);
}
