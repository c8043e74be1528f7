/*
 * Checks two scene tools: box triggers that report contact between objects, and cloning and
 * reparenting of object trees. Overlaps are read after frames have run, while clones and
 * transforms are checked straight after the call.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Collider2D.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"

namespace engine {
namespace {

using SceneToolsTest = testing::EngineTest;

// Keeps the names of the other objects in order and never clears them, so a contact reported twice
// would show up as a second entry.
class Touches : public Component, public TriggerHandler2D {
public:
    void OnTriggerEnter2D(BoxCollider2D& other) override { entered.push_back(other.Owner().Name()); }
    void OnTriggerExit2D(BoxCollider2D& other) override { left.push_back(other.Owner().Name()); }
    std::vector<std::string> entered;
    std::vector<std::string> left;
};

TEST_F(SceneToolsTest, TriggerBoxesReportEnteringOnceOnBothSidesAndLeaving) {
    SceneObject& shot = SceneObject::Create("Shot");
    SceneObject& monster = SceneObject::Create("Monster");
    shot.Transform().SetPosition({0, 0, 0});
    monster.Transform().SetPosition({300, 0, 0});
    shot.AddComponent<BoxCollider2D>().size = {20, 20};
    monster.AddComponent<BoxCollider2D>().size = {100, 100};
    Touches& shotTouches = shot.AddComponent<Touches>();
    Touches& monsterTouches = monster.AddComponent<Touches>();
    Frame();
    EXPECT_TRUE(shotTouches.entered.empty());

    // The centres are 55 apart and the half widths add up to 10 + 50 = 60. Three frames of contact
    // must still give one entry on each side.
    shot.Transform().SetPosition({245, 0, 0});  // edges 10 and 50 from the centres: they overlap
    Frame(3);
    EXPECT_EQ(shotTouches.entered, (std::vector<std::string>{"Monster"}));
    EXPECT_EQ(monsterTouches.entered, (std::vector<std::string>{"Shot"}));

    // The shot's half width drops from 10 to 1, so the boxes reach 1 + 50 = 51, less than the 55
    // between them. The position stays the same, so the scale alone ends the contact.
    shot.Transform().SetLocalScale({0.1f, 0.1f, 1});  // boxes shrink with their object
    shot.Transform().SetPosition({245, 0, 0});
    Frame();
    EXPECT_EQ(monsterTouches.left, (std::vector<std::string>{"Shot"}));
}

class Clickable : public Component {};

TEST_F(SceneToolsTest, ACloneCanLeaveOutOneComponentTypeAndReparentingKeepsTheWorldPosition) {
    ComponentTypes::Get().Register<Clickable>("Clickable");
    ComponentTypes::Get().Register<BoxCollider2D>("BoxCollider2D");
    SceneObject& cell = SceneObject::Create("Cell");
    cell.AddComponent<Clickable>();
    cell.AddComponent<BoxCollider2D>();
    // A second Clickable on a child shows that the type is left out of the whole subtree, not just
    // the root.
    SceneObject::Create("Icon", &cell).AddComponent<Clickable>();

    SceneObject& picture = SceneObject::CloneWithout<Clickable>(cell, nullptr);
    EXPECT_EQ(picture.GetComponentInChildren<Clickable>(true), nullptr);
    EXPECT_NE(picture.GetComponent<BoxCollider2D>(), nullptr);
    ASSERT_NE(picture.FindChild("Icon"), nullptr);
    EXPECT_NE(cell.FindChild("Icon")->GetComponent<Clickable>(), nullptr);  // the original keeps them

    SceneObject& board = SceneObject::Create("Board");
    board.Transform().SetPosition({100, 200, 0});
    board.Transform().SetLocalScale({2, 2, 1});
    picture.Transform().SetPosition({30, 40, 0});
    picture.SetParent(&board);
    EXPECT_EQ(picture.Transform().Position(), (Vec3{30, 40, 0}));
    // The world position stays, so the local one is worked out through the board: (30 - 100) / 2 =
    // -35 and (40 - 200) / 2 = -80.
    EXPECT_EQ(picture.Transform().LocalPosition(), (Vec3{-35, -80, 0}));
}

}  // namespace
}  // namespace engine
