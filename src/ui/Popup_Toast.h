#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"

// A short text that fades in, stays three seconds and fades out. It takes no
// input and reports only its removal. Its object carries a canvas group.
class Popup_Toast : public UIPopup {
public:
    engine::Handle<engine::Label> text;

    void Initialize(const std::string& message);
    // Fades out from wherever the fade is and closes; at any time.
    virtual void HideAnimated();

    void DescribeFields(engine::Fields& fields) override;

protected:
    bool ClosesByItself() const override { return true; }
    void OnStart() override;
};
