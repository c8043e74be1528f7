/*
 * Registers a component as a listener when it starts and undoes that on destruction.
 */
#include "app/EventBehaviour.h"

#include "app/GameManager.h"
#include "net/WorldClient.h"

void EventBehaviour::OnStart() {
    GameManager::Get().AddListener(*this);
    listening_ = true;
    listeningToWorld_ = listenWorldEvents();
    if (listeningToWorld_) WorldClient::Get().AddListener(*this);
    Refresh();
}

void EventBehaviour::OnDestroy() {
    // Without a first frame nothing was registered, so nothing is removed.
    if (!listening_) return;
    GameManager::Get().RemoveListener(*this);
    if (listeningToWorld_) WorldClient::Get().RemoveListener(*this);
}
