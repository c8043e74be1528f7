#include "app/Scene_Base.h"

#include "app/GameManager.h"
#include "engine/Fields.h"

void Scene_Base::DescribeFields(engine::Fields& fields) {
    UIPanel::DescribeFields(fields);
    fields.Field("trPopup", trPopup);
}

void Scene_Base::OnCreate() {
    // The hub first: the panel base registers with the hub's publisher.
    GameManager& hub = GameManager::Get();
    UIPanel::OnCreate();
    hub.HandleSceneEntered(*this);
}

void Scene_Base::OnDestroy() {
    GameManager::Get().HandleSceneLeft(*this);
    UIPanel::OnDestroy();
}
