#include "app/components/DeactiveInTime.h"

#include "app/core/UtilityRoutines.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"

void DeactiveInTime::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("lifetime", lifetime);
}

void DeactiveInTime::OnEnable() {
    // The wait is a routine of this component, so deactivating the object ends it.
    Utility::Run(*this, [this] { Owner().SetActive(false); }, lifetime);
}
