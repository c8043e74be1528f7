/*
 * Builds a ResourceUnit from one unit record in two passes: the bound fields in bulk, then the
 * image and prefab references, sizes, speed and type one by one. The second pass needs the id from
 * the first and has the last word on members that both set. Lookup by id goes through the
 * ResourceManager singleton.
 */
#include "data/ResourceUnit.h"

#include "data/ResourceManager.h"
#include "data/SmartXmlNodeExtensions.h"

using namespace SmartXmlNodeExtensions;

namespace {

const FieldBinder<ResourceUnit>& Fields() {
    using R = ResourceUnit;
    // One binder serves all units: it is created on the first call, starting from the base class's
    // fields, and only read after that.
    static const FieldBinder<R> fields{ResourceBase::BaseFields<R>(),
                                       {
                                           BindField<R>("type", &R::type),
                                           BindField<R>("width", &R::width),
                                           BindField<R>("height", &R::height),
                                           BindField<R>("hitWidth", &R::hitWidth),
                                           BindField<R>("hitHeight", &R::hitHeight),
                                           BindField<R>("scale", &R::scale),
                                           BindField<R>("sound", &R::sound),
                                           BindField<R>("hitSound", &R::hitSound),
                                           BindField<R>("moveSpeed", &R::moveSpeed),
                                           BindField<R>("skillHeroPrice", &R::skillHeroPrice),
                                           BindField<R>("skillBuffID", &R::skillBuffID),
                                           BindField<R>("cardID", &R::cardID),
                                           BindField<R>("particleScale", &R::particleScale),
                                       }};
    return fields;
}

}  // namespace

ResourceUnit::ResourceUnit(const SmartXmlNode& node) {
    Read(*this, Fields(), node);
    // Needs the id that Read has just filled in; for id 7 the fallbacks below are
    // "Units/unit_7.png" and "Units/unit_7_icon.png".
    const std::string number = std::to_string(id);
    prefab = TemplateRef(node.GetChildText("Prefab"));
    deadPrefab = TemplateRef(node.GetChildText("DeadPrefab"));
    sprite = SpriteRef(node.GetChildText("Sprite"), "Units/unit_" + number + ".png");
    spriteIcon = SpriteRef(node.GetChildText("SpriteIcon"), "Units/unit_" + number + "_icon.png");
    // From here on the assignments replace what Read stored, using the given default when the
    // child is absent. The defaults repeat the member initializers in the header, so change both
    // together.
    width = GetChildFloat(node, "Width", 96);
    height = GetChildFloat(node, "Height", 96);
    hitWidth = GetChildFloat(node, "HitWidth", 100);
    hitHeight = GetChildFloat(node, "HitHeight", 200);
    // The child is called "Speed", unlike the member.
    moveSpeed = GetChildFloat(node, "Speed", 800);
    type = GetChildEnum(node, "Type", Type::UNKNOWN);
}

const ResourceUnit* ResourceUnit::Get(std::int32_t id) { return ResourceManager::Get().GetUnitByID(id); }
