/*
 * Checks how a canvas scales to the screen and how sprites and materials are read from JSON. The
 * scaler is tried alone on a table of screen sizes, then together with a Canvas on a real Engine.
 * The JSON tests go through get<>(), and for sprites also back again, covering the short form, a
 * bare name, and the long form, an object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../EngineFixture.h"
#include "engine/Resources.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Material.h"
#include "engine/widgets/Sprite.h"

namespace engine {
namespace {

// A match of 0 follows the width alone, 1 the height alone, and values between blend the two.
struct ScalerCase {
    Vec2 screen;
    float match;
    float scale;
};

class CanvasScalerTest : public ::testing::TestWithParam<ScalerCase> {};

// The blend is made on the logarithms of the ratios. For 360 x 2560 these are 0.5 and 2, whose
// logarithms cancel out to a scale of 1; a plain average would give 1.25.
TEST_P(CanvasScalerTest, BlendsWidthAndHeightRatiosLogarithmically) {
    CanvasScaler scaler;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = GetParam().match;
    EXPECT_NEAR(scaler.ScaleFactor(GetParam().screen), GetParam().scale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasScalerTest,
                         ::testing::Values(ScalerCase{{720, 1280}, 0, 1}, ScalerCase{{1440, 2560}, 0.5f, 2},
                                           ScalerCase{{360, 1280}, 0, 0.5f}, ScalerCase{{360, 1280}, 1, 1},
                                           // Half as wide, twice as tall: a half-way match cancels out.
                                           ScalerCase{{360, 2560}, 0.5f, 1},
                                           // A screen of no size scales nothing.
                                           ScalerCase{{0, 0}, 0.5f, 1}));

TEST(CanvasTest, AScreenCanvasCoversTheScreenAtItsScale) {
    Engine engine;
    engine.SetScreenSize({1440, 2560});
    SceneObject& root = SceneObject::Create("Canvas");
    // An offset that FitToScreen has to undo, or the corners below would be off by it.
    root.Transform().SetAnchoredPosition({50, 50});
    root.AddComponent<CanvasScaler>().matchWidthOrHeight = 0;
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.FitToScreen();
    // The size is in canvas units: 1440 / 720 gives a scale of 2, and 2560 / 2 = 1280. The world
    // corners are in screen pixels, with 0 the lower left and 2 the upper right.
    EXPECT_EQ(root.Transform().Size(), (Vec2{720, 1280}));
    const auto corners = root.Transform().WorldCorners();
    EXPECT_EQ(corners[0], (Vec2{0, 0}));
    EXPECT_EQ(corners[2], (Vec2{1440, 2560}));

    // In world space the canvas keeps the place it was given, so the same call must leave it
    // alone.
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    root.Transform().SetAnchoredPosition({5, 5});
    canvas.FitToScreen();
    EXPECT_EQ(root.Transform().AnchoredPosition(), (Vec2{5, 5}));
}

TEST(SpriteTest, ReadsANameOrAnObjectAndKeepsTheFieldOnBadValues) {
    Sprite sprite = nlohmann::json("Images/Panel").get<Sprite>();
    EXPECT_EQ(sprite.name, "Images/Panel");
    // A sprite with nothing but a name is written back in the short form.
    EXPECT_EQ(nlohmann::json(sprite), nlohmann::json("Images/Panel"));

    const nlohmann::json sliced = {{"name", "Images/Panel"}, {"border", {4, 5, 6, 7}}, {"pivot", {0, 1}}, {"pixelsPerUnit", 50}};
    sprite = sliced.get<Sprite>();
    EXPECT_EQ(sprite.border, (SpriteBorder{4, 5, 6, 7}));
    EXPECT_EQ(sprite.pivot, (Vec2{0, 1}));
    EXPECT_EQ(nlohmann::json(sprite).get<Sprite>(), sprite);

    // A border needs its four numbers; a shorter list throws instead of being filled up. Null, in
    // contrast, reads as a default sprite.
    EXPECT_THROW((void)nlohmann::json({{"name", "x"}, {"border", {1}}}).get<Sprite>(), nlohmann::json::exception);
    EXPECT_EQ(nlohmann::json(nullptr).get<Sprite>(), Sprite());
    // A texture rect that is empty means the whole texture.
    EXPECT_EQ(Sprite().RectIn(8, 4), (Rect{{0, 0}, {8, 4}}));
}

TEST(MaterialTest, NamedMaterialsLoadFromResourcesAndMissingOnesArePlain) {
    // Names are looked up below this root, so it is set before the first material is read.
    Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
    const Material grey = nlohmann::json("Materials/Grayscale").get<Material>();
    EXPECT_TRUE(grey.greyscale);
    const Material missing = nlohmann::json("Materials/NoSuchMaterial").get<Material>();
    EXPECT_FALSE(missing.greyscale);
    // A failed lookup does not throw and keeps the name it was asked for.
    EXPECT_EQ(missing.name, "Materials/NoSuchMaterial");
    const Material written = nlohmann::json({{"greyscale", true}, {"tint", {1, 0, 0, 1}}}).get<Material>();
    EXPECT_EQ(written.tint, (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace engine
