#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Sprite.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// The confirmation dialog behind the hub's ShowAlert: a message with OK,
// yes/no or buy/no buttons, the buy button showing a price in coins or
// rubies. It answers once, 1 for OK, yes and buy, 0 for no and the back
// key, then closes; closed any other way it answers nothing.
class Popup_Alert : public UIPopup {
public:
    enum class Type : int { OK = 0, YES_NO = 1, YES_BUY_NO = 2 };

    engine::Handle<engine::Label> txtDesc;
    engine::Handle<AnimatedButton> btOK;
    engine::Handle<AnimatedButton> btYes;
    engine::Handle<AnimatedButton> btYesBuy;
    engine::Handle<AnimatedButton> btNo;
    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Image> imgPriceType;
    engine::Handle<engine::Label> txtPrice;
    engine::Handle<engine::SceneObject> panelItems;
    engine::Handle<UITableView> tableItems;

    // Callers without a price pass -1 for both prices.
    void Initialize(Type type, const std::string& text, Callback callback, int price, int cashPrice);
    // Shows the picture above the message, or hides it for no sprite.
    void ShowIcon(const engine::Sprite& sprite);

    void OnOK() override;
    void OnNo();
    void OnCancel() override;
    void Refresh() override;

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void ShowPrice(int price, int cashPrice);
    void Close(int result);

    Callback _callback;
};
