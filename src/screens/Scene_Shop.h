#pragma once

#include <string>

#include "app/Scene_Base.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/widgets/Sprite.h"

class ResourceItem;
class UIPopup;
class UITabBar;
class UITableView;

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

// A stand-alone shop scene with an item list per shop section, the player's
// header and a face chooser. The game sells in the lobby's shop page and
// never loads this scene; its purchases send nothing to any server.
// Main thread only.
class Scene_Shop : public Scene_Base {
public:
    // The tab of the face page.
    static constexpr int kFaceTab = 2;

    engine::Handle<UITabBar> tabBar;
    engine::Handle<UITabBar> previewTab;
    int _previewSlot = 0;
    engine::Handle<UITableView> table;
    engine::Handle<engine::SceneObject> panelItems;
    engine::Handle<engine::SceneObject> panelFaces;
    engine::Handle<engine::SceneObject> panelItemsEmpty;
    engine::Handle<engine::SceneObject> panelUnit;
    engine::Handle<engine::Image> imgMedal;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtWallet;
    engine::Handle<engine::Label> txtClanName;

    // The chosen face picture; none when not chosen.
    engine::TexturePtr _texFace;
    // The resource address of a chosen built-in face.
    std::string _uploadedURL;
    engine::Handle<UIPopup> _lastPopup;

    void BuyItem(const ResourceItem& resItem, int daysType);
    void HandleBuyItemResult(const Packet&) {}
    // The back button (the back key keeps the scene base's handling).
    void OnBackButton();
    void OnSelectFromAlbum();
    void OnSetDefault();
    void OnSetFace(const engine::Sprite& sprite);
    void OnSave();
    void OnCoinShop() {}

    void RefreshUnits();
    void Refresh() override;
    void HandleEvent(GameEvent& e) override;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    int selectedTab() const;
    void FillRow(const ResourceItem& item, engine::SceneObject& row, double now);
};
