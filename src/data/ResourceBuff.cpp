/*
 * Builds a buff record: first the shared base reading with the buff's own field list, then the
 * picture and the two prefabs, which that list leaves out. Get passes the id on to
 * ResourceManager.
 */
#include "data/ResourceBuff.h"

#include "data/ResourceManager.h"

namespace {

const FieldBinder<ResourceBuff>& Fields() {
    using R = ResourceBuff;
    static const FieldBinder<R> fields{ResourceBase::BaseFields<R>(),
                                       {
                                           BindField<R>("time", &R::time),
                                           BindField<R>("sound", &R::sound),
                                           BindField<R>("statParam1", &R::statParam1),
                                           BindField<R>("statParam2", &R::statParam2),
                                           BindField<R>("statParam3", &R::statParam3),
                                       }};
    return fields;
}

}  // namespace

ResourceBuff::ResourceBuff(const SmartXmlNode& node) {
    Read(*this, Fields(), node);
    // Needs the id that Read has just set: buff 12 gets the fallback "Units/Buffs/buff_12.png".
    sprite = SpriteRef(node.GetChildText("Sprite"), "Units/Buffs/buff_" + std::to_string(id) + ".png");
    prefab = TemplateRef(node.GetChildText("Prefab"));
    skillPrefab = TemplateRef(node.GetChildText("SkillPrefab"));
}

const ResourceBuff* ResourceBuff::Get(std::int32_t dataID) { return ResourceManager::Get().GetBuffByID(dataID); }
