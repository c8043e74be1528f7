#include "battle/MapPrototypes.h"

#include <algorithm>

#include "app/GameManager.h"
#include "data/ResourceUnit.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/RecordCopy.h"
#include "ui/Popup_Select.h"

namespace {

// The reply's status through the hub; a time-out (no reply) counts as a failure.
template <class Result>
bool Succeeded(const Client::PacketPtr& reply) {
    const std::optional<Result> result = reply ? Utility::Get<Result>(*reply) : std::nullopt;
    if (!result) return false;
    return GameManager::Get().HandleCommonStatus(result->status, result->message);
}

}  // namespace

void MapBuildingItem::Initialize(std::optional<TBuilding> tbuilding) {
    tbuilding_ = std::move(tbuilding);
    Refresh();
}

void MapBuildingItem::Refresh() {
    if (!tbuilding_) return;
    const ResourceUnit* unit = ResourceUnit::Get(tbuilding_->dataID);
    engine::Image* icon = imgIcon.Get();
    if (!unit || !icon) return;
    if (const std::shared_ptr<const engine::Sprite> picture = unit->sprite.Get()) icon->sprite = *picture;
}

void MapBuildingItem::OnClick() {
    if (tbuilding_) {
        GetBuildingReward request;
        request.buildingID = id;
        WorldClient::Get().SendPacket(
            Packet::Type::GetBuildingReward, request,
            [self = engine::Handle<MapBuildingItem>(this)](const Client::PacketPtr& reply) {
                if (!Succeeded<GetBuildingReward::Result>(reply)) return;
                if (MapBuildingItem* slot = self.Get()) slot->Refresh();
            },
            true);
        return;
    }
    auto* select = GameManager::Get().ShowPopup<Popup_Select>();
    if (!select) return;
    select->Initialize("건물 짓기", "", {"훈련소", "건물 2"},
                       [self = engine::Handle<MapBuildingItem>(this)](int choice) {
                           if (MapBuildingItem* slot = self.Get()) slot->OnBuildingChosen(choice);
                       });
}

void MapBuildingItem::OnBuildingChosen(int choice) {
    if (choice != 0 && choice != 1) return;
    TBuilding building;
    building.id = id;
    building.dataID = kFirstBuildingDataID + choice;
    PutBuilding request;
    request.building = std::make_unique<TBuilding>(CopyRecord(building));
    WorldClient::Get().SendPacket(
        Packet::Type::PutBuilding, request,
        [self = engine::Handle<MapBuildingItem>(this), building = std::make_shared<TBuilding>(std::move(building))](
            const Client::PacketPtr& reply) {
            if (!Succeeded<PutBuilding::Result>(reply)) return;
            if (MapBuildingItem* slot = self.Get()) slot->Initialize(CopyRecord(*building));
        },
        true);
}

void MapBuildingItem::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("id", id);
    fields.Field("imgIcon", imgIcon);
}

bool PlacingArea::KeyPairChecker(const std::vector<std::string>& keys) const {
    if (keys.empty() && KeyPair.empty()) return true;
    return std::ranges::any_of(KeyPair, [&keys](const std::string& key) { return std::ranges::find(keys, key) != keys.end(); });
}

void PlacingArea::OnStart() {
    if (KeyPair.empty()) KeyPair.emplace_back();
}

void PlacingArea::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("KeyPair", KeyPair);
    fields.Field("Snap", Snap);
}

void PlayerUnit::HandleAttacked(int damage) {
    hp -= damage;
    if (hp <= 0) {
        hp = 0;
        Owner().Destroy();
        return;
    }
    Refresh();
}

void PlayerUnit::Heal(int amount) {
    hp = std::min(maxHP, hp + amount);
    Refresh();
}

void PlayerUnit::Refresh() {
    if (engine::Slider* slider = sliderHP.Get()) {
        slider->SetValue(maxHP > 0 ? static_cast<float>(hp) / static_cast<float>(maxHP) : 0.0f);
    }
}

void PlayerUnit::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("sliderHP", sliderHP);
    fields.Field("hp", hp);
    fields.Field("maxHP", maxHP);
}
