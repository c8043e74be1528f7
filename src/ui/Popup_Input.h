#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"

// A one-line text entry. OK hands the trimmed text to the callback unless it
// is empty or holds a banned word; a callback that returns false keeps the
// dialog open (the caller reports why).
class Popup_Input : public UIPopup {
public:
    // True accepts the text and closes the dialog.
    using InputCallback = std::function<bool(const std::string& text)>;

    engine::Handle<engine::Label> txtTitle;
    // Hidden until SetDesc.
    engine::Handle<engine::Label> txtDesc;
    engine::Handle<engine::InputField> input;
    engine::Handle<AnimatedButton> btOK;

    void Initialize(const std::string& title, const std::string& text, InputCallback callback, int maxLength);
    void SetDesc(const std::string& desc);
    // The caption of the OK button.
    void SetOkText(std::string_view text);
    void SetPlaceholder(std::string_view text);

    void OnOK() override;
    void OnNo();

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    InputCallback _callback;
};
