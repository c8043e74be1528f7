/*
 * Builds one row per mission of the season pass by cloning a template row and filling its labels
 * from the definition and the player's record. It draws nothing while the player, the template or
 * the pass definition is missing.
 */
#include "popups/Panel_SeasonPass.h"

#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityFormat.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Layout.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

void Panel_SeasonPass::OnStart() {
    EventBehaviour::OnStart();
    // Hiding the template does not hide its copies, since Refresh switches each one on itself.
    PopupParts::SetShown(rowTemplate, false);
}

// This only adds rows and removes none, so it must do its work once per panel; another full run
// would list every mission twice.
void Panel_SeasonPass::Refresh() {
    const MyPlayer* player = MyPlayer::Get();
    engine::SceneObject* row = rowTemplate.Get();
    if (player == nullptr || row == nullptr) return;
    const ResourceItem* pass = ResourceItem::Get(kPassID);
    if (pass == nullptr) return;
    for (const ResourceAchievement& mission : ResourceManager::Get().achievements) {
        if (mission.seasonID != pass->id) continue;
        const TAchievement* record = player->GetAchievement(mission.id);
        engine::SceneObject& copy = engine::SceneObject::Clone(*row, row->Parent());
        copy.SetActive(true);
        PopupParts::SetText(Utility::Get<engine::Label>(copy, "Name"), mission.name.value_or(""));
        // A mission the player has no record of reads as zero progress, such as 0/5 for a goal of
        // 5.
        PopupParts::SetText(Utility::Get<engine::Label>(copy, "State"),
                            Utility::SFormat("{0}/{1}", record != nullptr ? record->param1 : 0, mission.completeParam1));
        // States past COMPLETED keep the mark too, so it stays on when a mission moves further.
        PopupParts::SetShown(Utility::Get(copy, "Done"),
                             record != nullptr && record->state >= ResourceAchievement::State::COMPLETED);
    }
    // The rows came after the last layout pass.
    if (auto* layout = Owner().GetComponentInChildren<engine::LayoutGroup>(true)) {
        layout->SetEnabled(false);
        layout->SetEnabled(true);
    }
}

void Panel_SeasonPass::DescribeFields(engine::Fields& fields) { fields.Field("rowTemplate", rowTemplate); }
