/*
 * Hands SceneName to the scene loader once, from OnStart, with no condition.
 */
#include "app/components/NextScene.h"

#include "engine/Fields.h"
#include "engine/Scenes.h"

void NextScene::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("SceneName", SceneName);
}

void NextScene::OnStart() {
    engine::Scenes::Get().Load(SceneName);
}
