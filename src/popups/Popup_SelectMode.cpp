/*
 * Builds one cell per playable mode and carries a click through the card and ticket checks to the
 * edge server. Initialize must run before OnStart, because the list is built once from the modes
 * stored then. OnCell picks the route: join, open the single-play lobby, or earn a ticket by video
 * first. TryJoinRoom signs in to the edge server and then either hands the mode to the callback or
 * joins and shows the matching popup. The streak panel of the PVP cell is kept current by two
 * routines that run beside all this.
 */
#include "popups/Popup_SelectMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityTime.h"
#include "data/GameData.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceMap.h"
#include "engine/Ease.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_ModeRewardInfo.h"
#include "popups/Popup_SinglePlayLobby.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "state/RoomMode.h"
#include "ui/AnimatedButton.h"
#include "ui/UICursor.h"

namespace {

// A part the template lacks is skipped, so cells need not have every panel.
void Show(engine::SceneObject& cell, std::string_view name, bool shown) {
    if (engine::SceneObject* part = Utility::Search(cell, name)) part->SetActive(shown);
}

// The button of a cell part, whichever kind its template gave it.
void BindClick(engine::SceneObject& part, Utility::RunCallback call) {
    if (auto* button = part.GetComponent<engine::Button>()) Utility::SetOnClick(*button, call);
    if (auto* button = part.GetComponent<AnimatedButton>()) Utility::SetOnClick(*button, call);
}

void SetInteractable(engine::SceneObject& part, bool interactable) {
    if (auto* button = part.GetComponent<engine::Button>()) button->interactable = interactable;
    if (auto* button = part.GetComponent<AnimatedButton>()) button->SetInteractable(interactable);
}

void SendJoinRoom(int mode) {
    JoinRoom join;
    join.mode = mode;
    join.speedRatio = 1;
    EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join);
}

// Matching is cancelled with the same packet type that starts it, told apart by id 0 and no mode
// set.
void SendCancelMatching() {
    JoinRoom cancel;
    cancel.id = 0;
    EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, cancel);
}

// The server time in the general numeric form, 15 significant digits at most,
// as the server expects a video purchase's product id.
std::string ServerTimeText() {
    char text[32];
    // The g form drops trailing zeros: 1700000000.5 keeps its fraction, while a whole 1700000000
    // has no decimal point. Fifteen digits with sign, point and exponent fit well within 32
    // characters.
    std::snprintf(text, sizeof text, "%.15g", WorldClient::Get().serverTime());
    return text;
}

// When several maps share a mode, the first in the data's order is taken. The pointer leads into
// the resource manager's own list.
const ResourceMap* FirstMapOfMode(int mode) {
    for (const ResourceMap& map : ResourceManager::Get().maps) {
        if (map.mode == mode) return &map;
    }
    return nullptr;
}

void OpenHelp(std::string_view info, int mode) {
    UIPopup* shown = GameManager::Get().ShowPopup(info);
    // Only the mode reward popup needs the mode. For another popup, or none, the cast gives null
    // and nothing more is done.
    if (auto* rewards = dynamic_cast<Popup_ModeRewardInfo*>(shown)) rewards->Initialize(mode);
}

// Without a player the count is 0, which OnCell treats as too few cards for single play.
int VisibleCardCount() {
    const MyPlayer* player = GameManager::Get().myPlayer();
    return player ? static_cast<int>(player->allCards().size()) : 0;
}

int Count(int itemDataID) {
    const MyPlayer* player = GameManager::Get().myPlayer();
    return player ? player->CountItems(itemDataID) : 0;
}

// Three tickets with a maxCount of 5 give "3/5". The count is not capped, so paid tickets can lead
// to "7/5". An unknown item gives an empty text.
std::string TicketText(int count, int capItemID) {
    const ResourceItem* cap = ResourceManager::Get().GetItemByID(capItemID);
    if (cap == nullptr) return "";
    return std::to_string(count) + "/" + std::to_string(cap->maxCount);
}

}  // namespace

// No value in modes means the game data's list, while a present but empty vector would list
// nothing.
void Popup_SelectMode::Initialize(ModeCallback callback, std::optional<std::vector<int>> modes, bool isTutorial) {
    _callback = std::move(callback);
    _modes = std::move(modes);
    _isTutorial = isTutorial;
}

void Popup_SelectMode::Initialize(ModeCallback callback, std::vector<int> modes, bool isTutorial) {
    std::optional<std::vector<int>> listed;
    // An empty vector becomes no value here, so callers of this overload get the game data's modes
    // and not an empty popup.
    if (!modes.empty()) listed = std::move(modes);
    Initialize(std::move(callback), std::move(listed), isTutorial);
}

// Decided when compiling: NDEBUG, the macro that also switches off assert, hides the development
// modes.
bool Popup_SelectMode::ListsDevModes() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void Popup_SelectMode::OnCreate() {
    UIPopup::OnCreate();
    if (cellTemplate) cellTemplate->SetActive(false);
}

void Popup_SelectMode::OnStart() {
    UIPopup::OnStart();
    BuildList();
}

void Popup_SelectMode::OnDestroy() {
    UIPopup::OnDestroy();
    // 0 means that no countdown is running.
    if (countdown_ != 0) StopRoutine(countdown_);
    countdown_ = 0;
}

std::vector<int> Popup_SelectMode::ListModes(const std::vector<std::int32_t>* joinable,
                                             const std::vector<std::int32_t>* devModes,
                                             const std::optional<std::vector<int>>& modes, bool isTutorial,
                                             bool listsDevModes) {
    // Either list missing from the game data counts as empty.
    std::vector<int> listed;
    // The tutorial ignores the modes the caller asked for and uses the joinable ones.
    if (isTutorial || !modes) {
        if (joinable != nullptr) listed.assign(joinable->begin(), joinable->end());
    } else {
        listed = *modes;
    }
    if (devModes != nullptr && !listsDevModes) {
        // Runs after the source is chosen, so development modes named by the caller are removed as
        // well. A list of 1, 2 and 9 with 9 as a development mode becomes 1 and 2.
        std::erase_if(listed, [devModes](int mode) { return std::ranges::find(*devModes, mode) != devModes->end(); });
    }
    return listed;
}

void Popup_SelectMode::BuildList() {
    const GameData& data = GameData::Get();
    const std::vector<int> modes = ListModes(data.GetIntArray("JoinableModes"), data.GetIntArray("DevModes"), _modes,
                                             _isTutorial, ListsDevModes());
    if (!cellTemplate) return;
    for (const int mode : modes) {
        engine::SceneObject& cell = Utility::Clone(*cellTemplate, true);
        // listed_ and cells_ must grow together, since CellOf finds a mode's position in one and
        // reads the cell at the same position in the other.
        listed_.push_back(mode);
        cells_.emplace_back(&cell);
        FillCell(cell, mode);
    }
    // Done after the loop so that the coming-soon cell ends up behind the clones.
    if (cellComingSoon) cellComingSoon->SetAsLastSibling();
}

// Null when the mode is not listed, and also when its cell no longer exists.
engine::SceneObject* Popup_SelectMode::CellOf(int mode) const {
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        if (listed_[i] == mode) return cells_[i].Get();
    }
    return nullptr;
}

void Popup_SelectMode::FillCell(engine::SceneObject& cell, int mode) {
    engine::SceneObject* main = Utility::Search(cell, "Cell");
    if (main != nullptr) {
        if (auto* image = main->GetComponent<engine::Image>()) {
            // The two lists run in parallel: with keys 3, 5 and 8, mode 5 takes the sprite at
            // position 1. A mode without a key, or a key without a sprite, gets an empty picture.
            const auto key = std::ranges::find(modeImageKeys, mode);
            const auto index = static_cast<std::size_t>(key - modeImageKeys.begin());
            image->sprite = key != modeImageKeys.end() && index < modeImageValues.size() ? modeImageValues[index]
                                                                                         : engine::Sprite{};
        }
    }
    Utility::SetChildText(cell, "Name", LocalizerUtility::L("Mode_" + std::to_string(mode)));

    const MyPlayer* player = GameManager::Get().myPlayer();
    const TPlayerPublic* profile = player ? player->tplayer().public_.get() : nullptr;
    // The streak needs at least 100 rank experience; at 99 both panels are hidden. A profile
    // exists only with a player, so player needs no test of its own inside.
    if (mode == RoomMode::PVP && profile != nullptr && profile->rankEXP > 99) {
        const TItem* streak = player->GetItemByItemID(EVENT_ON_FIRE);
        // A copy is kept because CheckOnFire changes param2 when a break has run out, and the
        // player's own record should not be altered by drawing.
        if (streak != nullptr) onFire_ = CopyRecord(*streak);
        CheckOnFire(onFire_ ? &*onFire_ : nullptr, cell);
    } else {
        Show(cell, "Panel_Explanation", false);
        Show(cell, "Panel_OnFire", false);
    }
    FillTickets(cell, mode);
    FillHelp(cell, mode);

    if (main != nullptr) {
        // The tutorial leaves only the co-operative cell clickable.
        SetInteractable(*main, !_isTutorial || mode == RoomMode::COOPERATIVE);
        BindClick(*main, [popup = engine::Handle<Popup_SelectMode>(this), mode] {
            if (popup) popup->OnCell(mode);
        });
    }
}

void Popup_SelectMode::FillTickets(engine::SceneObject& cell, int mode) {
    const auto showTickets = [&cell](const engine::Sprite& icon, const std::string& text) {
        Show(cell, "Panel_Tickets", true);
        if (auto* image = Utility::Search<engine::Image>(cell, "TicketIcon")) image->sprite = icon;
        Utility::SetChildText(cell, "Tickets", text);
    };
    if (mode == RoomMode::COOPERATIVE || mode == RoomMode::FRIENDSHIP_COOPERATIVE) {
        // Ordinary and paid tickets are added up, but the limit shown is that of the ordinary
        // ticket.
        showTickets(ticketCoop,
                    TicketText(Count(TICKET_COOPERATIVE) + Count(TICKET_COOPERATIVE_PAID), TICKET_COOPERATIVE));
        if (_isTutorial) {
            if (engine::SceneObject* pointer = Utility::Search(cell, "UICursor")) {
                pointer->SetActive(true);
                if (auto* cursor = pointer->GetComponent<UICursor>(); cursor && cursor->rippleEffect) {
                    cursor->rippleEffect->Owner().SetActive(true);
                }
            }
        }
    } else if (mode == RoomMode::SINGLE) {
        showTickets(ticketSingle, TicketText(Count(TICKET_SINGLE), TICKET_SINGLE));
    } else if (mode != RoomMode::SINGLE_LIMITED) {
        // SINGLE_LIMITED does not come here, so its ticket panel stays as the template has it.
        Show(cell, "Panel_Tickets", false);
        Utility::SetChildText(cell, "Tickets", "");
    }
}

void Popup_SelectMode::FillHelp(engine::SceneObject& cell, int mode) {
    engine::SceneObject* help = Utility::Search(cell, "Help");
    if (help == nullptr) return;
    const ResourceMap* map = FirstMapOfMode(mode);
    const char* info = nullptr;
    // Map rewards go before rank rewards: a PVP mode whose first map has reward groups opens the
    // mode reward popup. A mode with neither has its help button hidden.
    if (map != nullptr && !map->addItemGroups.empty()) {
        info = "Popup_ModeRewardInfo";
    } else if (mode == RoomMode::PVP) {
        info = "Popup_RankRewardInfo";
    }
    help->SetActive(info != nullptr);
    if (info == nullptr) return;
    // info points to a string literal, which lives as long as the program, so the callback can
    // keep the bare pointer.
    BindClick(*help, [popup = engine::Handle<Popup_SelectMode>(this), info, mode] {
        if (!popup) return;
        popup->PlayClick();
        OpenHelp(info, mode);
    });
}

void Popup_SelectMode::OnCell(int mode) {
    // Opening the single-play lobby hides this popup, so a further click on a cell must not start
    // a second action.
    if (IsHidden()) return;
    PlayClick();
    // This mode does not use TryJoinRoom: after the sign-in it joins directly, without the
    // callback, a ticket check or the matching popup.
    if (mode == RoomMode::SINGLE_LIMITED) {
        if (Scene_Base* scene = GameManager::Get().scene()) {
            scene->LoginEdgeServer([](bool success) { if (success) SendJoinRoom(RoomMode::SINGLE_LIMITED); }, true);
        }
        return;
    }
    const engine::Handle<Popup_SelectMode> self(this);
    if (mode == RoomMode::SINGLE) {
        // Tested before the tickets, so that nobody watches a video for a game their cards do not
        // allow.
        if (VisibleCardCount() < kSingleDeckSize) {
            GameManager::Get().ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("-60"));
            return;
        }
        if (Count(TICKET_SINGLE) > 0) {
            OpenSinglePlayLobby();
        } else {
            BuyTicketWithVideo(TICKET_SINGLE, [self] { if (self) self->OpenSinglePlayLobby(); });
        }
        return;
    }
    // Either kind of ticket will do: with no ordinary ticket and one paid one, the join goes ahead
    // without a video.
    if (mode == RoomMode::COOPERATIVE && Count(TICKET_COOPERATIVE) + Count(TICKET_COOPERATIVE_PAID) <= 0) {
        // The lobby's co-operative lesson buys its own ticket once it has the
        // choice: asking for a video here would stop a new player on a device
        // without one, and sell a second ticket on one with it.
        if (_isTutorial && _callback) {
            TryJoinRoom(RoomMode::TUTORIAL_COOPERATIVE);
            return;
        }
        BuyTicketWithVideo(TICKET_COOPERATIVE, [self] {
            if (self) self->TryJoinRoom(self->_isTutorial ? RoomMode::TUTORIAL_COOPERATIVE : RoomMode::COOPERATIVE);
        });
        return;
    }
    TryJoinRoom(mode);
}

void Popup_SelectMode::OpenSinglePlayLobby() {
    Hide();
    GameManager::Get().ShowPopup<Popup_SinglePlayLobby>();
}

// A chain in which each step runs from the callback of the one before: question, video, purchase,
// then. A refusal, an unfinished video, a missing or unreadable reply, or a failed status ends it
// without calling then. The function is copied into each callback because they outlive this call,
// and it must not be empty, as it is called untested.
void Popup_SelectMode::BuyTicketWithVideo(int itemID, std::function<void()> then) {
    GameManager::Get().ShowAlert(Popup_Alert::Type::YES_NO, LocalizerUtility::L("-62"), [itemID, then](int answer) {
        if (answer != 1) return;
        PlatformManager::ShowVideoAD([itemID, then](bool watched) {
            if (!watched) return;
            BuyCashItem buy;
            buy.itemID = itemID;
            buy.productID = ServerTimeText();
            WorldClient::Get().SendPacket(
                Packet::Type::BuyCashItem, buy,
                [then](const Client::PacketPtr& reply) {
                    if (!reply) return;
                    const auto result = Utility::Get<BuyCashItem::Result>(*reply);
                    if (!result) return;
                    // The scene base shows every purchase reply's message already.
                    if (!GameManager::Get().HandleCommonStatus(result->status, result->message, {.verbose = false})) {
                        return;
                    }
                    then();
                },
                true);
        });
    });
}

void Popup_SelectMode::TryJoinRoom(int mode) {
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return;
    scene->LoginEdgeServer(
        [self = engine::Handle<Popup_SelectMode>(this), mode](bool success) {
            if (!success || !self) return;
            // With a callback the owner decides what the chosen mode leads to: no join is sent and
            // no matching popup is shown here.
            if (self->_callback) {
                self->_callback(mode);
                return;
            }
            SendJoinRoom(mode);
            if (auto* matching = GameManager::Get().ShowPopup<Popup_Matching>()) {
                // The cancel function is a plain one that needs nothing from this popup, so it
                // still works after the popup has closed.
                matching->Initialize(mode, SendCancelMatching);
            }
        },
        true);
}

void Popup_SelectMode::OnRooms() {
    PlayClick();
    GameManager::Get().ShowPopup("Popup_Rooms");
}

// --- The streak ----------------------------------------------------------------

void Popup_SelectMode::CheckOnFire(TItem* onFire, engine::SceneObject& cell) {
    if (onFire == nullptr) {
        Show(cell, "Panel_Explanation", false);
        Show(cell, "Panel_OnFire", false);
        return;
    }
    Show(cell, "Panel_Explanation", true);
    Show(cell, "Panel_OnFire", true);
    engine::SceneObject* panel = Utility::Search(cell, "Panel_OnFire");
    if (panel == nullptr) return;
    // The values of param2: collecting wins, on fire, or in a break that lasts until untilAt.
    constexpr int kCollecting = 0, kOnFire = 1, kBreak = 2;
    // A break that is over becomes collecting in the local copy, without waiting for a new record.
    // With untilAt 1000 that happens at 1001, while at exactly 1000 the break still counts. It has
    // to come before the Idle and Playing parts, which read the changed param2.
    if (onFire->param2 == kBreak && static_cast<double>(onFire->untilAt) - Utility::GetTime() < 0) {
        onFire->param2 = kCollecting;
        Show(*panel, "Break", false);
    } else if (onFire->param2 == kBreak) {
        if (engine::SceneObject* breakPanel = Utility::Search(*panel, "Break")) {
            // Without this, a second call would leave two routines writing the same text.
            if (countdown_ != 0) StopRoutine(countdown_);
            countdown_ = StartRoutine(
                SecondUpdate(engine::Handle<engine::SceneObject>(Utility::Search(*breakPanel, "Text")),
                             static_cast<double>(onFire->untilAt)));
        }
    } else {
        Show(*panel, "Break", false);
    }
    engine::SceneObject* idle = Utility::Search(*panel, "Idle");
    if (onFire->param2 != kCollecting) {
        if (idle != nullptr) idle->SetActive(false);
    } else if (idle != nullptr) {
        FillIdle(*idle, *onFire);
    }
    engine::SceneObject* playing = Utility::Search(*panel, "Playing");
    if (playing == nullptr) return;
    if (onFire->param2 != kOnFire) {
        playing->SetActive(false);
        return;
    }
    Utility::SetChildText(*playing, "Text",
                          "ON FIRE" + Utility::SFormat(" <color=#FFD206>{0}/5</color>", onFire->param3));
    // Handles are used because the routine runs on over many frames and a part may vanish
    // meanwhile. A part not found gives an empty handle, which the routine skips.
    std::vector<engine::Handle<engine::SceneObject>> effects;
    for (const char* name : {"SoftFireABRed", "Sparkles", "Glow"}) {
        effects.emplace_back(Utility::Search(*playing, name));
    }
    StartRoutine(PaticleUpdate(std::move(effects)));
}

void Popup_SelectMode::FillIdle(engine::SceneObject& idle, const TItem& onFire) {
    Utility::SetChildText(idle, "Text",
                          LocalizerUtility::L("OnFire_Idle", std::to_string(onFire.param1), kOnFireGoal));
    engine::SceneObject* marks = Utility::Search(idle, "Count");
    if (marks == nullptr) return;
    // Keeps the index within the marks present: 7 wins with 5 marks light all 5, and a negative
    // number lights none.
    const int wins = std::clamp(onFire.param1, 0, static_cast<int>(marks->ChildCount()));
    for (int i = 0; i < wins; ++i) {
        if (auto* image = marks->GetChild(static_cast<std::size_t>(i)).GetComponent<engine::Image>()) {
            image->sprite = spriteOnFire;
        }
    }
    // Without a win there is no newest mark, and wins - 1 would turn into a huge index.
    if (wins <= 0) return;
    engine::SceneObject& newest = marks->GetChild(static_cast<std::size_t>(wins - 1));
    if (newest.ChildCount() == 0) return;
    engine::SceneObject& blink = newest.GetChild(0);
    blink.SetActive(true);
    // The fade repeats without end, so a second one is not started while the first still runs.
    if (looping.IsAlive()) return;
    if (auto* image = blink.GetComponent<engine::Image>()) {
        looping = engine::Tweens::Get()
                      .Fade(*image, 1.0f, 1.0f)
                      .SetEase(engine::Ease::InOutSine)
                      .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

// Shows at most two units when hours and minutes are both present: 3725 s gives 1 hour 2 minutes
// and leaves out the 5 seconds. Otherwise seconds are added even when 0: 3605 s gives 1 hour 5
// seconds, and 120 s gives 2 minutes 0 seconds. A negative time counts as 0 seconds.
std::string Popup_SelectMode::BreakDuration(int seconds) {
    int rest = std::max(seconds, 0);
    std::string text;
    bool hours = false, minutes = false;
    if (rest >= 3600) {
        text += std::to_string(rest / 3600) + LocalizerUtility::L("TimeAgo_Hour");
        rest %= 3600;
        hours = true;
    }
    if (rest >= 60) {
        text += std::to_string(rest / 60) + LocalizerUtility::L("TimeAgo_Minute");
        rest %= 60;
        minutes = true;
    }
    if (!(hours && minutes)) text += std::to_string(rest) + LocalizerUtility::L("TimeAgo_Second");
    return text;
}

// The loop has no exit, even once the time is up, so CheckOnFire and OnDestroy stop it through
// countdown_. The arguments are taken by value because a coroutine's references could dangle after
// its first wait.
engine::Routine Popup_SelectMode::SecondUpdate(engine::Handle<engine::SceneObject> text, double untilAt) {
    while (true) {
        if (engine::SceneObject* label = text.Get()) {
            // Rounded down, so 4.7 s left shows 4. After the end the value is negative, and
            // BreakDuration turns it into 0.
            const int remaining = static_cast<int>(std::floor(untilAt - Utility::GetTime()));
            if (auto* shown = label->GetComponent<engine::Label>()) {
                shown->text = LocalizerUtility::L("OnFire_Break", BreakDuration(remaining));
            }
        }
        co_await engine::WaitSeconds(1);
    }
}

// Shows the flame effects only while the list's offset is below kEffectsHideAbove, checking again
// each frame because the player can scroll at any time.
engine::Routine Popup_SelectMode::PaticleUpdate(std::vector<engine::Handle<engine::SceneObject>> paticle) {
    while (true) {
        if (const engine::SceneObject* list = table.Get()) {
            const float y = list->Transform().AnchoredPosition().y;
            // Exactly at the limit the effects keep the state they had.
            if (y != kEffectsHideAbove) {
                for (const auto& effect : paticle) {
                    if (effect) effect->SetActive(y < kEffectsHideAbove);
                }
            }
        }
        // Without this wait the loop would never give control back.
        co_await engine::WaitFrames(1);
    }
}

bool Popup_SelectMode::InvokeAction(std::string_view action) {
    if (action == "OnRooms") {
        OnRooms();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_SelectMode::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("cellTemplate", cellTemplate);
    fields.Field("modeImageKeys", modeImageKeys);
    fields.Field("modeImageValues", modeImageValues);
    fields.Field("table", table);
    fields.Field("cellComingSoon", cellComingSoon);
    fields.Field("ticketCoop", ticketCoop);
    fields.Field("ticketSingle", ticketSingle);
    fields.Field("spriteOnFire", spriteOnFire);
}
