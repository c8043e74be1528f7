#include "app/components/DestroyInTime.h"

#include "app/core/CoroutineManager.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

void DestroyInTime::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("lifetime", lifetime);
}

void DestroyInTime::OnCreate() {
    // Not a routine of this object, which would end when it is deactivated.
    const engine::Handle<engine::SceneObject> target(Owner());
    CoroutineManager::PerformWithDelay(
        [target] {
            if (engine::SceneObject* object = target.Get()) object->Destroy();
        },
        lifetime);
}
