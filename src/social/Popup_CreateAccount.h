#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "net/Client.h"
#include "ui/UIPopup.h"

namespace engine {
class InputField;
}

// The nickname dialog. It opens with a name the world server suggests; the
// first tap on the input clears it. OK with a trimmed, non-empty name free of
// banned words asks the world server for it (SetName, answered by a
// SetNameResult packet rather than a reply): a success hands the name the
// server recorded to onSuccess and closes, a refusal (reported by the hub)
// clears the input and stays open. An answer that has not come after
// kAnswerSeconds stops the wait with an alert, keeping the input; an answer
// that comes later is still taken. Main thread only.
class Popup_CreateAccount : public UIPopup {
public:
    using SuccessCallback = std::function<void(const std::string& name)>;

    // As long as the connection waits for any reply.
    static constexpr float kAnswerSeconds = 15.0f;

    void Initialize(SuccessCallback onSuccess);
    void OnOK() override;
    void ClickInputField();
    void HandleEvent(GameEvent& e) override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

    // A name was sent and no answer has come yet.
    bool IsWaiting() const { return waitingSince_ >= 0; }

    engine::Handle<engine::InputField> input;

protected:
    // Not the base's first frame: this dialog reports no opening.
    void OnStart() override;
    void OnUpdate() override;

private:
    void RequestRecommendedName();
    void HandleSetName(const Packet& packet);
    void StopWaiting();

    SuccessCallback onSuccess_;
    // On the unscaled game clock; negative while nothing is awaited.
    float waitingSince_ = -1;
    // A name has been sent: its answer is taken whenever it comes.
    bool asked_ = false;
    // Whether the input has focus, to see the tap that gives it.
    bool focused_ = false;
};
