/*
 * Builds a static lobby screen with enough varied images, text and clipping to give a renderer
 * realistic work. The root gets a stretched background and a top bar, then three nested masks
 * around a list that a row builder fills. Positions, texts and fill amounts come from the row and
 * card numbers alone, so every call gives the same layout. The card faces are drawn on first use
 * and then shared by all rows and later calls.
 */
#include "LobbyFrame.h"

#include <string>

#include "BenchParts.h"
#include "engine/SceneObject.h"
#include "engine/platform/FaceArt.h"
#include "engine/platform/Fonts.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/TextEffect.h"

using namespace engine;
using namespace bench_parts;

namespace {

void BuildRow(SceneObject& list, int index, platform::Fonts& fonts) {
    // Rows are 120 high and 130 apart, which leaves gaps of 10. Row 3 sits at -460 and row 29 at
    // -3840, far below the viewport's 1060, so most rows are there to be clipped.
    SceneObject& row = Place("Row", list, {0.5f, 1}, {0, -70.0f - 130.0f * static_cast<float>(index)}, {640, 120});
    AddImage(row, Sliced("Images/UI/Panel", 14)).type = Image::Type::Sliced;
    // Each row names a different medal image: 1, 4, 7 and so on up to 88.
    AddImage(Place("Medal", row, {0, 0.5f}, {50, 0}, {72, 72}), Sprite("Images/Medals/" + std::to_string(index * 3 + 1)));
    // Every other name in Hangul, which the font must cover too.
    const std::string title = (index % 2 ? "Player " : "\uD50C\uB808\uC774\uC5B4 ") + std::to_string(index + 1);
    Label& name = AddLabel(Place("Name", row, {0, 1}, {200, -22}, {200, 30}), title, 22,
                           TextAnchor::MiddleLeft);
    name.color = {0.25f, 0.2f, 0.15f, 1};
    for (int card = 0; card < 4; ++card) {
        // Shifts the grades by one per row, so row 4 shows grades 4, 5, 0 and 1.
        const int grade = (index + card) % 6;
        SceneObject& frame = Place("Frame", row, {0, 0.5f}, {330.0f + 72.0f * static_cast<float>(card), -6}, {64, 64});
        AddImage(frame, Sprite(std::string("Images/Grades/") + kGrades[grade]));
        // One texture per grade, kept until the program ends. The first three rows make all six; a
        // later call with other fonts still gets the faces drawn with the first.
        static TexturePtr faces[6];
        if (!faces[grade]) {
            faces[grade] = platform::MakeFace(fonts, {platform::FaceSpec::Shape::Card, "C" + std::to_string(grade + 1),
                                                      kGradeColors[grade], grade, 96});
        }
        AddImage(Place("Face", frame, {0.5f, 0.5f}, {}, {52, 52}), Sprite(faces[grade])).preserveAspect = true;
        Label& level = AddLabel(Place("Level", frame, {0.5f, 0}, {0, -4}, {64, 20}), "Lv." + std::to_string(card + index),
                                14, TextAnchor::MiddleCenter);
        level.color = {0.2f, 0.2f, 0.2f, 1};
    }
    AddImage(Place("Coin", row, {0, 0}, {215, 28}, {28, 28}), Sprite("Images/Icons/Coin"));
    AddImage(Place("Ruby", row, {0, 0}, {255, 28}, {28, 28}), Sprite("Images/Icons/Ruby"));
    AddImage(Place("Clan", row, {0, 0}, {295, 28}, {28, 28}), Sprite("Images/Icons/ClanToken"));
    AddImage(Place("Bar", row, {1, 0.5f}, {-20, 0}, {8, 90}), Sprite(), {0.3f, 0.7f, 0.4f, 1});
    SceneObject& fill = Place("Fill", row, {0.5f, 0}, {0, 6}, {600, 6});
    Image& bar = AddImage(fill, Sprite(), {1, 0.7f, 0.2f, 1});
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    // Runs from 0.05 to 0.95 over ten rows, so no bar is quite empty or quite full.
    bar.SetFillAmount(static_cast<float>(index % 10) / 10.0f + 0.05f);
}

}  // namespace

SceneObject& BuildLobbyFrame(platform::Fonts& fonts) {
    SceneObject& root = SceneObject::Create("Lobby");
    root.AddComponent<Canvas>();
    root.AddComponent<CanvasScaler>();
    SceneObject& background = Place("Background", root, {0, 0}, {}, {});
    // Place puts both anchors in one corner, so they are spread to opposite corners afterwards.
    // With a size delta of zero the background then has exactly its parent's size.
    background.Transform().SetAnchors({0, 0}, {1, 1});
    background.Transform().SetSizeDelta({0, 0});
    AddImage(background, Sliced("Images/UI/PanelDark", 12)).type = Image::Type::Sliced;

    SceneObject& bar = Place("TopBar", root, {0.5f, 1}, {0, -50}, {720, 100});
    AddImage(bar, Sliced("Images/UI/PanelDark", 12), {0.6f, 0.7f, 0.9f, 1}).type = Image::Type::Sliced;
    AddImage(Place("Coin", bar, {0, 0.5f}, {40, 0}, {48, 48}), Sprite("Images/Icons/Coin"));
    AddLabel(Place("Gold", bar, {0, 0.5f}, {140, 0}, {140, 40}), "<color=#FFD040>12,345</color>", 28,
             TextAnchor::MiddleLeft)
        .Owner()
        .AddComponent<Outline>();
    AddImage(Place("Ruby", bar, {0, 0.5f}, {260, 0}, {48, 48}), Sprite("Images/Icons/Ruby"));
    AddLabel(Place("Rubies", bar, {0, 0.5f}, {360, 0}, {140, 40}), "678", 28, TextAnchor::MiddleLeft);
    AddImage(Place("Button", bar, {1, 0.5f}, {-80, 0}, {130, 70}), Sliced("Images/UI/Button", 16)).type =
        Image::Type::Sliced;
    // The text is a sibling of the button with the same anchor, position and size, not its child,
    // so moving one means moving both.
    AddLabel(Place("Play", bar, {1, 0.5f}, {-80, 0}, {130, 70}), "Play", 30, TextAnchor::MiddleCenter);

    // Three nested masks, as a paged list inside a scroll view inside a frame.
    SceneObject& frame = Place("Frame", root, {0.5f, 0.5f}, {0, -60}, {700, 1100});
    // Each mask is 20 points narrower and lower than the one around it, so the clip areas differ
    // at every level.
    frame.AddComponent<RectMask>();
    SceneObject& page = Place("Page", frame, {0.5f, 0.5f}, {0, 0}, {680, 1080});
    page.AddComponent<RectMask>();
    SceneObject& viewport = Place("Viewport", page, {0.5f, 0.5f}, {0, 0}, {660, 1060});
    viewport.AddComponent<RectMask>();
    // The list has no height, so the rows' top anchor falls on the viewport's top edge and their
    // offsets count down from there.
    SceneObject& list = Place("List", viewport, {0.5f, 1}, {0, 0}, {660, 0});
    // A row makes 15 images and 5 labels, so 30 rows give 600 widgets; the background and the top
    // bar add 8.
    for (int row = 0; row < 30; ++row) BuildRow(list, row, fonts);
    return root;
}
