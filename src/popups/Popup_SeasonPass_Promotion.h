#pragma once

#include <functional>

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIPopup.h"

class ResourceItem;

// The offer of the paid season pass: its picture, store price, a line on
// what it gives and the time the season has left. Its buy button starts the
// store purchase after a yes; the purchase goes through the store and the
// world server outside the popup, which closes when the hub reports a
// successful purchase, running the callback with true first. Without a
// current pass there is nothing to offer: it closes on its first frame.
// Main thread only.
class Popup_SeasonPass_Promotion : public UIPopup {
public:
    engine::Handle<engine::Label> txtPrice;
    engine::Handle<TextTimeLeft> txtUntilAt;
    engine::Handle<engine::Image> imgBG;
    engine::Handle<engine::Label> txtDescription;

    std::function<void(bool bought)> callback;

    void Initialize(std::function<void(bool bought)> onDone) { callback = std::move(onDone); }
    void OnBuy();

    void HandleEvent(GameEvent& e) override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    const ResourceItem* _resSeasonPass = nullptr;
};
