/*
 * Gives the screens one shared instance and bounds-checked access to its grade tables. Get returns
 * the instance while the handle still finds it and otherwise builds one from the template, so a
 * destroyed holder is replaced on the next call. Callers must be ready for null.
 */
#include "app/components/GlobalData.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"

namespace {

engine::Handle<GlobalData> singleton;

// Null for a negative index or one past the end: in a list of three, 2 is the last that gives an
// element. The pointer leads into the list itself, so it must not outlive a change to it.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

}  // namespace

GlobalData* GlobalData::Get() {
    if (GlobalData* existing = singleton.Get()) return existing;
    // Instantiating needs a running engine, so this comes before the template is touched and
    // returns without logging.
    if (!engine::Engine::Exists()) return nullptr;
    const std::shared_ptr<const engine::Template> prefab = engine::Template::Load("GlobalData");
    if (!prefab) {
        // The failure is not remembered: the next call tries to load again and logs again.
        engine::Log::Error("GlobalData: the template \"GlobalData\" is missing");
        return nullptr;
    }
    engine::SceneObject& instance = prefab->Instantiate();
    instance.KeepAcrossLoads();
    singleton = instance.GetComponent<GlobalData>();
    return singleton.Get();
}

engine::Sprite GlobalData::GetGradeSprite(int grade) const {
    const engine::Sprite* sprite = At(spriteGrades, grade);
    return sprite != nullptr ? *sprite : engine::Sprite{};
}

engine::Color GlobalData::GetGradeColor(int grade) const {
    const engine::Color* color = At(colorGrades, grade);
    return color != nullptr ? *color : engine::Color{0, 0, 0, 0};
}

void GlobalData::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("matSprite", matSprite);
    fields.Field("matGrayscale", matGrayscale);
    fields.Field("spriteItemUnknown", spriteItemUnknown);
    fields.Field("spriteClanEmblemUnknown", spriteClanEmblemUnknown);
    fields.Field("spriteEmblemDefault", spriteEmblemDefault);
    fields.Field("spriteRuby", spriteRuby);
    fields.Field("spriteCoin", spriteCoin);
    fields.Field("spriteClanToken", spriteClanToken);
    fields.Field("colorGrades", colorGrades);
    fields.Field("spriteGrades", spriteGrades);
    fields.Field("spriteGradeTags", spriteGradeTags);
}
