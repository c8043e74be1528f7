/*
 * Clones one button per edge server in the last login result; a click stores that server's id and
 * loads the login scene again. The list is built once, in OnStart, from the template that OnCreate
 * has hidden.
 */
#include "popups/Popup_SelectChannel.h"

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "engine/Fields.h"
#include "engine/Preferences.h"
#include "engine/widgets/Button.h"

void Popup_SelectChannel::OnCreate() {
    UIPopup::OnCreate();
    if (cellTemplate) cellTemplate->SetActive(false);
}

void Popup_SelectChannel::OnStart() {
    UIPopup::OnStart();
    const GameManager& hub = GameManager::Get();
    if (!cellTemplate || !hub.loginResult) return;
    for (const TEdgeServer& server : hub.loginResult->edgeServers) {
        engine::SceneObject& cell = Utility::Clone(*cellTemplate, true);
        Utility::SetChildText(cell, "Name", server.name);
        if (auto* button = cell.GetComponent<engine::Button>()) {
            // The id is copied, so a later click needs nothing from the login result.
            Utility::SetOnClick(*button, [id = server.id] {
                GameManager::Get().PlayClick();
                Choose(id);
            });
        }
    }
}

void Popup_SelectChannel::Choose(int serverID) {
    engine::Preferences& preferences = engine::Preferences::Get();
    preferences.SetInt(kSelectedServerKey, serverID);
    // Saved before the scene change, so the choice is already stored when the login scene starts.
    preferences.Save();
    GameManager::Get().GoScene("Scene_Login", true);
}

void Popup_SelectChannel::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("cellTemplate", cellTemplate);
}
