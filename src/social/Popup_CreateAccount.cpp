#include "social/Popup_CreateAccount.h"

#include <optional>
#include <utility>

#include "data/BadWordFilter.h"
#include "data/LocalizerUtility.h"
#include "data/UnicodeText.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/widgets/InputField.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

void Popup_CreateAccount::Initialize(SuccessCallback onSuccess) { onSuccess_ = std::move(onSuccess); }

void Popup_CreateAccount::OnOK() {
    if (IsHidden() || waiting_) return;
    PlayClick();
    const std::string name = UnicodeText::Trim(input ? input->Text() : std::string());
    if (name.empty()) return;
    if (BadWordFilter::ContainsBadWord(name)) {
        if (PopupHost* host = PopupHost::Get()) {
            host->ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("AlertContainsBadWord"), {}, -1, -1);
        }
        return;
    }
    SetName request;
    request.name = name;
    // One request at a time: a second OK before the reply would ask twice.
    waiting_ = true;
    const engine::Handle<Popup_CreateAccount> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::SetName, request,
        [self](const Client::PacketPtr& reply) {
            if (self) self->HandleSetName(reply);
        },
        true);
}

void Popup_CreateAccount::HandleSetName(const Client::PacketPtr& reply) {
    waiting_ = false;
    if (!reply) return;
    std::optional<SetName::Result> result = Utility::Get<SetName::Result>(*reply);
    if (!result) {
        engine::Log::Warning("SetNameResult without a body");
        return;
    }
    if (!StateHost::CommonStatus(result->status, result->message, true)) {
        if (input) input->SetText("");
        return;
    }
    const std::string name = result->player && result->player->public_ ? result->player->public_->name : "";
    if (onSuccess_) onSuccess_(name);
    Hide();
}

void Popup_CreateAccount::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("input", input);
}
