#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

class AnimatedButton;
class UITableView;

// The mails the world server holds for the player, one row each with the
// mail's text, its reward and a button that collects it; a second button
// collects them all. The content stays hidden until the first list arrives,
// and every collection fetches the list again, so collected mails go. It
// uses up the new-mail badge item as it opens and keeps the sign-in's
// new-mail flag in step with the last list. Main thread only.
class Popup_Mailbox : public UIPopup {
public:
    // ReadMail's id for every mail at once.
    static constexpr std::int64_t kAllMails = -1;

    engine::Handle<UITableView> table;
    engine::Handle<AnimatedButton> btReceiveAll;

    // The last LoginResult's badgeNewMails; false before a sign-in.
    static bool HasNew();

    void RequestGet(bool showLoading);
    void OnReadAll();
    // Closes, then shows the cards received and not seen yet.
    void OnCancel() override;

    // The mails of the last list, in the order shown.
    const std::vector<TMail>& Mails() const { return mails_; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void ShowList(GetMailbox::Result list);
    void FillRow(int index, engine::SceneObject& row);
    void Read(std::int64_t mailID);
    void HandleRead(std::int64_t mailID, ReadMail::Result result);
    static void SetBadgeFlag(bool hasNew);

    std::vector<TMail> mails_;
};
