#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "state/MyPlayer.h"
#include "ui/Popup_Input.h"

namespace gallery {

// The popups the road tests open with what fills them: the rest are opened
// here over the lobby.
inline const std::set<std::string>& OpenedOnARoad() {
    static const std::set<std::string> names = {
        "Popup_SelectMode", "Popup_GameResult", "Popup_GameResult_Statistics",
        "Popup_GameResult_SinglePlay", "Popup_Rooms", "Popup_CreateRoom", "Popup_ModeLobby"};
    return names;
}

inline std::vector<std::string> PopupTemplates() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CLIENT_SOURCE_DIR "/resources/Popups")) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::ranges::sort(names);
    return names;
}

// A few of the player's cards, as a reward shows them.
inline std::vector<TItem> SomeCards() {
    std::vector<TItem> cards;
    for (const TItem* card : MyPlayer::Get()->allCards()) {
        if (cards.size() < 3) cards.push_back(MyPlayer::Get()->GetOrCreateItem(card->dataID));
    }
    return cards;
}

// What fills a popup the way the game opens it; the rest open bare, as
// their template makes them.
inline UIPopup* OpenFilled(const std::string& name) {
    GameManager& game = GameManager::Get();
    if (name == "Popup_Alert") return game.ShowAlert(Popup_Alert::Type::YES_NO, "Do you want to leave the game?");
    if (name == "Popup_Toast") {
        game.ShowToast("Saved.");
        return game.popups.Named(name).empty() ? nullptr : game.popups.Named(name).front();
    }
    if (name == "Popup_CenterLabel") {
        game.ShowCenterLabel("Wave 3", {1, 1, 1, 1});
        return game.popups.Named(name).empty() ? nullptr : game.popups.Named(name).front();
    }
    UIPopup* popup = game.ShowPopup(name);
    if (auto* reveal = dynamic_cast<Popup_GotItems*>(popup)) reveal->Initialize(0, SomeCards(), "Rewards", {});
    if (auto* simple = dynamic_cast<Popup_GotItems_Simple*>(popup)) simple->Initialize(SomeCards(), "Rewards", {});
    if (auto* input = dynamic_cast<Popup_Input*>(popup)) input->SetDesc("Enter your nickname.");
    return popup;
}

}  // namespace gallery
