#pragma once

#include <any>
#include <string>
#include <string_view>

#include "app/core/GameEventType.h"

class EventPublisher;
class MyPlayer;
class Room;
class UIPopup;

// What the player-state models ask of the application hub. The hub sits
// above them (it makes the player and the room and owns both), so they reach
// it only through this interface, which the hub installs as soon as it
// exists. Popups and alerts go through the toolkit's PopupHost, which the
// hub installs too. With no host installed, as in the models' own tests of
// other parts, whatever the hub would have done is skipped.
//
// Main thread only.
class StateHost {
public:
    // The installed host, or null.
    static StateHost* Get();
    // Null uninstalls it.
    static void Set(StateHost* host);

    // Raises an event without arguments on the hub's publisher, when there is a hub.
    static void Dispatch(GameEventType type);
    // The same with one argument.
    static void Dispatch(GameEventType type, std::any first);
    // The hub's report of a server result (an OK alert with a non-empty
    // message when `verbose`); without a hub only the status is judged.
    // True when the status is a success.
    static bool CommonStatus(int status, std::string_view message, bool verbose);
    // The hub's toast, when there is a hub.
    static void Toast(const std::string& text);

    // The hub's own publisher, on which every event of the models is raised.
    virtual EventPublisher& Events() = 0;

    // The joined room and the signed-in player, or null.
    virtual Room* room() = 0;
    virtual MyPlayer* myPlayer() = 0;

    // The scene loader's faded change to that scene, without a completion action.
    virtual void LoadScene(std::string_view sceneName) = 0;

    // Starts that music unless it plays already; an empty name stops it.
    virtual void PlayMusic(std::string_view name) = 0;

    // The newest open popup of that class, or null.
    virtual UIPopup* GetPopup(std::string_view className) = 0;

    // The hub's common status handling with another alert allowed and no
    // centre label, which is how every model reports a server result. A
    // host that reports nothing only judges the status.
    virtual bool HandleCommonStatus(int status, std::string_view message, bool verbose);
    // The hub's toast; a host without one shows nothing.
    virtual void ShowToast(const std::string&) {}

protected:
    ~StateHost() = default;
};
