/*
 * Builds one achievement record from its definition node and gives access to records by id. The
 * constructor runs the shared base reading with this type's field list, then takes what that list
 * leaves out: the picture and the reward lines. Get keeps nothing itself and passes the id on to
 * ResourceManager.
 */
#include "data/ResourceAchievement.h"

#include "data/ResourceManager.h"

namespace {

const FieldBinder<ResourceAchievement>& Fields() {
    using R = ResourceAchievement;
    // Built once, at the first call, even if several threads arrive together; later records share
    // it.
    static const FieldBinder<R> fields{ResourceBase::BaseFields<R>(),
                                       {
                                           BindField<R>("parentID", &R::parentID),
                                           BindField<R>("type", &R::type),
                                           BindField<R>("category", &R::category),
                                           BindField<R>("visible", &R::visible),
                                           BindField<R>("initialOpen", &R::initialOpen),
                                           BindField<R>("completeParam1", &R::completeParam1),
                                           BindField<R>("completeParam2", &R::completeParam2),
                                           BindField<R>("completeParam3", &R::completeParam3),
                                           BindField<R>("completeParam4", &R::completeParam4),
                                           BindField<R>("group", &R::group),
                                           BindField<R>("rewardGooglePoint", &R::rewardGooglePoint),
                                           BindField<R>("googleAchievementID", &R::googleAchievementID),
                                           BindField<R>("webURL", &R::webURL),
                                           BindField<R>("seasonID", &R::seasonID),
                                           BindField<R>("seasonScore", &R::seasonScore),
                                       }};
    return fields;
}

}  // namespace

ResourceAchievement::ResourceAchievement(const SmartXmlNode& node) {
    Read(*this, Fields(), node);
    sprite = SpriteRef(node.GetChildText("Sprite"));
    // Reward lines are appended in the order they are visited. An exception from a bad one leaves
    // the constructor, so a half-read record never reaches the caller.
    node.ForEachChildAttributes("AddItem", ResourceItem::AddItem::kAttributes, [this](const auto attributes) {
        addItems.push_back(ResourceItem::AddItem::Of(attributes));
    });
}

const ResourceAchievement* ResourceAchievement::Get(std::int32_t id) {
    return ResourceManager::Get().GetAchievementByID(id);
}
