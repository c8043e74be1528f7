/*
 * Runs the nickname dialog over two separate network paths. The suggested name comes back as a
 * reply to its own request and fills the input, while the chosen name is sent without a reply
 * handler and its answer is picked out of the socket events in HandleEvent. Two pieces of state
 * tie the second path together: waitingSince_ drives the loading display and the timeout, and
 * asked_ outlives the timeout so that a late answer is still accepted. OnUpdate watches both the
 * focus change and the clock each frame.
 */
#include "social/Popup_CreateAccount.h"

#include <optional>
#include <utility>

#include "app/core/GameEvent.h"
#include "data/BadWordFilter.h"
#include "data/LocalizerUtility.h"
#include "data/UnicodeText.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Selection.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace {

void ShowOK(const std::string& text) {
    if (PopupHost* host = PopupHost::Get()) host->ShowAlert(Popup_Alert::Type::OK, text, {}, -1, -1);
}

}  // namespace

void Popup_CreateAccount::Initialize(SuccessCallback onSuccess) { onSuccess_ = std::move(onSuccess); }

void Popup_CreateAccount::OnStart() {
    if (IsHidden() || IsDestroyed()) return;
    RequestRecommendedName();
}

void Popup_CreateAccount::RequestRecommendedName() {
    // The reply can arrive after the dialog is gone, so the callback holds a handle it can test
    // instead of a bare this.
    const engine::Handle<Popup_CreateAccount> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::RecommendName, RecommendName{},
        [self](const Client::PacketPtr& reply) {
            // Without a suggestion the input stays as the template has it.
            const std::optional<RecommendName::Result> result = Body<RecommendName::Result>(reply, "Popup_CreateAccount");
            if (!self || !result) return;
            if (!StateHost::CommonStatus(result->status, result->message, true)) return;
            if (self->input) self->input->SetText(result->name);
        },
        true);
}

void Popup_CreateAccount::OnUpdate() {
    // The tap that gives the input focus selects it at once, before any key reaches it.
    const bool focused = input && engine::Selection::Current() == &input->Owner();
    // Only the step from unfocused to focused clears the text. Clearing on each focused frame
    // would wipe every letter as it is typed.
    if (focused && !focused_) ClickInputField();
    focused_ = focused;
    // Unscaled time keeps the limit real when the game clock is slowed or paused. A wait begun at
    // 100.0 ends on the first frame at or after 115.0.
    if (IsWaiting() && engine::Time::UnscaledTime() - waitingSince_ >= kAnswerSeconds) {
        engine::Log::Warning("Popup_CreateAccount: no SetNameResult after " +
                             std::to_string(static_cast<int>(kAnswerSeconds)) + " s");
        StopWaiting();
        ShowOK(LocalizerUtility::L("Popup_CreateAccount_NoAnswer"));
    }
}

void Popup_CreateAccount::ClickInputField() {
    engine::InputField* field = input.Get();
    if (field == nullptr) return;
    if (engine::Label* text = field->textComponent.Get()) text->color = engine::Color{0, 0, 0, 1};
    field->SetText("");
}

void Popup_CreateAccount::OnOK() {
    // A second press while an answer is pending would send the name twice, so it is dropped before
    // the click sound.
    if (IsHidden() || IsWaiting()) return;
    PlayClick();
    const std::string name = UnicodeText::Trim(input ? input->Text() : std::string());
    // A name made only of spaces trims to nothing and ends here without an alert.
    if (name.empty()) return;
    if (BadWordFilter::ContainsBadWord(name)) {
        ShowOK(LocalizerUtility::L("AlertContainsBadWord"));
        return;
    }
    SetName request;
    request.name = name;
    ShowLoading();
    waitingSince_ = engine::Time::UnscaledTime();
    asked_ = true;
    // The answer is a packet of its own, taken in HandleEvent.
    WorldClient::Get().SendPacket(Packet::Type::SetName, request, nullptr, false);
}

// Does nothing when no wait is running, so an answer that comes after the timeout doesn't hide the
// loading display a second time.
void Popup_CreateAccount::StopWaiting() {
    if (!IsWaiting()) return;
    waitingSince_ = -1;
    HideLoading();
}

void Popup_CreateAccount::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || !*packet || (*packet)->type != Packet::Type::SetNameResult) return;
    HandleSetName(**packet);
}

void Popup_CreateAccount::HandleSetName(const Packet& packet) {
    // A SetNameResult that arrives before this dialog has sent a name is ignored.
    if (!asked_ || IsHidden()) return;
    const std::optional<SetName::Result> result = Body<SetName::Result>(packet, "Popup_CreateAccount");
    // An unreadable body leaves the wait running, and the timeout in OnUpdate then ends it.
    if (!result) return;
    const bool accepted = StateHost::CommonStatus(result->status, result->message, true);
    StopWaiting();
    if (!accepted) {
        if (input) input->SetText("");
        return;
    }
    // Each link of the record may be absent; the callback then receives an empty name, though the
    // request still counts as a success.
    const std::string name = result->player && result->player->public_ ? result->player->public_->name : "";
    if (onSuccess_) onSuccess_(name);
    Hide();
}

bool Popup_CreateAccount::InvokeAction(std::string_view action) {
    if (action == "ClickInputField") {
        ClickInputField();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_CreateAccount::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("input", input);
}
