#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "popups/PlayerPicker.h"
#include "ui/UIPopup.h"

class Panel_Deck;
class Room;

// The waiting room of a friendship room (modes 7 and 8): both decks, the
// start button for the room master, the invitation while a seat is free,
// short chat lines as speech bubbles over the sender's deck, and the party
// promotion. Cancelling leaves the room. It belongs to the room that was
// joined when it opened; the hub replaces it when another room is joined,
// and it goes with the scene when the match starts. Main thread only.
class Popup_ModeLobby : public UIPopup {
public:
    static constexpr float kBubblePopSeconds = 0.3f;
    static constexpr float kBubbleHoldSeconds = 3.0f;
    static constexpr float kBubbleFadeSeconds = 1.0f;

    engine::Handle<Panel_Deck> myDeck;
    engine::Handle<Panel_Deck> opponentDeck;
    engine::Handle<engine::Label> txtMode;
    engine::Handle<engine::SceneObject> btInvite;
    engine::Handle<engine::SceneObject> btStartGame;
    // Each with a child "Text".
    engine::Handle<engine::CanvasGroup> myGroupSay;
    engine::Handle<engine::CanvasGroup> opponentGroupSay;
    engine::Handle<engine::InputField> inputChat;
    engine::Handle<engine::SceneObject> buttonPanel;

    // The room this lobby opened for while it is still the joined one; null
    // once it has gone or another room was joined.
    Room* room() const;

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    // Starts the match (the server decides whether this player may).
    void OnOK() override;
    // Closes, leaves the room and closes the room browser.
    void OnCancel() override;
    // Opens the friend picker while a seat is free (the friend list as a
    // choice list where the picker is not built).
    void OnInvite();
    // Invites the friend `playerID` to this room on this edge server.
    void InviteFriend(std::int64_t playerID);
    void OnChat();
    // Sends the chat line, trimmed, when it is not empty.
    void OnSubmitChat();
    void OnPromote();
    void SayCharacter(engine::CanvasGroup& groupSay, const std::string& text);
    void SetButtonPanel(bool isActive);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void PickFromFriendList(PlayerPicker::Callback invite);
    void ShowSay(std::int64_t playerID, const std::string& text);

    std::uint64_t roomSerial_ = 0;
};
