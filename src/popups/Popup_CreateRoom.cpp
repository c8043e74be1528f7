/*
 * Fills in the room form and sends it. OnCreate puts a random localised name and a level of 1 into
 * the inputs. Later level changes, whether typed or stepped by an action, go through OnAddLevel,
 * which reads the text, limits the number and writes it back. OnOK runs that same step before it
 * reads the level, so an edit that has not ended yet is limited too. The name, password and level
 * live in the input texts; the mode is the one value kept in a member.
 */
#include "popups/Popup_CreateRoom.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "data/BadWordFilter.h"
#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/UnicodeText.h"
#include "engine/Fields.h"
#include "net/EdgeClient.h"
#include "platform/PlatformManager.h"
#include "state/MyPlayer.h"

namespace {

// Falls back to 1 when no player or public profile is loaded, which pins the minimum level to 1 in
// OnAddLevel.
int PlayerLevel() {
    const MyPlayer* player = GameManager::Get().myPlayer();
    const TPlayerPublic* profile = player ? player->tplayer().public_.get() : nullptr;
    return profile ? profile->level : 1;
}

// The whole text must be a number that fits an int: "12" gives 12 and "-3" gives -3, while "",
// "12a" and "99999999999" give 0. OnAddLevel then lifts such a 0 to 1.
int ParseLevel(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace

std::string Popup_CreateRoom::PickRoomName(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::mt19937 random(std::random_device{}());
    return names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
}

void Popup_CreateRoom::OnCreate() {
    UIPopup::OnCreate();
    if (engine::InputField* name = inputName.Get()) name->SetText(PickRoomName(Localizer::Get().GetList("Room")));
    if (engine::InputField* level = inputMinLevel.Get()) {
        level->contentType = engine::InputField::ContentType::IntegerNumber;
        level->SetText("1");
        // The callback outlives this call, so it holds a handle and tests it instead of relying on
        // a raw pointer to the popup.
        level->onEndEdit.Connect([popup = engine::Handle<Popup_CreateRoom>(this)](const std::string&) {
            if (popup) popup->OnMinLevelChanged();
        });
    }
    Refresh();
}

void Popup_CreateRoom::Initialize(int mode) { _selectedMode = mode; }

void Popup_CreateRoom::OnAddLevel(int amount) {
    PlayClick();
    engine::InputField* level = inputMinLevel.Get();
    if (level == nullptr) return;
    // Wide enough that a typed number near the int limit cannot wrap.
    const long long sum = static_cast<long long>(ParseLevel(level->Text())) + amount;
    // The inner max keeps the upper bound from falling below 1, because std::clamp needs ordered
    // bounds. For a level 12 player, "12" plus 1 gives 13 and is cut to 12; "abc" minus 1 gives -1
    // and becomes 1.
    const long long clamped = std::clamp<long long>(sum, 1, std::max(PlayerLevel(), 1));
    level->SetText(std::to_string(clamped));
}

void Popup_CreateRoom::OnOK() {
    PlayClick();
    // Trimming comes first, so a name of blanks counts as empty and ends here without an alert, as
    // does a missing input.
    const std::string name = inputName ? UnicodeText::Trim(inputName->Text()) : std::string();
    if (name.empty()) return;
    if (BadWordFilter::ContainsBadWord(name)) {
        GameManager::Get().ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("AlertContainsBadWord"));
        return;
    }
    // Must precede the reading of the level below: it rewrites the text within the limits, so
    // "999" typed by a level 12 player is sent as 12.
    OnAddLevel(0);
    CreateRoom create;
    create.name = name;
    create.secret = inputSecret ? inputSecret->Text() : std::string();
    create.mode = _selectedMode;
    create.minLevel = inputMinLevel ? ParseLevel(inputMinLevel->Text()) : 1;
    EdgeClient::Get().SendPacket(Packet::Type::CreateRoom, create, {}, true);
    PlatformManager::Get().LogEvent("Create_Room", {{"Mode", std::to_string(_selectedMode)}});
}

bool Popup_CreateRoom::InvokeAction(std::string_view action) {
    // The step is part of the action's name, since an action carries no argument.
    if (action == "OnAddLevel+1") {
        OnAddLevel(1);
    } else if (action == "OnAddLevel-1") {
        OnAddLevel(-1);
    } else if (action == "OnMinLevelChanged") {
        OnMinLevelChanged();
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_CreateRoom::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("inputName", inputName);
    fields.Field("inputSecret", inputSecret);
    fields.Field("inputMinLevel", inputMinLevel);
}
