#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "net/Client.h"
#include "ui/UIPopup.h"

namespace engine {
class InputField;
}

// The nickname dialog. OK with a trimmed, non-empty name free of banned
// words asks the world server for it (SetName); a success hands the name
// the server recorded to onSuccess and closes, a refusal (reported by the
// hub) clears the input and stays open.
class Popup_CreateAccount : public UIPopup {
public:
    using SuccessCallback = std::function<void(const std::string& name)>;

    void Initialize(SuccessCallback onSuccess);
    void OnOK() override;
    void DescribeFields(engine::Fields& fields) override;

    engine::Handle<engine::InputField> input;

private:
    void HandleSetName(const Client::PacketPtr& reply);

    SuccessCallback onSuccess_;
    bool waiting_ = false;
};
