#include "state/ChatManager.h"

#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "state/FriendManager.h"
#include "ui/PopupHost.h"

ChatManager& ChatManager::Get() {
    static ChatManager manager;
    return manager;
}

void ChatManager::HandleJoinChatResult(const Client::PacketPtr& packet, const ChatCallback& callback) {
    if (!packet) return;
    const std::optional<JoinChat::Result> result = Utility::Get<JoinChat::Result>(*packet);
    if (!result) {
        engine::Log::Warning("JoinChatResult without a body");
        return;
    }
    if (StatusCode::IsSuccess(result->status)) return;
    PopupHost* popups = PopupHost::Get();
    if (!result->message.empty() && popups != nullptr) {
        if (result->targetStatus == StatusCode::SUCCESS_INVITED_OFFLINE) {
            const std::int64_t targetID = result->targetID;
            popups->ShowAlert(
                Popup_Alert::Type::YES_NO, result->message,
                [targetID](int answer) {
                    if (answer != 0) FriendManager::Get().AddFriend(targetID, false);
                },
                -1, -1);
        } else {
            popups->ShowAlert(Popup_Alert::Type::OK, result->message, nullptr, -1, -1);
        }
    }
    if (callback) callback(nullptr);
}
