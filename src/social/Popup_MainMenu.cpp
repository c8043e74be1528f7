/*
 * Keeps the menu's mail dot in step with a badge item the player holds, closes the menu when a
 * press begins outside it, and sends each menu item to its own popup or page. Actions arrive by
 * name in InvokeAction, which looks up the handler. Every handler runs Leave first, so the menu is
 * hidden before the next popup is shown.
 */
#include "social/Popup_MainMenu.h"

#include <optional>
#include <string>

#include "app/GameManager.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "engine/Camera.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_EventAttendance.h"
#include "popups/Popup_Notice.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

void Popup_MainMenu::Refresh() {
    UIPopup::Refresh();
    const MyPlayer* player = MyPlayer::Get();
    // The dot shows only when the badge item exists and its param1 is exactly 1. With no player,
    // or no such item, it is hidden.
    const TItem* badge = player != nullptr ? player->GetItemByItemID(ItemIDs::BADGE_MAILS) : nullptr;
    PopupParts::SetShown(imgMailboxNew, badge != nullptr && badge->param1 == 1);
}

void Popup_MainMenu::OnUpdate() {
    if (!IsHidden() && PressedOutside()) OnCancel();
}

// Answers false whenever it can't tell: content missing or inactive, no pointer, or no position
// for it. The menu then stays open.
bool Popup_MainMenu::PressedOutside() const {
    const engine::SceneObject* body = contents.Get();
    if (body == nullptr || !body->ActiveInHierarchy()) return false;
    const engine::Input& input = engine::Input::Get();
    const std::optional<int> pointer = input.PrimaryPointer();
    if (!pointer) return false;
    const std::optional<engine::Vec2> at = input.Position(*pointer);
    if (!at) return false;
    // An overlay canvas is tested in plain screen coordinates, so no camera is passed; in the
    // other render modes the content is projected through the main camera. Content without a
    // canvas counts as overlay.
    const auto* canvas = body->GetComponentInParent<engine::Canvas>();
    const bool overlay = canvas == nullptr || canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceOverlay;
    return !engine::RectangleContainsScreenPoint(body->Transform(), *at, overlay ? nullptr : engine::Camera::Main());
}

void Popup_MainMenu::Leave() {
    PlayClick();
    Hide();
}

// The notices and the attendance board are opened by their class names, as
// they live beside this library.
void Popup_MainMenu::OnNotice() {
    Leave();
    if (auto* notices = GameManager::Get().ShowPopup<Popup_Notice>()) notices->Initialize(true);
}

void Popup_MainMenu::OnUpdates() {
    Leave();
    if (auto* notices = GameManager::Get().ShowPopup<Popup_Notice>()) notices->Initialize(true);
}

void Popup_MainMenu::OnHistory() {
    Leave();
    GameManager::Get().ShowPopup("Popup_ModeHistory");
}

void Popup_MainMenu::OnSettings() {
    Leave();
    GameManager::Get().ShowPopup("Popup_Menu");
}

void Popup_MainMenu::OnFacebook() {
    Leave();
    // The page comes from the texts, which a pack may replace: only a web page is opened.
    const std::string url = LocalizerUtility::L("FacebookURL");
    // Leave has already run, so a rejected address still closes the menu and leaves only the
    // warning in the log.
    if (!PlatformManager::IsWebURL(url)) {
        engine::Log::Warning("Popup_MainMenu: FacebookURL is not an http or https page");
        return;
    }
    PlatformManager::OpenURL(url);
}

void Popup_MainMenu::OnChannels() {
    Leave();
    GameManager::Get().ShowPopup("Popup_SelectChannel");
}

void Popup_MainMenu::OnEventAttendance() {
    Leave();
    ShowEventAttendance today;
    // Without a login result the card still opens, with dayContinued at its default.
    if (const LoginResult* login = GameManager::Get().loginResult.get()) today.dayContinued = login->dayContinued;
    if (auto* card = GameManager::Get().ShowPopup<Popup_EventAttendance>()) card->Initialize(today, nullptr);
}

bool Popup_MainMenu::InvokeAction(std::string_view action) {
    using Handler = void (Popup_MainMenu::*)();
    static constexpr std::pair<std::string_view, Handler> kActions[]{
        {"OnNotice", &Popup_MainMenu::OnNotice},     {"OnUpdates", &Popup_MainMenu::OnUpdates},
        {"OnHistory", &Popup_MainMenu::OnHistory},   {"OnSettings", &Popup_MainMenu::OnSettings},
        {"OnFacebook", &Popup_MainMenu::OnFacebook}, {"OnChannels", &Popup_MainMenu::OnChannels},
        {"OnEventAttendance", &Popup_MainMenu::OnEventAttendance},
    };
    for (const auto& [name, handler] : kActions) {
        if (name == action) {
            (this->*handler)();
            return true;
        }
    }
    // Names not in the table go to the base popup, whose answer tells whether anyone handled them.
    return UIPopup::InvokeAction(action);
}

void Popup_MainMenu::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgMailboxNew", imgMailboxNew);
}
