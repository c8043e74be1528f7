/*
 * Builds one button per item from a template and reports the chosen item's index, or -1 for
 * cancel. Both routes end in Answer, which calls the callback and then hides the popup.
 */
#include "ui/Popup_Select.h"

#include "engine/Fields.h"
#include "engine/widgets/Button.h"
#include "ui/PopupParts.h"

void Popup_Select::Initialize(const std::string& title, const std::string& desc, const std::vector<std::string>& items,
                              Callback callback) {
    PopupParts::SetText(txtTitle, title);
    PopupParts::SetText(txtDesc, desc);
    _callback = std::move(callback);
    // Without a template there are no choices, but the callback is already stored, so cancelling
    // still answers.
    if (!prefabButton) return;
    prefabButton->SetActive(false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Clones go under the template's own parent, so they share its place in the layout.
        engine::SceneObject& choice = engine::SceneObject::Clone(*prefabButton, prefabButton->Parent());
        choice.SetActive(true);
        if (engine::Label* label = PopupParts::ChildLabel(choice, "Text")) label->text = items[i];
        if (auto* button = choice.GetComponent<engine::Button>()) {
            button->onClick.AddListener([popup = engine::Handle<Popup_Select>(this), index = static_cast<int>(i)] {
                if (popup) popup->Answer(index);
            });
        }
    }
}

void Popup_Select::OnCancel() {
    // Checked here as well as in Answer, so a late cancel plays no click.
    if (IsHidden()) return;
    PlayClick();
    Answer(-1);
}

void Popup_Select::Answer(int index) {
    // Two choices in one frame still make one answer.
    if (IsHidden()) return;
    if (_callback) _callback(index);
    Hide();
}

void Popup_Select::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtTitle", txtTitle);
    fields.Field("txtDesc", txtDesc);
    fields.Field("prefabButton", prefabButton);
}
