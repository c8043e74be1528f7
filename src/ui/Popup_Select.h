#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"

// A list of choices made from strings. It answers exactly once: the chosen
// index, or -1 for the back key.
class Popup_Select : public UIPopup {
public:
    using Callback = std::function<void(int index)>;

    engine::Handle<engine::Label> txtTitle;
    engine::Handle<engine::Label> txtDesc;
    // A choice: an object with a button and a child label "Text".
    engine::Handle<engine::SceneObject> prefabButton;

    void Initialize(const std::string& title, const std::string& desc, const std::vector<std::string>& items,
                    Callback callback);

    void OnCancel() override;

    void DescribeFields(engine::Fields& fields) override;

private:
    void Answer(int index);

    Callback _callback;
};
