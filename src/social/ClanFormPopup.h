#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "app/GameManager.h"
#include "app/core/GameEvent.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "social/ClanParts.h"
#include "ui/UIPopup.h"

// What the clan creation and editing forms share: the emblem picked through
// the emblem chooser, the name and description inputs, the minimum join
// level (1 .. the player's level) and the clan's language. Their OK sends
// the form; the server decides and, on success, the form closes and raises
// UPDATE_MY_CLAN so that the clan page fetches the clan again. Nothing is
// kept on the client before that. Main thread only.
class ClanFormPopup : public UIPopup {
public:
    // The chosen emblem's item id; 0 until one is chosen or read.
    std::int32_t logoID = 0;
    engine::Handle<engine::Image> imgLogo;
    engine::Handle<engine::InputField> inputName;
    engine::Handle<engine::InputField> inputDesc;
    // The minimum join level, as decimal text.
    engine::Handle<engine::InputField> inputMinRankEXP;
    engine::Handle<engine::Label> txtLanguage;

    void OnAddMinLevel(int amount);
    // A typed level is clamped as a stepped one.
    void OnMinLevelChanged() { OnAddMinLevel(0); }
    void OnAddLanguage(int amount);
    // Opens the emblem chooser for clan emblems; the pick shows at once.
    void OnSelectLogo();

    const ClanParts::LanguageChoice& language() const { return language_; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

    int MinLevel() const { return ClanParts::ParseLevel(inputMinRankEXP.Get()); }
    // Sends the form's request with the loading indicator. On success the
    // form closes and UPDATE_MY_CLAN is raised, in the order `closeFirst`
    // says; a refusal shows the server's message and keeps the form with its
    // inputs; a time-out changes nothing.
    template <class Result, class Request>
    void Send(Packet::Type type, const Request& request, bool closeFirst) {
        const engine::Handle<ClanFormPopup> self(this);
        WorldClient::Get().SendPacket(
            type, request,
            [self, closeFirst](const Client::PacketPtr& reply) {
                const std::optional<Result> result = Body<Result>(reply, "ClanFormPopup");
                if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
                if (closeFirst && self) self->Hide();
                GameManager::Get().DispatchEvent(GameEventType::UPDATE_MY_CLAN);
                if (!closeFirst && self) self->Hide();
            },
            true);
    }

    ClanParts::LanguageChoice language_;
};
