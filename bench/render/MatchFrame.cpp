/*
 * Builds a match screen and moves it one step at a time, so that a renderer meets many small
 * changes in each frame. The constructor creates two boards that stay still, then monsters, shots
 * and damage labels, and keeps pointers to the moving ones. Step moves the monsters round a
 * rectangle, flies the shots towards them and floats the labels upwards. It uses neither a clock
 * nor random numbers, so the same number of steps gives the same picture on every run.
 */
#include "MatchFrame.h"

#include <cmath>
#include <string>

#include "BenchParts.h"
#include "engine/SceneObject.h"
#include "engine/platform/FaceArt.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextEffect.h"

using namespace engine;
using namespace bench_parts;

namespace {

constexpr int kMonsters = 80;
constexpr int kShots = 30;
constexpr int kLabels = 150;
constexpr int kLabelLife = 60;
// The monsters' path round the lower board, in points of the screen.
constexpr float kPathLength = 2 * (640 + 360);

// A point on the rectangle round the lower board, `distance` along it.
Vec2 OnPath(float distance) {
    // Wraps any distance from 0 up into one lap of 2000, so callers can let theirs grow. A
    // negative one would stay negative and leave the path. The sides run right, up, left and down:
    // 1200 is 200 along the third, at (-320 + 440, -620 + 360) = (120, -260).
    distance = std::fmod(distance, kPathLength);
    const Vec2 corner{-320, -620};
    if (distance < 640) return corner + Vec2{distance, 0};
    if (distance < 1000) return corner + Vec2{640, distance - 640};
    if (distance < 1640) return corner + Vec2{640 - (distance - 1000), 360};
    return corner + Vec2{0, 360 - (distance - 1640)};
}

void BuildBoard(SceneObject& root, float centreY, platform::Fonts& fonts) {
    // Shared by both boards and by later matches, so each grade's face is drawn once.
    static TexturePtr faces[6];
    SceneObject& board = Place("Board", root, {0.5f, 0.5f}, {0, centreY}, {600, 330});
    AddImage(board, Sliced("Images/UI/Panel", 14), {0.8f, 0.85f, 0.9f, 1}).type = Image::Type::Sliced;
    for (int slot = 0; slot < 15; ++slot) {
        const int grade = slot % 6;
        // Five columns by three rows; slot / 5 is meant to be a whole number. Slot 7 is column 2,
        // row 1, which is the board's centre (0, 0).
        const Vec2 at{-232.0f + 116.0f * static_cast<float>(slot % 5), 105.0f - 105.0f * static_cast<float>(slot / 5)};
        SceneObject& cell = Place("Slot", board, {0.5f, 0.5f}, at, {100, 100});
        AddImage(cell, Sprite(std::string("Images/Grades/") + kGrades[grade]));
        if (!faces[grade]) {
            faces[grade] = platform::MakeFace(fonts, {platform::FaceSpec::Shape::Card, "M" + std::to_string(grade + 1),
                                                      kGradeColors[grade], grade, 96});
        }
        AddImage(Place("Face", cell, {0.5f, 0.5f}, {0, 4}, {84, 84}), Sprite(faces[grade])).preserveAspect = true;
        Label& level = AddLabel(Place("Level", cell, {0.5f, 0}, {0, 10}, {100, 22}), "Lv." + std::to_string(1 + slot % 5), 18);
        level.Owner().AddComponent<Outline>();
        // Makes as many pips as the level says: slot 7 reads Lv.3 and gets pips 0, 1 and 2.
        for (int pip = 0; pip <= slot % 5; ++pip) {
            AddImage(Place("Pip", cell, {0, 1}, {12.0f + 12.0f * static_cast<float>(pip), -10}, {10, 10}), Sprite(),
                     {1, 0.9f, 0.3f, 1});
        }
    }
}

}  // namespace

MatchFrame::MatchFrame(platform::Fonts& fonts) {
    SceneObject& root = SceneObject::Create("Match");
    root.AddComponent<Canvas>();
    root.AddComponent<CanvasScaler>();
    SceneObject& map = Place("Map", root, {0, 0}, {}, {});
    map.Transform().SetAnchors({0, 0}, {1, 1});
    map.Transform().SetSizeDelta({0, 0});
    AddImage(map, Sliced("Images/UI/PanelDark", 12), {0.35f, 0.5f, 0.35f, 1}).type = Image::Type::Sliced;
    BuildBoard(root, 360, fonts);
    BuildBoard(root, -260, fonts);

    // One texture serves all the monsters, but unlike the card faces it is made anew for each
    // match.
    const TexturePtr body = platform::MakeFace(fonts, {platform::FaceSpec::Shape::Hero, "", {0.6f, 0.3f, 0.3f, 1}, 0, 64});
    for (int i = 0; i < kMonsters; ++i) {
        SceneObject& monster = Place("Monster", root, {0.5f, 0.5f}, {}, {56, 56});
        AddImage(monster, Sprite(body));
        SceneObject& bar = Place("PanelHP", monster, {0.5f, 1}, {0, 8}, {50, 7});
        AddImage(bar, Sprite(), {0.1f, 0.1f, 0.1f, 0.8f});
        Image& hitPoints = AddImage(Place("HP", bar, {0.5f, 0.5f}, {}, {48, 5}), Sprite(), {0.9f, 0.2f, 0.2f, 1});
        hitPoints.type = Image::Type::Filled;
        hitPoints.fillMethod = Image::FillMethod::Horizontal;
        // Spreads the monsters evenly round the path, 2000 / 80 = 25 points apart.
        monsters_.push_back({&monster, &hitPoints, static_cast<float>(i) * kPathLength / kMonsters});
    }
    for (int i = 0; i < kShots; ++i) {
        SceneObject& shot = Place("Shot", root, {0.5f, 0.5f}, {}, {20, 20});
        AddImage(shot, Sprite("Images/Icons/Ruby"));
        // Starts the shots at 30 even stages of flight, so they don't all leave together.
        shots_.push_back({&shot, static_cast<float>(i) / kShots});
    }
    for (int i = 0; i < kLabels; ++i) {
        SceneObject& text = Place("Damage", root, {0.5f, 0.5f}, {}, {120, 30});
        // Gives numbers from 10 to 999. As 37 and 990 share no factor, all 150 texts differ.
        Label& label = AddLabel(text, std::to_string(10 + (i * 37) % 990), 24);
        label.color = {1, 0.95f, 0.6f, 1};
        text.AddComponent<Outline>();
        // Whole-number division spreads the ages over 0 to 59, two or three labels to each, so
        // they fade at different times.
        labels_.push_back({&text, &label, (i * kLabelLife) / kLabels});
    }
    // The moving objects were all created at the same point; this first step puts them in place
    // before anything is drawn.
    Step();
}

void MatchFrame::Step() {
    ++frame_;
    for (std::size_t i = 0; i < monsters_.size(); ++i) {
        Monster& monster = monsters_[i];
        monster.distance += 1.5f;
        monster.object->Transform().SetAnchoredPosition(OnPath(monster.distance));
        // Each bar climbs from 0.2 to just under 1 in 200 steps and drops back, seven steps apart
        // from its neighbour. In frame 1, monster 3 is at 22, so 0.2 + 0.8 * 22 / 200 = 0.288.
        monster.hitPoints->SetFillAmount(0.2f + 0.8f * static_cast<float>((frame_ + static_cast<int>(i) * 7) % 200) / 200);
    }
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        Shot& shot = shots_[i];
        // A flight takes 30 steps and then starts again from the board.
        shot.progress = std::fmod(shot.progress + 1.0f / 30, 1.0f);
        const Vec2 from{-250.0f + 100.0f * static_cast<float>(i % 6), -260};
        // Reads distances already moved on in this step, so the monsters' loop has to come first.
        // Shot 27 wraps round to monster 81 % 80 = 1.
        const Vec2 to = OnPath(monsters_[(i * 3) % monsters_.size()].distance);
        shot.object->Transform().SetAnchoredPosition(from + (to - from) * shot.progress);
    }
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        Floating& floating = labels_[i];
        floating.age = (floating.age + 1) % kLabelLife;
        const Vec2 start = OnPath(static_cast<float>(i) * kPathLength / kLabels);
        floating.object->Transform().SetAnchoredPosition(start + Vec2{0, static_cast<float>(floating.age)});
        // The label rises one point per step and fades from 1 at age 0 to 1/60 at age 59, then
        // starts again.
        floating.label->SetAlpha(1 - static_cast<float>(floating.age) / kLabelLife);
    }
}
