#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "net/schema/WireMessages.h"

namespace engine {
class Fields;
class Image;
class Slider;
}  // namespace engine

// Components a map scene may carry that no part of the match makes or
// calls. They work as told so that a scene holding them behaves; their
// controls are bound in the scene. Main thread only.

// A building slot of a map: an empty slot offers two buildings to put on
// it, a built one collects its reward, both from the world server.
class MapBuildingItem : public engine::Component {
public:
    // The two buildings an empty slot offers: their definitions are 1000 + choice.
    static constexpr std::int32_t kFirstBuildingDataID = 1000;

    // The slot's id (scene data).
    std::int32_t id = 0;
    engine::Handle<engine::Image> imgIcon;

    // The building on this slot; none for an empty one.
    const std::optional<TBuilding>& tbuilding() const { return tbuilding_; }

    void Initialize(std::optional<TBuilding> tbuilding);
    // Shows the building's unit picture; nothing for an empty slot.
    void Refresh();
    // Bound to the slot's button.
    void OnClick();
    // The answer to the building choice: 0 or 1 puts that building, -1 does nothing.
    void OnBuildingChosen(int choice);

    void DescribeFields(engine::Fields& fields) override;

private:
    std::optional<TBuilding> tbuilding_;
};

// A placing area with the keys it accepts.
class PlacingArea : public engine::Component {
public:
    std::vector<std::string> KeyPair{std::string()};
    // Scene data with no behaviour of its own.
    bool Snap = false;

    // True when both lists are empty, or when some key of `keys` is one of
    // KeyPair (exact comparison).
    bool KeyPairChecker(const std::vector<std::string>& keys) const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};

// A unit with hit points and a bar that shows them.
class PlayerUnit : public engine::Component {
public:
    engine::Handle<engine::Slider> sliderHP;
    int hp = 100;
    int maxHP = 100;

    // Hit points down by `damage`; at 0 or below the unit's object goes.
    void HandleAttacked(int damage);
    // Hit points up by `amount`, never past maxHP.
    void Heal(int amount);
    // The bar at hp / maxHP; empty for a maximum of 0.
    void Refresh();

    void DescribeFields(engine::Fields& fields) override;
};

// A deck-information component with no fields and no behaviour.
class DeckInfo : public engine::Component {};
