/*
 * Finds a page's layout or places it from its template, stretched over the page.
 */
#include "screens/PageLayout.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"

void FillParent(engine::RectTransform& placed) {
    // With the anchors on the parent's corners, a size delta of 0 makes the rectangle follow the
    // parent's size.
    placed.SetAnchors({0, 0}, {1, 1});
    placed.SetPivot({0.5f, 0.5f});
    placed.SetAnchoredPosition({0, 0});
    placed.SetSizeDelta({0, 0});
}

engine::SceneObject* FindOrPlacePageLayout(engine::SceneObject& page, std::string_view layoutName, std::string_view who) {
    // Looked for first, so a layout already present is not placed twice.
    if (engine::SceneObject* present = page.FindChild(layoutName)) return present;
    const std::string path = "UI/" + std::string(layoutName);
    const auto layout = engine::Template::Load(path);
    if (!layout) {
        engine::Log::Error(std::string(who) + ": no layout \"" + path + "\"; the page stays empty");
        return nullptr;
    }
    engine::SceneObject& placed = layout->Instantiate(&page);
    FillParent(placed.Transform());
    return &placed;
}
