#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Color.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"

// A row of colour swatches ("NameColor" of the localised texts) over a
// preview; OK hands the previewed colour to the callback, which may refuse it.
class Popup_ChangeColor : public UIPopup {
public:
    // True accepts the colour and closes the dialog.
    using ColorCallback = std::function<bool(Color32 color)>;

    engine::Handle<engine::Label> txtTitle;
    engine::Handle<engine::Label> txtPreview;
    // A swatch: an image on its root, a child image "Preview" and a pointer trigger.
    engine::Handle<engine::SceneObject> prefabCell;
    engine::Handle<engine::SceneObject> inPanel;
    engine::Handle<AnimatedButton> btOK;

    // The caller passes the player's name as `text`; the dialog does not show it.
    void Initialize(const std::string& title, const std::string& text, ColorCallback callback);
    void SetOkText(std::string_view text);
    void OnClickColor(int selected);

    void OnOK() override;
    void OnNo();

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void LayOutSwatches();

    ColorCallback _callback;
    std::vector<engine::Handle<engine::Image>> _colorButtons;
    std::vector<Color32> _colors;
};
