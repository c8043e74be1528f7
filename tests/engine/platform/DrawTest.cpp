/*
 * Builds small scenes, draws them in memory and reads pixels back to check place, colour,
 * clipping, order and caching. The fixture joins an engine, an off-screen target, fonts and a
 * renderer; At draws a fresh frame before it reads its pixel, so a change to the scene shows in
 * the next expectation. Points count from the lower left with y upwards, and on the fixture's
 * screen one point is one pixel. Tests that compare two ways of drawing add a second target and
 * renderer and draw the same engine with both.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/platform/FaceArt.h"
#include "engine/widgets/WidgetTypes.h"
#include "engine/SceneObject.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/TextEffect.h"

namespace engine::platform {
namespace {

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

::testing::AssertionResult Near(Color actual, Color expected) {
    // About 7 of 255 levels for each channel, which leaves room for 8-bit rounding in blends.
    // Alpha is not compared.
    const float tolerance = 0.03f;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), wanted ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// Channels are cut, not rounded, to bytes: 0.5 becomes 127. Near's tolerance absorbs the
// difference.
TexturePtr Solid(int width, int height, Color color) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        for (float channel : {color.r, color.g, color.b, color.a}) pixels.push_back(static_cast<std::uint8_t>(channel * 255));
    }
    return std::make_shared<Texture>(width, height, PixelFormat::RGBA32, std::move(pixels));
}

// A 240 × 320 screen drawn by the software renderer into memory. Root
// objects sit at the screen's centre (120, 160) unless placed elsewhere.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same size as the target below, so that the scene is drawn unscaled and positions in
        // points can be read as pixels.
        engine_.SetScreenSize({240, 320});
        target_ = Offscreen::Make(240, 320);
        // Stops the set-up here when there is no target, since the renderer below dereferences it.
        ASSERT_TRUE(target_);
        fonts_ = std::make_unique<Fonts>();
        renderer_ = std::make_unique<SceneRenderer>(target_->Renderer(), *fonts_);
        renderer_->clearColor = kBlack;
    }

    // A panel of that colour, its centre `offset` from its parent's centre.
    Image& Panel(const char* name, SceneObject* parent, Vec2 offset, Vec2 size, Color color) {
        SceneObject& object = SceneObject::Create(name, parent);
        object.Transform().SetAnchoredPosition(offset);
        object.Transform().SetSizeDelta(size);
        Image& image = object.AddComponent<Image>();
        image.color = color;
        return image;
    }

    // Costs a whole frame per pixel, so tests that scan many pixels call Draw once and then read
    // the target directly.
    Color At(float x, float y) {
        renderer_->Draw(engine_);
        return target_->PixelAt({x, y});
    }

    // A centred "I" of that size in a 240 x 100 label, with a green shadow.
    Shadow& ShadowedLetter(int fontSize) {
        SceneObject& object = SceneObject::Create("Label");
        object.Transform().SetSizeDelta({240, 100});
        Label& label = object.AddComponent<Label>();
        label.fontSize = fontSize;
        label.alignment = TextAnchor::MiddleCenter;
        label.text = "I";
        Shadow& shadow = object.AddComponent<Shadow>();
        shadow.effectColor = kGreen;
        return shadow;
    }

    // The order matters on destruction: renderer_ was built from target_'s SDL renderer and from
    // fonts_, so it is declared last and goes first.
    Engine engine_;
    std::unique_ptr<Offscreen> target_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<SceneRenderer> renderer_;
};

TEST_F(DrawTest, PanelsDrawInHierarchyOrderAndHiddenOnesNot) {
    Image& back = Panel("Back", nullptr, {}, {100, 100}, kRed);
    // Back covers x from 70 to 170. Front's centre is at 120 + 25 = 145, so it covers 120 to 170:
    // x = 100 shows only the back, x = 150 the front.
    Panel("Front", &back.Owner(), {25, 0}, {50, 50}, kGreen);
    EXPECT_TRUE(Near(At(100, 160), kRed));   // left of the front panel
    EXPECT_TRUE(Near(At(150, 160), kGreen));
    EXPECT_TRUE(Near(At(10, 10), kBlack));

    back.Owner().GetChild(0).SetActive(false);
    EXPECT_TRUE(Near(At(150, 160), kRed));
    // Switches off the Image alone; the object stays active. Its child was hidden above, so
    // nothing is left at this spot.
    back.SetEnabled(false);
    EXPECT_TRUE(Near(At(100, 160), kBlack));
}

TEST_F(DrawTest, AMaskClipsItsChildrenAndNestedMasksIntersect) {
    // A list taller than its viewport, as in a scroll view.
    Image& viewport = Panel("Viewport", nullptr, {}, {100, 100}, kBlue);
    // Clips to the viewport's own rectangle, x from 70 to 170 and y from 110 to 210. The list is
    // 80 wide, which leaves a margin of 10 on each side, and its height of 300 reaches far past
    // the mask.
    viewport.Owner().AddComponent<RectMask>();
    Image& list = Panel("List", &viewport.Owner(), {0, 0}, {80, 300}, kRed);
    EXPECT_TRUE(Near(At(120, 200), kRed));     // inside the viewport
    EXPECT_TRUE(Near(At(120, 230), kBlack));   // list goes on, the mask stops it
    EXPECT_TRUE(Near(At(165, 160), kBlue));    // the viewport's own margin

    // An inner mask reaching past the outer one shows only their overlap.
    list.Owner().AddComponent<RectMask>();
    // Moves the inner mask to x from 110 to 190. Together with the outer one only 110 to 170 stays
    // visible, though the item itself reaches from 50 to 250.
    list.Owner().Transform().SetAnchoredPosition({30, 0});
    Panel("Item", &list.Owner(), {0, 0}, {200, 200}, kGreen);
    EXPECT_TRUE(Near(At(160, 160), kGreen));
    EXPECT_TRUE(Near(At(175, 160), kBlack));   // inside the item, outside the outer mask
    EXPECT_TRUE(Near(At(105, 160), kBlue));    // inside the item, outside the inner mask
}

TEST_F(DrawTest, CanvasGroupAlphasMultiplyDownTheTree) {
    // The outer panel is itself fully transparent, so the tested pixel shows only the inner one
    // and the group alphas that reach it.
    Image& outer = Panel("Outer", nullptr, {}, {100, 100}, {1, 0, 0, 0});
    outer.Owner().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Image& inner = Panel("Inner", &outer.Owner(), {}, {50, 50}, kRed);
    EXPECT_TRUE(Near(At(120, 160), {0.5f, 0, 0, 1}));
    inner.Owner().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    // Red times 0.5 from the outer group and 0.5 from the inner one gives 0.25 over black.
    EXPECT_TRUE(Near(At(120, 160), {0.25f, 0, 0, 1}));
    outer.Owner().GetComponent<CanvasGroup>()->SetAlpha(0);
    EXPECT_TRUE(Near(At(120, 160), kBlack));
}

TEST_F(DrawTest, AGreyMaterialGreysTheSpriteAndATintTintsIt) {
    Image& image = Panel("Card", nullptr, {}, {60, 60}, {1, 1, 1, 1});
    image.sprite = Solid(4, 4, {1, 0.5f, 0, 1});
    EXPECT_TRUE(Near(At(120, 160), {1, 0.5f, 0, 1}));
    image.material.greyscale = true;
    // Only equal channels and a certain brightness are asked for, so the test does not depend on
    // the exact weights of the grey.
    const Color grey = At(120, 160);
    EXPECT_NEAR(grey.r, grey.g, 0.01);
    EXPECT_NEAR(grey.g, grey.b, 0.01);
    EXPECT_GT(grey.r, 0.4f);
    image.material = Material{};
    // The tint multiplies each channel of the sprite: (1, 0.5, 0) times (0, 1, 1) is (0, 0.5, 0).
    // The fresh material above has dropped the greyscale first.
    image.material.tint = {0, 1, 1, 1};
    EXPECT_TRUE(Near(At(120, 160), {0, 0.5f, 0, 1}));
}

TEST_F(DrawTest, AnImageWithoutAPictureShowsItsMaterialsMainTextureAndACopyKeepsTheSlots) {
    Image& image = Panel("Effect", nullptr, {}, {60, 60}, {1, 1, 1, 1});
    image.material.SetTexture(Material::kMainTexture, Solid(4, 4, kGreen));
    image.material.SetTexture("_FinalMask", Sprite("Images/UI/Panel"));
    EXPECT_TRUE(Near(At(120, 160), kGreen));
    image.sprite = Solid(4, 4, kRed);  // a picture of its own comes first
    EXPECT_TRUE(Near(At(120, 160), kRed));
    // Emptied again so that the copy below is made from an image whose pictures sit in its
    // material alone.
    image.sprite = {};

    // Named pictures survive a copy; an empty one clears its slot.
    RegisterWidgetTypes();
    image.material.SetTexture(Material::kMainTexture, Sprite("Images/UI/Panel"));
    SceneObject& copy = SceneObject::Clone(image.Owner(), nullptr);
    ASSERT_NE(copy.GetComponent<Image>(), nullptr);
    const Material& copied = copy.GetComponent<Image>()->material;
    EXPECT_EQ(copied.GetTexture(Material::kMainTexture), Sprite("Images/UI/Panel"));
    EXPECT_EQ(copied.GetTexture("_FinalMask"), Sprite("Images/UI/Panel"));
    image.material.SetTexture("_FinalMask", {});
    // A slot that was cleared and one that was never set read alike: both give an empty picture.
    EXPECT_FALSE(image.material.GetTexture("_FinalMask"));
    EXPECT_FALSE(image.material.GetTexture("_NoSuchSlot"));
}

TEST_F(DrawTest, FillsShowTheirShareFromTheirOrigin) {
    Image& image = Panel("Bar", nullptr, {}, {100, 100}, kGreen);
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    // The panel spans 70 to 170, so half of it from the left ends at x = 120. Origin 1 below
    // starts from the right edge instead and swaps the two halves.
    image.SetFillAmount(0.5f);
    EXPECT_TRUE(Near(At(90, 160), kGreen));
    EXPECT_TRUE(Near(At(150, 160), kBlack));
    image.fillOrigin = 1;
    EXPECT_TRUE(Near(At(90, 160), kBlack));
    EXPECT_TRUE(Near(At(150, 160), kGreen));

    image.fillMethod = Image::FillMethod::Vertical;
    // For a vertical fill origin 0 is the bottom: with the amount still at 0.5 the lower half, y
    // from 110 to 160, is filled.
    image.fillOrigin = 0;
    EXPECT_TRUE(Near(At(120, 130), kGreen));
    EXPECT_TRUE(Near(At(120, 190), kBlack));

    // A quarter clockwise from the top: the upper-right quarter only.
    image.fillMethod = Image::FillMethod::Radial360;
    image.SetFillAmount(0.25f);
    EXPECT_TRUE(Near(At(150, 190), kGreen));
    EXPECT_TRUE(Near(At(90, 190), kBlack));
    EXPECT_TRUE(Near(At(150, 130), kBlack));
    // Three quarters clockwise from the top cover upper right, lower right and lower left, and
    // leave the upper left empty. The other way round, below, the upper right is the empty one.
    image.SetFillAmount(0.75f);
    EXPECT_TRUE(Near(At(90, 130), kGreen));
    EXPECT_TRUE(Near(At(90, 190), kBlack));
    image.fillClockwise = false;
    EXPECT_TRUE(Near(At(90, 190), kGreen));
    EXPECT_TRUE(Near(At(150, 190), kBlack));
}

TEST_F(DrawTest, NineSliceKeepsCornersAndAspectIsPreserved) {
    // 3 × 3 pixels: red corners and edges, a green centre; 1-pixel borders.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 9; ++i) {
        // Index 4 is the middle of the 3 × 3 pixels, counted row by row.
        const Color color = i == 4 ? kGreen : kRed;
        for (float channel : {color.r, color.g, color.b, 1.0f}) pixels.push_back(static_cast<std::uint8_t>(channel * 255));
    }
    Image& image = Panel("Panel", nullptr, {}, {100, 100}, {1, 1, 1, 1});
    image.sprite = std::make_shared<Texture>(3, 3, PixelFormat::RGBA32, std::move(pixels));
    image.sprite.border = {1, 1, 1, 1};
    image.type = Image::Type::Sliced;
    EXPECT_TRUE(Near(At(120, 160), kGreen));
    EXPECT_TRUE(Near(At(70.5f, 110.5f), kRed));  // the corner pixel
    // Sliced borders keep their size in pixels, so the green centre begins one pixel in, at x =
    // 71. A plainly stretched picture would still be red here, up to about x = 103.
    EXPECT_TRUE(Near(At(72.5f, 160), kGreen));   // the border stays one pixel wide

    image.type = Image::Type::Simple;
    image.sprite = Solid(2, 1, kBlue);
    // The 2 × 1 picture keeps its shape in the 100 × 100 panel: it covers y from 135 to 185, so y
    // = 200 is inside the panel but outside the picture.
    image.preserveAspect = true;
    EXPECT_TRUE(Near(At(120, 160), kBlue));
    EXPECT_TRUE(Near(At(120, 200), kBlack));  // 100 × 50, centred
}

TEST_F(DrawTest, OverlayCanvasesDrawBySortingOrder) {
    Image& first = Panel("First", nullptr, {}, {100, 100}, kRed);
    // The panel without a canvas lies between the two orders tried here: order 5 draws over it,
    // order -1 beneath it, although First comes first in the hierarchy.
    first.Owner().AddComponent<Canvas>().sortingOrder = 5;
    Panel("InsideFirst", &first.Owner(), {}, {100, 100}, kRed);
    Panel("Second", nullptr, {}, {100, 100}, kGreen);
    // The canvas covers the screen: its child is centred on the screen.
    EXPECT_TRUE(Near(At(120, 160), kRed));
    first.Owner().GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_TRUE(Near(At(120, 160), kGreen));
}

TEST_F(DrawTest, WorldSpritesDrawThroughTheCameraByLayerAndOrder) {
    SceneObject& eye = SceneObject::Create("Camera");
    // The size is half the height of the view: 320 points show 2 * 1.6 = 3.2 units.
    eye.AddComponent<Camera>().orthographicSize = 1.6f;  // 100 points a unit on this screen
    SceneObject& board = SceneObject::Create("Board");
    board.Transform().SetAnchoredPosition({0.5f, 0});
    SpriteRenderer& tile = board.AddComponent<SpriteRenderer>();
    tile.sprite = Solid(20, 20, kRed);
    tile.sortingOrder = 1;
    SceneObject& monster = SceneObject::Create("Monster");
    monster.Transform().SetAnchoredPosition({0.5f, 0});
    SpriteRenderer& body = monster.AddComponent<SpriteRenderer>();
    body.sprite = Solid(10, 10, kGreen);
    body.sortingOrder = 0;
    // Half a unit right of the centre, 0.2 units (20 points) across.
    EXPECT_TRUE(Near(At(170, 160), kRed));
    EXPECT_TRUE(Near(At(185, 160), kBlack));
    // The monster now lies over the tile. It is 10 points across, from 165 to 175, so x = 177
    // still shows the tile, which reaches to 180.
    body.sortingOrder = 2;
    EXPECT_TRUE(Near(At(170, 160), kGreen));
    EXPECT_TRUE(Near(At(177, 160), kRed));

    // An overlay lies over the world.
    Panel("Hud", nullptr, {50, 0}, {10, 10}, kBlue);
    EXPECT_TRUE(Near(At(170, 160), kBlue));

    // A world canvas is placed in world units.
    SceneObject& sign = SceneObject::Create("Sign");
    sign.AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
    // Half a unit left of the centre is 120 - 50 = 70. The size of 0.2 units gives 20 points, x
    // from 60 to 80, so x = 85 is past its edge.
    sign.Transform().SetAnchoredPosition({-0.5f, 0});
    sign.Transform().SetSizeDelta({0.2f, 0.2f});
    sign.AddComponent<Image>().color = kGreen;
    EXPECT_TRUE(Near(At(70, 160), kGreen));
    EXPECT_TRUE(Near(At(85, 160), kBlack));
}

TEST_F(DrawTest, LabelsShowTheirColourRunsAndRasteriseOnlyWhenChanged) {
    if (!fonts_->HasFont()) GTEST_SKIP() << "no font installed";
    SceneObject& object = SceneObject::Create("Label");
    object.Transform().SetSizeDelta({240, 80});
    Label& label = object.AddComponent<Label>();
    label.fontSize = 40;
    label.alignment = TextAnchor::MiddleCenter;
    // Kept on one line and centred: six equal letters put the change of colour at about x = 120,
    // the middle of the screen, which the scan below uses as its border.
    label.wrap = false;
    label.text = "<color=#FF0000>HHH</color><color=#0000FF>HHH</color>";
    renderer_->Draw(engine_);
    bool redLeft = false, blueLeft = false, redRight = false, blueRight = false;
    for (int x = 0; x < 240; ++x) {
        for (int y = 130; y < 190; ++y) {
            const Color pixel = target_->PixelAt({static_cast<float>(x), static_cast<float>(y)});
            // The thresholds take only clearly coloured pixels and pass over the blended ones at
            // the letters' edges.
            const bool red = pixel.r > 0.6f && pixel.b < 0.3f;
            const bool blue = pixel.b > 0.6f && pixel.r < 0.3f;
            (x < 120 ? redLeft : redRight) |= red;
            (x < 120 ? blueLeft : blueRight) |= blue;
        }
    }
    EXPECT_TRUE(redLeft);
    EXPECT_TRUE(blueRight);
    EXPECT_FALSE(blueLeft);
    EXPECT_FALSE(redRight);

    // The counter is compared before and after changes: the same text drawn again, moved or faded
    // adds nothing, while new words and a new effect add one each.
    const std::uint64_t once = renderer_->Rasterisations();
    renderer_->Draw(engine_);
    object.Transform().SetAnchoredPosition({3, 3});  // moving or fading needs no new pixels
    label.SetAlpha(0.5f);
    renderer_->Draw(engine_);
    EXPECT_EQ(renderer_->Rasterisations(), once);
    label.text = "changed";
    renderer_->Draw(engine_);
    EXPECT_EQ(renderer_->Rasterisations(), once + 1);
    object.AddComponent<Outline>();
    renderer_->Draw(engine_);
    EXPECT_EQ(renderer_->Rasterisations(), once + 2);
}

TEST_F(DrawTest, AShadowDrawsBeneathTheTextInItsColour) {
    if (!fonts_->HasFont()) GTEST_SKIP() << "no font installed";
    Shadow& shadow = ShadowedLetter(80);
    // Throws the shadow 40 points to the right, clear of the narrow letter, so that its pure
    // colour can be found at about x = 160.
    shadow.effectDistance = {40, 0};
    renderer_->Draw(engine_);
    int green = 0;
    for (int x = 120; x < 200; ++x) green += Near(target_->PixelAt({static_cast<float>(x), 160}), kGreen) ? 1 : 0;
    EXPECT_GT(green, 3);
}

TEST_F(DrawTest, AShadowCloserThanAPixelStillMovesOnePixel) {
    if (!fonts_->HasFont()) GTEST_SKIP() << "no font installed";
    Shadow& shadow = ShadowedLetter(40);
    // Draws with that shadow distance and returns the middle row of the screen. The rows are
    // compared exactly, so 0.3 has to give the same picture as 1, and -0.3 the same as -1: the
    // direction is kept when the distance is raised to a pixel.
    const auto row = [&](Vec2 distance) {
        shadow.effectDistance = distance;
        renderer_->Draw(engine_);
        std::vector<Color> pixels;
        for (int x = 0; x < 240; ++x) pixels.push_back(target_->PixelAt({static_cast<float>(x), 160}));
        return pixels;
    };
    const std::vector<Color> onePixel = row({1, 0});
    EXPECT_TRUE(std::ranges::any_of(onePixel, [](Color c) { return c.g > c.r + 0.3f; }));  // the green edge shows
    EXPECT_TRUE(row({0.3f, 0}) == onePixel);
    EXPECT_TRUE(row({-0.3f, 0}) == row({-1, 0}));
}

TEST_F(DrawTest, BadPicturesAndFontsGiveADefinedResult) {
    // The process id in the name keeps test runs at the same time from sharing a folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("draw-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Images");
    // A PNG cut off in its header.
    std::ofstream(root / "Images" / "Broken.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18);
    // The resource root is global, so the old one is kept here and put back at the end of the
    // test.
    const std::filesystem::path previous = Resources::Root();
    Resources::SetRoot(root);

    // An unknown or corrupt sprite leaves the image's plain colour.
    Image& unknown = Panel("Unknown", nullptr, {-50, 0}, {40, 40}, kRed);
    unknown.sprite = Sprite("Images/NoSuchSprite");
    Image& broken = Panel("Broken", nullptr, {50, 0}, {40, 40}, kGreen);
    broken.sprite = Sprite("Images/Broken");
    EXPECT_TRUE(Near(At(70, 160), kRed));
    EXPECT_TRUE(Near(At(170, 160), kGreen));
    EXPECT_FALSE(LoadImageFile((root / "Images" / "Broken.png").string()));

    // No font: labels show nothing and measure with the fixed metrics.
    Fonts none({(root / "missing.ttf").string(), (root / "Images" / "Broken.png").string()});
    // Neither file yields a font: one does not exist, the other is no font file.
    EXPECT_FALSE(none.HasFont());
    // The fixed metrics give each character half the font size: 4 * 10 / 2 = 20.
    EXPECT_EQ(none.LineWidth("abcd", 10), 20);
    // Bytes that are no UTF-8 and a text far wider than any texture.
    if (fonts_->HasFont()) {
        Label& odd = SceneObject::Create("Odd").AddComponent<Label>();
        odd.text = "\xFF\xFE bad \xC3";
        Label& wide = SceneObject::Create("Wide").AddComponent<Label>();
        wide.wrap = false;
        wide.fontSize = 40;
        wide.text = std::string(5000, 'W');
        // Has no expectation of its own: drawing such texts must simply return.
        renderer_->Draw(engine_);
        const TextLines lines = wide.LayOut(0, *fonts_);
        const TexturePtr cut = fonts_->Rasterise(lines, 40, TextAnchor::UpperLeft, false);
        ASSERT_TRUE(cut);
        // 5000 wide letters at size 40 would need far more, so the picture is cut at 4096 pixels
        // instead of failing.
        EXPECT_EQ(cut->Width(), 4096);
        odd.Owner().Destroy();
        wide.Owner().Destroy();
    }
    // Shares the target but has no usable font; drawing a label with it must return without text.
    SceneRenderer blind(target_->Renderer(), none);
    SceneObject::Create("Label").AddComponent<Label>().text = "text";
    blind.Draw(engine_);

    Resources::SetRoot(previous);
    std::filesystem::remove_all(root);
}

TEST_F(DrawTest, AScreenshotIsAPngOfTheFrame) {
    Panel("Panel", nullptr, {}, {100, 100}, kRed);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SaveScreenshot(engine_, path));
    SDL_Surface* read = IMG_Load(path.string().c_str());
    ASSERT_NE(read, nullptr);
    // The picture takes its size from the engine's screen, 240 × 320.
    EXPECT_EQ(read->w, 240);
    EXPECT_EQ(read->h, 320);
    SDL_FreeSurface(read);
    std::filesystem::remove(path);
    // A folder that does not exist is answered with false.
    EXPECT_FALSE(SaveScreenshot(engine_, "/no/such/folder/shot.png"));
}

TEST_F(DrawTest, ATemplateDrawsAsItsFieldsSay) {
    // The macro has to be a string literal, as it is joined with the path that follows it.
    Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
    RegisterWidgetTypes();
    // A masked list whose item is greyed by the named material, and an
    // image whose built-in sprite is nine-sliced.
    const auto shape = Template::Parse(R"({
        "name": "Screen",
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}],
        "children": [
          {"name": "Viewport", "rect": {"sizeDelta": [100, 40]},
           "components": [{"type": "RectMask"}],
           "children": [
             {"name": "Item", "rect": {"sizeDelta": [100, 200]},
              "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1], "material": "Materials/Grayscale"}}]}]},
          {"name": "Panel", "rect": {"anchoredPosition": [0, -100], "sizeDelta": [80, 40]},
           "components": [{"type": "Image", "fields": {
               "sprite": {"name": "Images/UI/Panel", "border": [12, 12, 12, 12]}, "type": 1}}]}]
    })", "Screen");
    ASSERT_TRUE(shape);
    shape->Instantiate();
    // Inside the viewport, which covers y from 140 to 180. The item is 200 high, so y = 190 below
    // lies in the item but outside the mask.
    const Color item = At(120, 170);
    // Pure red turns into a grey of about 0.3 in each channel, close to red's usual luma weight of
    // 0.299.
    EXPECT_NEAR(item.r, 0.3f, 0.02);
    EXPECT_NEAR(item.g, 0.3f, 0.02);
    EXPECT_TRUE(Near(At(120, 190), kBlack));
    // The panel's light body, inside its darker edge.
    EXPECT_GT(At(120, 60).r, 0.8f);
    // The panel is centred at (120, 60) and 80 wide, so it begins at x = 80. This point lies well
    // inside its border of 12, which slicing keeps unstretched.
    EXPECT_LT(At(81.5f, 60).r, 0.7f);
}

TEST_F(DrawTest, RgbTexturesAndMadeFacesDraw) {
    Image& image = Panel("Rgb", nullptr, {}, {40, 40}, {1, 1, 1, 1});
    // Three bytes a pixel and no alpha; the picture must come out opaque with its channels in the
    // right order.
    image.sprite = std::make_shared<Texture>(1, 1, PixelFormat::RGB24, std::vector<std::uint8_t>{0, 0, 255});
    EXPECT_TRUE(Near(At(120, 160), kBlue));

    const Color gold{1, 0.84f, 0.2f, 1};
    const TexturePtr face = MakeFace(*fonts_, {.shape = FaceSpec::Shape::Hero, .shortName = "ARC", .gradeColor = gold,
                                               .grade = 4, .size = 64});
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Width(), 64);
    // The disc's corner is clear; its rim just inside the edge is the grade's colour.
    EXPECT_EQ(face->Pixels()[3], 0);
    // Row 32 of 64 is the middle one, and column 1 lies just inside the left edge. Four bytes a
    // pixel give the offset (32 * 64 + 1) * 4.
    const std::uint8_t* rim = face->Pixels().data() + (32 * 64 + 1) * 4;
    // The rim is the grade's colour darkened to 0.55 of each channel.
    EXPECT_NEAR(rim[0] / 255.0f, gold.r * 0.55f, 0.03);
    Fonts none(std::vector<std::string>{});
    // A face must also be made without any font, at a tiny size and with a high grade.
    EXPECT_TRUE(MakeFace(none, {.shape = FaceSpec::Shape::Card, .shortName = "ARC", .gradeColor = gold, .grade = 9,
                                .size = 8}));
}

TEST_F(DrawTest, AFaceDrawsItsPictogramInWhiteAboveItsName) {
    Resources::SetRoot(CLIENT_SOURCE_DIR "/resources");
    const Color blue{0.25f, 0.5f, 0.86f, 1};
    // Counts the nearly white pixels in the rows from top up to, but not including, bottom. Rows
    // run as they are stored in the texture, and the name's band has the larger numbers.
    const auto whiteIn = [](const Texture& face, int top, int bottom) {
        int white = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < face.Width(); ++x) {
                const std::uint8_t* pixel = face.Pixels().data() + (static_cast<std::size_t>(y) * face.Width() + x) * 4;
                // The limit of 230 lies above the brightest channel of the grade's colour, 0.86 *
                // 255 = 219, so that colour by itself never counts as white.
                white += pixel[0] > 230 && pixel[1] > 230 && pixel[2] > 230 ? 1 : 0;
            }
        }
        return white;
    };
    // One spec is filled step by step, frame alone, then pictogram, then name, so each count can
    // be put down to the part added last.
    FaceSpec spec{.shape = FaceSpec::Shape::Card, .shortName = "", .gradeColor = blue, .grade = 0, .size = 128};
    const TexturePtr bare = MakeFace(*fonts_, spec);
    spec.pictogram = "Images/Pictograms/1000";
    const TexturePtr pictured = MakeFace(*fonts_, spec);
    spec.shortName = "Dagger";
    const TexturePtr named = MakeFace(*fonts_, spec);
    ASSERT_TRUE(bare && pictured && named);
    // The pictogram fills the middle; the name the band below it.
    EXPECT_LT(whiteIn(*bare, 28, 72), 10);
    EXPECT_GT(whiteIn(*pictured, 28, 72), 200);
    // The pictogram must stay out of the name's band; the white found there in the next check is
    // then the name's.
    EXPECT_EQ(whiteIn(*pictured, 76, 104), 0);
    EXPECT_GT(whiteIn(*named, 76, 104), 60);
    spec.pictogram = "Images/Pictograms/none";
    EXPECT_TRUE(MakeFace(*fonts_, spec)) << "a missing pictogram leaves the frame and the name";
}

// The bounds of what differs from the clear colour in an off-screen
// picture, and its pixels' brightness from there, row by row.
struct Ink {
    // Starts inside out, so that the first pixel found sets all four sides. A blank picture stays
    // that way, and its Width() is negative.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    std::vector<float> rows;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Ink InkOf(Offscreen& target) {
    Ink ink;
    const int width = target.Width();
    const int height = target.Height();
    // PixelAt counts rows from below; flipping y makes row 0 the top one. Red alone serves as
    // brightness, so drawings without red count as empty.
    const auto at = [&](int x, int y) { return target.PixelAt({static_cast<float>(x), static_cast<float>(height - 1 - y)}).r; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y) <= 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    // Runs only once the bounds are final, so that every row of the result has the same width. For
    // a blank picture top lies below bottom and nothing is added.
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) ink.rows.push_back(at(x, y));
    }
    return ink;
}

TEST_F(DrawTest, LabelsDrawnSmallerThanLaidOutAreRasterisedAtTheirDrawnSize) {
    if (!fonts_->HasFont()) GTEST_SKIP() << "no font installed";
    // A 720 × 1280 screen in a 450 × 800 window: 0.625 pixels a point.
    auto small = Offscreen::Make(450, 800);
    ASSERT_TRUE(small);
    SceneRenderer scaled(small->Renderer(), *fonts_);
    scaled.clearColor = kBlack;
    engine_.SetScreenSize({720, 1280});
    SceneObject& object = SceneObject::Create("Label");
    object.Transform().SetSizeDelta({720, 200});
    Label& label = object.AddComponent<Label>();
    // Size 64 at 0.625 pixels a point is drawn 64 * 0.625 = 40 pixels high, the size that the
    // second label is laid out at.
    label.fontSize = 64;
    label.alignment = TextAnchor::MiddleCenter;
    label.wrap = false;
    label.text = "HOME Lv1";
    scaled.Draw(engine_);
    const Ink drawn = InkOf(*small);
    EXPECT_EQ(scaled.Rasterisations(), 1u);

    // The same words laid out at 40 on a screen the window's size.
    auto direct = Offscreen::Make(450, 800);
    ASSERT_TRUE(direct);
    SceneRenderer unscaled(direct->Renderer(), *fonts_);
    unscaled.clearColor = kBlack;
    engine_.SetScreenSize({450, 800});
    label.fontSize = 40;
    // The first label's rectangle scaled alike: 720 * 0.625 = 450 and 200 * 0.625 = 125.
    object.Transform().SetSizeDelta({450, 125});
    unscaled.Draw(engine_);
    const Ink wanted = InkOf(*direct);
    ASSERT_GT(wanted.Width(), 0);
    // The sizes have to match before the brightness is compared, since the loop below uses the
    // index of one picture in the other.
    ASSERT_EQ(drawn.Width(), wanted.Width());
    ASSERT_EQ(drawn.Height(), wanted.Height());
    float worst = 0;
    for (std::size_t i = 0; i < wanted.rows.size(); ++i) worst = std::max(worst, std::abs(drawn.rows[i] - wanted.rows[i]));
    EXPECT_LE(worst, 2 / 255.0f);

    // The window's scale changes: new letters at the new size, once.
    engine_.SetScreenSize({360, 640});
    label.fontSize = 64;
    object.Transform().SetSizeDelta({360, 100});
    scaled.Draw(engine_);
    scaled.Draw(engine_);
    EXPECT_EQ(scaled.Rasterisations(), 2u);
    const Ink larger = InkOf(*small);
    // Leaves three pixels for rounding, as letters of twice the size are not exactly twice as
    // high.
    EXPECT_NEAR(larger.Height(), drawn.Height() * 2, 3);
}

TEST_F(DrawTest, AScreenOfOtherProportionsIsLetterboxedIntoTheOutput) {
    auto window = Offscreen::Make(450, 800);
    ASSERT_TRUE(window);
    SceneRenderer renderer(window->Renderer(), *fonts_);
    renderer.clearColor = kBlack;
    // 720 × 1000 points at 0.625 pixels each: 625 rows, 87 above and 88 below.
    engine_.SetScreenSize({720, 1000});
    // Its centre lies 500 points below the screen's centre, on the lower edge, so half the panel
    // would reach into the bar if that were not kept clear.
    Panel("Panel", nullptr, {0, -500}, {100, 100}, kRed);
    renderer.Draw(engine_);
    EXPECT_TRUE(Near(window->PixelAt({225, 88.5f}), kRed));     // the panel's upper half, on the screen's lower edge
    EXPECT_TRUE(Near(window->PixelAt({225, 87.5f}), kBlack));   // below the screen: the bar stays clear
    int logicalWidth = 0, logicalHeight = 0;
    // SDL's logical size has to be the engine's screen, in points, and not the window's size in
    // pixels.
    SDL_RenderGetLogicalSize(&window->Renderer(), &logicalWidth, &logicalHeight);
    EXPECT_EQ(logicalWidth, 720);
    EXPECT_EQ(logicalHeight, 1000);
}

// A picture whose nine parts are each one colour: 2-pixel borders round a
// 2 × 2 centre.
TexturePtr NineColours() {
    const Color colours[] = {kRed, kGreen, kBlue, {1, 1, 0, 1}, {0, 1, 1, 0.5f}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.25f, 0, 1},
                             {0, 0, 0, 1}};
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Halving x and y turns the 6 × 6 pixels into 3 × 3 cells: x = 3, y = 5 gives 2 * 3 +
            // 1 = 7. The middle cell, index 4, is half transparent.
            const Color color = colours[(y / 2) * 3 + x / 2];
            for (float channel : {color.r, color.g, color.b, color.a}) pixels.push_back(static_cast<std::uint8_t>(channel * 255));
        }
    }
    return std::make_shared<Texture>(6, 6, PixelFormat::RGBA32, std::move(pixels));
}

TEST_F(DrawTest, ScaledCopiesDrawWhatTheDirectPathDraws) {
    auto direct = Offscreen::Make(240, 320);
    ASSERT_TRUE(direct);
    SceneRenderer unscaled(direct->Renderer(), *fonts_);
    unscaled.clearColor = kBlack;
    // Makes this the reference: the same scene drawn without scaled copies, while renderer_ keeps
    // using them.
    unscaled.SetScaledSprites(false);
    const TexturePtr solid = Solid(5, 3, {0.2f, 0.6f, 1, 0.8f});
    const TexturePtr parts = NineColours();
    struct Case {
        const char* name;
        const TexturePtr* texture;
        bool sliced;
        Vec2 size;
        Color tint;
        bool grey;
    };
    // Plain pictures scale to any size; a many-coloured one only where the
    // direct path's nearest texel and the linear filter agree: a texel to
    // a pixel, or sliced into its one-coloured parts.
    const Case cases[] = {
        {"solid, larger", &solid, false, {100, 40}, {1, 1, 1, 1}, false},
        {"solid, odd size", &solid, false, {37, 23}, {1, 1, 1, 1}, false},
        {"solid, smaller", &solid, false, {2, 2}, {1, 1, 1, 1}, false},
        {"solid, tinted", &solid, false, {60, 60}, {1, 0.5f, 0.25f, 1}, false},
        {"solid, faded", &solid, false, {60, 60}, {1, 1, 1, 0.5f}, false},
        {"parts, as made", &parts, false, {6, 6}, {1, 1, 1, 1}, false},
        {"parts, sliced", &parts, true, {100, 40}, {1, 1, 1, 1}, false},
        {"parts, sliced odd", &parts, true, {37, 23}, {1, 1, 1, 1}, false},
        {"parts, sliced to the borders", &parts, true, {4, 4}, {1, 1, 1, 1}, false},
        {"parts, sliced tinted and faded", &parts, true, {80, 50}, {0.5f, 1, 0.75f, 0.6f}, false},
        {"parts, sliced grey", &parts, true, {80, 50}, {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Odd sizes sit half a point over so that their edges are whole pixels.
        const Vec2 offset{std::fmod(c.size.x, 2.0f) / 2, std::fmod(c.size.y, 2.0f) / 2};
        // A grey ground lets errors in the alpha show, since black would hide part of them. It
        // also covers what the last case left on the targets.
        Image& backdrop = Panel("Backdrop", nullptr, {}, {240, 320}, {0.3f, 0.3f, 0.3f, 1});
        Image& image = Panel("Picture", &backdrop.Owner(), offset, c.size, c.tint);
        image.sprite = *c.texture;
        if (c.sliced) {
            image.sprite.border = {2, 2, 2, 2};
            image.type = Image::Type::Sliced;
        }
        image.material.greyscale = c.grey;
        // Drawn twice because the first frame makes the scaled copy and the second draws from it;
        // the second is the one compared.
        renderer_->Draw(engine_);
        renderer_->Draw(engine_);
        unscaled.Draw(engine_);
        float worst = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 240; ++x) {
                const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
                const Color a = target_->PixelAt(at);
                const Color b = direct->PixelAt(at);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
        // Allows one level of rounding in a channel, but not two.
        EXPECT_LE(worst, 1.5f / 255) << "worst difference " << worst * 255 << " levels";
        backdrop.Owner().Destroy();
    }
    // Makes sure that scaled copies were made at all; without them the comparison would hold
    // trivially.
    EXPECT_GT(renderer_->Scaled().Made(), 0u);
}

TEST_F(DrawTest, AFrameLikeTheLastIsNotDrawnAgain) {
    Image& panel = Panel("Panel", nullptr, {}, {100, 100}, kRed);
    const TexturePtr picture = Solid(4, 4, kGreen);
    Image& sprite = Panel("Sprite", nullptr, {60, 0}, {20, 20}, {1, 1, 1, 1});
    sprite.sprite = picture;
    // The return value tells whether a frame was drawn. The first one always is, and the third
    // finds neither a change nor a new copy.
    EXPECT_TRUE(renderer_->DrawIfChanged(engine_));
    EXPECT_TRUE(renderer_->DrawIfChanged(engine_));  // the scaled copy was made: new pixels
    EXPECT_FALSE(renderer_->DrawIfChanged(engine_));
    EXPECT_TRUE(Near(target_->PixelAt({120, 160}), kRed));

    // Each change shows in the frame it is made.
    const auto changes = std::vector<std::function<void()>>{
        [&] { panel.Owner().Transform().SetAnchoredPosition({1, 0}); },
        [&] { panel.color = kBlue; },
        [&] { panel.Owner().SetActive(false); },
        [&] { picture->SetPixels(4, 4, PixelFormat::RGBA32, Solid(4, 4, kBlue)->Pixels()); },
        [&] { engine_.SetScreenSize({240, 300}); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // The changes add up: the panel is moved, then blue, then hidden, before the sprite's
        // pixels and the screen's size are changed. One of them rewrites the pixels inside the
        // same Texture object, so comparing texture pointers alone would miss it.
        changes[i]();
        EXPECT_TRUE(renderer_->DrawIfChanged(engine_));
        // At most once more, for a new scaled copy; then still.
        renderer_->DrawIfChanged(engine_);
        EXPECT_FALSE(renderer_->DrawIfChanged(engine_));
    }
    // Blue comes from the new pixels of the shared texture; the sprite itself was not assigned
    // again.
    EXPECT_TRUE(Near(target_->PixelAt({180, 150}), kBlue));
}

TEST_F(DrawTest, OnlyWhatOpaqueDrawingsCoverEntirelyIsLeftOut) {
    Panel("Below", nullptr, {}, {200, 200}, kRed);
    // Opaque, but cut by its mask to the left half: the right half still shows what is below.
    Image& mask = Panel("Mask", nullptr, {-50, 0}, {100, 240}, {0, 0, 0, 0});
    mask.Owner().AddComponent<RectMask>();
    // The cover is centred at 70 + 50 = 120 and as wide as the screen, but the mask lets only x
    // from 20 to 120 through. Leaving out what lies below must go by the clipped part.
    Panel("Cover", &mask.Owner(), {50, 0}, {240, 240}, kBlue);
    // Translucent over the whole: never hides anything.
    Panel("Veil", nullptr, {}, {240, 320}, {0, 1, 0, 0.5f});
    // The half-transparent green veil mixes with what is beneath it: blue at x = 90 and red at x =
    // 150, each at half strength.
    EXPECT_TRUE(Near(At(90, 160), {0, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(Near(At(150, 160), {0.5f, 0.5f, 0, 1}));
    // Opaque over everything: what is below is left out, the picture is that colour.
    Panel("Backdrop", nullptr, {}, {240, 320}, kBlack);
    Panel("Front", nullptr, {}, {20, 20}, kGreen);
    EXPECT_TRUE(Near(At(150, 160), kBlack));
    EXPECT_TRUE(Near(At(120, 160), kGreen));
}

// A translucent picture whose every texel differs from its neighbours.
TexturePtr Gradient(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast wraps at 256: at the far corner of an 80 × 60 picture (79 + 59) * 2 = 276
            // is stored as 20. Alpha stays between 160 and 249, so no texel is opaque or clear.
            for (int channel : {x * 3, y * 4, (x + y) * 2, 160 + (x * 7 + y) % 90}) pixels.push_back(static_cast<std::uint8_t>(channel));
        }
    }
    return std::make_shared<Texture>(width, height, PixelFormat::RGBA32, std::move(pixels));
}

// Under opaque panels, a veil, a part of a picture drawn a texel to a
// pixel and a label show only around them: each pixel left uncovered is the one drawn
// without the panels, on the first frame (the picture copied directly) and
// the next (from its scaled copy).
TEST_F(DrawTest, WhatOpaqueDrawingsCoverInPartShowsAsWithoutThem) {
    Panel("Veil", nullptr, {}, {240, 320}, {0, 1, 0, 0.5f});
    // Filled from the right, so that it copies from inside its texels, and
    // its right 10 pixels cut off by its mask.
    Image& mask = Panel("Mask", nullptr, {-10, 0}, {80, 60}, {0, 0, 0, 0});
    mask.Owner().AddComponent<RectMask>();
    Image& picture = Panel("Picture", &mask.Owner(), {10, 0}, {80, 60}, {1, 1, 1, 1});
    picture.sprite = Gradient(80, 60);
    picture.type = Image::Type::Filled;
    picture.fillMethod = Image::FillMethod::Horizontal;
    picture.fillOrigin = 1;
    // Measured from the right edge, 0.8 of 80 is 64 pixels: x from 96 to 160, of which the mask
    // shows those up to 150.
    picture.SetFillAmount(0.8f);
    if (fonts_->HasFont()) {
        Label& label = Panel("Caption", nullptr, {0, -20}, {80, 30}, {0, 0, 0, 0}).Owner().AddComponent<Label>();
        label.text = "Covered";
        label.fontSize = 20;
        label.color = {1, 1, 0.5f, 0.8f};
    }
    // Uses a new renderer each time, so that no scaled copy is left from an earlier capture: one
    // frame shows the direct path, two frames the copy.
    const auto capture = [this](int frames) {
        SceneRenderer renderer(target_->Renderer(), *fonts_);
        renderer.clearColor = kBlack;
        for (int i = 0; i < frames; ++i) renderer.Draw(engine_);
        std::vector<Color> pixels;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 240; ++x) pixels.push_back(target_->PixelAt({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
        }
        return pixels;
    };
    // The scene without panels after one and after two frames; each later capture is compared with
    // the one of the same frame count.
    const std::vector<Color> uncovered[] = {capture(1), capture(2)};
    // Hides the fixture's function of the same name inside this test, which is why that one is
    // called as this->Panel below.
    struct Panel {
        Vec2 offset;
        Vec2 size;
    };
    struct Case {
        const char* name;
        std::vector<Panel> panels;
    };
    const Case cases[] = {
        {"a hole in the middle", {{{0, 0}, {40, 30}}}},
        {"over the left edge", {{{-40, 0}, {40, 100}}}},
        {"over a corner", {{{40, 30}, {40, 40}}}},
        {"a sliver", {{{0, 30}, {80, 4}}}},
        {"two halves together", {{{-21, 0}, {42, 62}}, {{21, 0}, {42, 62}}}},
        {"a popup's panel and a smaller one on it", {{{0, 0}, {220, 300}}, {{0, 10}, {200, 200}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> panels;
        for (const Panel& panel : c.panels) panels.push_back(&this->Panel("Cover", nullptr, panel.offset, panel.size, kBlue).Owner());
        // Tests the centre of the pixel. All panels here have whole-numbered edges, so a centre
        // never falls on one and the strict comparisons leave no doubtful pixel.
        const auto inCover = [&c](int x, int y) {
            return std::any_of(c.panels.begin(), c.panels.end(), [&](const Panel& panel) {
                const Vec2 centre = Vec2{120, 160} + panel.offset;
                const float fromLeft = static_cast<float>(x) + 0.5f - (centre.x - panel.size.x / 2);
                const float fromBottom = static_cast<float>(y) + 0.5f - (centre.y - panel.size.y / 2);
                return fromLeft > 0 && fromLeft < panel.size.x && fromBottom > 0 && fromBottom < panel.size.y;
            });
        };
        for (int frames = 1; frames <= 2; ++frames) {
            const std::vector<Color> covered = capture(frames);
            int wrong = 0;
            for (int y = 0; y < 320; ++y) {
                for (int x = 0; x < 240; ++x) {
                    const Color got = covered[static_cast<std::size_t>(y * 240 + x)];
                    const Color wanted = inCover(x, y) ? kBlue : uncovered[frames - 1][static_cast<std::size_t>(y * 240 + x)];
                    // Compares exactly, without tolerance: cutting away the covered part must not
                    // shift or re-filter what remains visible.
                    wrong += got.r != wanted.r || got.g != wanted.g || got.b != wanted.b;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the frame without the panels, frame " << frames;
        }
        // Gone at the end of the frame only: hidden at once.
        for (SceneObject* panel : panels) {
            panel->SetActive(false);
            panel->Destroy();
        }
    }
}

}  // namespace
}  // namespace engine::platform
