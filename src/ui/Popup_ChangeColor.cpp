/*
 * OnCreate reads the colour list, builds one swatch per colour and selects the first. A click
 * repaints the preview label and the swatch frames, and OnOK reads the colour back from that
 * label, so the preview is the only record of the selection. The callback comes later, through
 * Initialize.
 */
#include "ui/Popup_ChangeColor.h"

#include "data/Localizer.h"
#include "engine/Fields.h"
#include "engine/widgets/PointerTrigger.h"
#include "ui/PopupParts.h"

namespace {

// Swatches 40 wide, 5 apart, in one row centred on x = 0.
constexpr float kSwatchWidth = 40;
constexpr float kSwatchGap = 5;

// Frame tints: alpha 0 makes a frame invisible, opaque white shows it as drawn.
const engine::Color kUnselected{0, 0, 0, 0};
const engine::Color kSelected{1, 1, 1, 1};

}  // namespace

void Popup_ChangeColor::OnCreate() {
    UIPopup::OnCreate();
    // The list must be loaded before the swatches are laid out and the first one is selected, as
    // both read it.
    _colors = Localizer::Get().GetColorList("NameColor");
    LayOutSwatches();
    OnClickColor(0);
}

void Popup_ChangeColor::LayOutSwatches() {
    if (!prefabCell || !inPanel) return;
    // The template stays hidden; each clone is switched on once it is in place.
    prefabCell->SetActive(false);
    const float n = static_cast<float>(_colors.size());
    // The centre of the first swatch. Three colours take 40 * 3 + 5 * 2 = 130, so x0 is 20 - 65 =
    // -45 and the centres fall at -45, 0 and 45.
    const float x0 = kSwatchWidth / 2 - (kSwatchWidth * n + kSwatchGap * (n - 1)) / 2;
    const float y = prefabCell->Transform().LocalPosition().y;
    for (std::size_t i = 0; i < _colors.size(); ++i) {
        engine::SceneObject& swatch = engine::SceneObject::Clone(*prefabCell, inPanel.Get());
        swatch.Transform().SetLocalPosition({x0 + (kSwatchWidth + kSwatchGap) * static_cast<float>(i), y, 0});
        swatch.SetActive(true);
        engine::Image* frame = swatch.GetComponent<engine::Image>();
        if (frame) frame->color = kUnselected;
        if (engine::SceneObject* preview = swatch.Search("Preview")) {
            if (auto* image = preview->GetComponent<engine::Image>()) image->color = ToFloatColor(_colors[i]);
        }
        if (auto* trigger = swatch.GetComponent<engine::PointerTrigger>()) {
            // The handle lets a click that outlives the popup do nothing, and i is copied so each
            // swatch keeps its own index.
            trigger->onPointerClick.AddListener([popup = engine::Handle<Popup_ChangeColor>(this), i] {
                if (popup) popup->OnClickColor(static_cast<int>(i));
            });
        }
        // A missing frame is stored as null too, which keeps the indexes in step with _colors.
        _colorButtons.push_back(frame);
    }
}

void Popup_ChangeColor::Initialize(const std::string& title, const std::string&, ColorCallback callback) {
    _callback = std::move(callback);
    PopupParts::SetText(txtTitle, title);
}

void Popup_ChangeColor::SetOkText(std::string_view text) { PopupParts::SetChildText(btOK, "Text", text); }

void Popup_ChangeColor::OnClickColor(int selected) {
    // No colours listed (or a stray index): nothing to select.
    if (selected < 0 || static_cast<std::size_t>(selected) >= _colors.size()) return;
    if (txtPreview) txtPreview->color = ToFloatColor(_colors[static_cast<std::size_t>(selected)]);
    for (std::size_t i = 0; i < _colorButtons.size(); ++i) {
        if (_colorButtons[i]) _colorButtons[i]->color = static_cast<int>(i) == selected ? kSelected : kUnselected;
    }
}

void Popup_ChangeColor::OnOK() {
    if (IsHidden()) return;
    PlayClick();
    // A refusal keeps the dialog open for another choice; with no callback set, OK just closes.
    // Without a preview label a default colour is passed.
    if (_callback && !_callback(ToByteColor(txtPreview ? txtPreview->color : engine::Color{}))) return;
    Hide();
}

void Popup_ChangeColor::OnNo() {
    PlayClick();
    Hide();
}

bool Popup_ChangeColor::InvokeAction(std::string_view action) {
    if (action != "OnNo") return UIPopup::InvokeAction(action);
    OnNo();
    return true;
}

void Popup_ChangeColor::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtTitle", txtTitle);
    fields.Field("txtPreview", txtPreview);
    fields.Field("prefabCell", prefabCell);
    fields.Field("inPanel", inPanel);
    fields.Field("btOK", btOK);
}
