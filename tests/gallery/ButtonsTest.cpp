#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "GalleryFixture.h"
#include "PopupFill.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Toggle.h"
#include "app/SceneLoader.h"
#include "battle/Scene_Game.h"
#include "ui/TabView.h"
#include "popups/Popup_Rooms.h"
#include "popups/Popup_SelectMode.h"
#include "screens/Tab_Home.h"
#include "popups/Popup_GameResult.h"
#include "popups/Popup_GameResult_SinglePlay.h"
#include "state/Room.h"
#include "ui/AnimatedButton.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace gallery {
namespace {

// What the screens show, object by object, as far as a tap could change it:
// which objects are active, texts, pictures, toggles.
using Signature = std::map<std::string, std::string>;

void Sign(const engine::SceneObject& object, Signature& into) {
    std::string state = object.ActiveSelf() ? "on" : "off";
    if (object.ActiveSelf()) {
        if (const auto* label = object.GetComponent<engine::Label>()) state += "|" + label->text;
        if (const auto* image = object.GetComponent<engine::Image>()) {
            state += "|" + image->sprite.name + (image->Enabled() ? "" : "-") + "|" + std::to_string(image->color.r) +
                     std::to_string(image->color.g) + std::to_string(image->color.b) + std::to_string(image->color.a);
        }
        if (const auto* toggle = object.GetComponent<engine::Toggle>()) state += toggle->IsOn() ? "|1" : "|0";
        if (const auto* pager = object.GetComponent<TabView>()) state += "|page " + std::to_string(pager->selected());
    }
    into[PathOf(object)] = state;
    if (!object.ActiveSelf()) return;
    for (const engine::SceneObject* child : object.Children()) Sign(*child, into);
}

Signature SignatureOf(const engine::Engine& engine) {
    Signature signature;
    for (const engine::SceneObject* root : engine.RootObjects()) Sign(*root, signature);
    return signature;
}

// The keys whose values differ between two signatures (or are in one only).
std::set<std::string> Changed(const Signature& before, const Signature& after) {
    std::set<std::string> changed;
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        if (found == after.end() || found->second != value) changed.insert(key);
    }
    for (const auto& [key, value] : after) {
        if (!before.contains(key)) changed.insert(key);
    }
    return changed;
}

// Whether a press on the object can do anything: a greyed button (not
// interactable, or in a group that takes no input) does nothing by design.
bool Interactable(const engine::SceneObject& object) {
    if (!engine::CanvasGroup::AllowsInteraction(object)) return false;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const engine::Component& component = object.GetComponentAt(i);
        if (!component.Enabled() || !dynamic_cast<const engine::PointerClickHandler*>(&component)) continue;
        if (const auto* button = dynamic_cast<const engine::Button*>(&component); button && !button->IsInteractable()) continue;
        if (const auto* toggle = dynamic_cast<const engine::Toggle*>(&component); toggle && !toggle->IsInteractable()) continue;
        if (const auto* animated = dynamic_cast<const AnimatedButton*>(&component); animated && !animated->interactable()) continue;
        return true;
    }
    return false;
}

// The buttons that are expected to do nothing today, from the reviewed
// list: "screen | object path | kind | why", kind "idle" (the game does
// nothing there), "pending" (its popup is not built yet; why names it) or
// "dead" (a fault, to be fixed).
struct Listed {
    std::string kind;
    std::string why;
};
std::map<std::string, Listed> ListedButtons() {
    std::map<std::string, Listed> listed;
    for (const std::vector<std::string>& fields : gallery::ListLines(CLIENT_SOURCE_DIR "/tests/gallery/dead_buttons.txt")) {
        if (fields.size() >= 4) listed[fields[0] + " " + fields[1]] = {fields[2], fields[3]};
    }
    return listed;
}

// Taps every visible button of each screen, each on the screen freshly
// opened from the lobby's home page, and notes what followed: a popup
// opened or closed, a scene change, a request to a server, or a change of
// what the screens show. A button followed by nothing must be on the list.
class ButtonsTest : public GalleryTest {
protected:
    using Opener = std::function<std::vector<engine::SceneObject*>()>;

    void TapEveryOtherPopup(std::size_t share);

    ~ButtonsTest() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string file = test;
        std::ranges::replace(file, '/', '-');
        std::ofstream(Folder() / ("buttons-" + file + ".txt")) << journal_.str();
        std::ofstream(Folder() / ("buttons-" + file + ".dead")) << dead_.str();
    }

    // Nothing is drawn here: no breaches to compare.
    void TearDown() override {}

    // Back on the lobby's home page with no popup open.
    void Reset() {
        matchClockStopped_ = false;
        // A match on its way (matchmaking, a scene load) arrives first.
        int waited = 0;
        for (int settled = 0; settled < 30; ++waited) {
            RealFrames(1);
            const bool matching = !GameManager::Get().popups.Named("Popup_Matching").empty();
            // A room waiting in its lobby is where the tap led, not a match on its way.
            const bool inRoomLobby = !GameManager::Get().popups.Named("Popup_ModeLobby").empty();
            const bool entering = Room::Get() != nullptr && !inRoomLobby &&
                                  (Scene_Game::Get() == nullptr || !Scene_Game::Get()->initted);
            // A room whose lobby was closed under it starts no match: it is left.
            if (entering && !matching && Scene_Game::Get() == nullptr && waited > 300) GameManager::Get().DestroyRoom();
            settled = GameManager::Get().isLoading() || matching || entering ? 0 : settled + 1;
        }
        if (Lobby() == nullptr) {
            // Out of a match the way its result leads, once it has begun.
            StepUntil([] {
                return !GameManager::Get().isLoading() && (Scene_Game::Get() == nullptr || Scene_Game::Get()->initted);
            });
            GameManager::Get().DestroyRoom();
            SceneLoader::Get().LoadScene(std::string(Scene_Lobby::kSceneName), nullptr, true);
            ASSERT_TRUE(StepUntil([&] { return Lobby() != nullptr && !GameManager::Get().isLoading(); }));
        }
        for (int round = 0; round < 5 && !GameManager::Get().popups.All<UIPopup>().empty(); ++round) {
            for (UIPopup* popup : GameManager::Get().popups.All<UIPopup>()) popup->Hide();
            Steps(10);
        }
        ShowPage(*Lobby(), Scene_Lobby::TAB_HOME);
    }

    // The visible buttons under the subjects, by path.
    static std::vector<std::string> ButtonsOf(const std::vector<engine::SceneObject*>& subjects, engine::Vec2 screen) {
        std::vector<std::string> paths;
        const std::function<void(engine::SceneObject&, engine::Rect)> visit = [&](engine::SceneObject& object,
                                                                                   engine::Rect clip) {
            if (!object.ActiveSelf()) return;
            const std::array<engine::Vec2, 4> corners = object.Transform().WorldCorners();
            const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
            if (IsButton(object) && clip.Contains(centre)) paths.push_back(PathOf(object));
            if (const auto* mask = object.GetComponent<engine::RectMask>(); mask && mask->Enabled()) {
                const engine::Vec2 low{std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y)};
                const engine::Vec2 high{std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y)};
                const engine::Vec2 min{std::max(clip.min.x, low.x), std::max(clip.min.y, low.y)};
                const engine::Vec2 max{std::min(clip.max().x, high.x), std::min(clip.max().y, high.y)};
                clip = {min, {std::max(0.0f, max.x - min.x), std::max(0.0f, max.y - min.y)}};
            }
            for (engine::SceneObject* child : object.Children()) visit(*child, clip);
        };
        for (engine::SceneObject* subject : subjects) {
            if (subject) visit(*subject, {{0, 0}, screen});
        }
        return paths;
    }

    engine::SceneObject* Find(const std::string& path) {
        for (engine::SceneObject* root : engine_.RootObjects()) {
            engine::SceneObject* found = nullptr;
            const std::function<void(engine::SceneObject&)> visit = [&](engine::SceneObject& object) {
                if (found || !object.ActiveSelf()) return;
                if (PathOf(object) == path) found = &object;
                for (engine::SceneObject* child : object.Children()) visit(*child);
            };
            visit(*root);
            if (found) return found;
        }
        return nullptr;
    }

    // What followed a tap on the object, or nothing.
    std::string TapAndSee(engine::SceneObject& button) {
        const Signature before = SignatureOf(engine_);
        const std::size_t worldBefore = world_.ReceivedPackets().size();
        const std::size_t edgeBefore = edge_.ReceivedPackets().size();
        // What changes by itself (count-downs, the room list's poll every
        // three seconds) says nothing of the tap: a little more than three
        // seconds of frames, then a moment for the last requests to arrive.
        Steps(200);
        RealFrames(10);
        const Signature settled = SignatureOf(engine_);
        std::set<std::string> moving = Changed(before, settled);
        std::set<Packet::Type> polled;
        for (std::size_t i = worldBefore; i < world_.ReceivedPackets().size(); ++i) polled.insert(world_.ReceivedPackets()[i]->type);
        for (std::size_t i = edgeBefore; i < edge_.ReceivedPackets().size(); ++i) polled.insert(edge_.ReceivedPackets()[i]->type);
        const std::size_t worldAt = world_.ReceivedPackets().size();
        const std::size_t edgeAt = edge_.ReceivedPackets().size();
        std::set<UIPopup*> open;
        for (UIPopup* popup : GameManager::Get().popups.All<UIPopup>()) open.insert(popup);
        const Scene_Base* scene = GameManager::Get().scene();

        const std::size_t urlsBefore = openedURLs_.size();
        const int quitsBefore = quits_;
        engine::LogCapture log;
        Press(button);
        RealFrames(60);

        std::vector<std::string> effects;
        if (GameManager::Get().scene() != scene) effects.push_back("scene");
        if (openedURLs_.size() > urlsBefore) effects.push_back("opened " + openedURLs_.back().substr(0, openedURLs_.back().find(':')));
        if (quits_ > quitsBefore) effects.push_back("quit");
        std::set<UIPopup*> now;
        for (UIPopup* popup : GameManager::Get().popups.All<UIPopup>()) {
            now.insert(popup);
            if (!open.contains(popup)) effects.push_back("popup " + popup->Owner().Name());
        }
        for (UIPopup* popup : open) {
            if (!now.contains(popup)) {
                effects.push_back("closed a popup");
                break;
            }
        }
        const auto requests = [&](loopback::LoopbackServer& server, std::size_t from) {
            const auto packets = server.ReceivedPackets();
            for (std::size_t i = from; i < packets.size(); ++i) {
                if (!polled.contains(packets[i]->type)) {
                    effects.push_back("request " + std::to_string(static_cast<int>(packets[i]->type)));
                    return;
                }
            }
        };
        requests(world_, worldAt);
        requests(edge_, edgeAt);
        if (effects.empty()) {
            for (const std::string& key : Changed(settled, SignatureOf(engine_))) {
                if (!moving.contains(key)) {
                    effects.push_back("state " + key);
                    break;
                }
            }
        }
        for (const engine::LogLine& line : log.Lines()) {
            if (line.text.starts_with("Failed to ShowPopup(")) effects.push_back("missing " + line.text.substr(20, line.text.size() - 21));
        }
        std::string summary;
        for (const std::string& effect : effects) summary += (summary.empty() ? "" : ", ") + effect;
        return summary;
    }

    // Taps each visible button of the screen `open` brings up, each time
    // from the lobby's home page.
    void TapEveryButton(const std::string& screen, const Opener& open) {
        ASSERT_NO_FATAL_FAILURE(Reset());
        const std::vector<std::string> buttons = ButtonsOf(open(), engine_.ScreenSize());
        const std::map<std::string, Listed> listed = ListedButtons();
        // The screen is opened again only when a tap may have changed it.
        bool changed = false;
        for (const std::string& path : buttons) {
            if (changed) {
                ASSERT_NO_FATAL_FAILURE(Reset());
                ASSERT_NE(Lobby(), nullptr);
                open();
            }
            engine::SceneObject* button = Find(path);
            if (button == nullptr) {
                journal_ << screen << " | " << path << " | not there again\n";
                continue;
            }
            if (!Interactable(*button)) {
                journal_ << screen << " | " << path << " | not interactable\n";
                continue;
            }
            std::string effect = TapAndSee(*button);
            changed = !effect.empty();
            const bool missing = effect.starts_with("missing ");
            journal_ << screen << " | " << path << " | " << (effect.empty() ? "nothing" : effect) << "\n";
            const auto entry = listed.find(screen + " " + path);
            if (effect.empty() || missing) {
                dead_ << screen << " | " << path << " | " << (missing ? "pending | " + effect.substr(8) : "dead | ")
                      << "\n";
                EXPECT_TRUE(entry != listed.end()) << screen << " " << path << " does nothing"
                                                   << (missing ? " (its popup " + effect.substr(8) + " is not built)" : "");
            } else if (entry != listed.end()) {
                std::cout << "Listed as " << entry->second.kind << " but does something (" << effect
                          << "; take it off tests/gallery/dead_buttons.txt): " << screen << " | " << path << "\n";
            }
        }
    }

    Opener Page(int page) {
        return [this, page] {
            ShowPage(*Lobby(), page);
            return engine_.RootObjects();
        };
    }
    template <class Popup>
    Opener Popped(std::function<void()> show) {
        return [this, show] {
            show();
            Popup* popup = WaitForPopup<Popup>();
            return popup ? std::vector<engine::SceneObject*>{&popup->Owner()} : std::vector<engine::SceneObject*>{};
        };
    }

    // The mode picker's cell of the mode, pressed from the home page.
    bool StartMode(int mode) {
        Tap(Lobby()->Owner().GetComponentInChildren<Tab_Home>()->btPlay->Owner());
        Popup_SelectMode* picker = WaitForPopup<Popup_SelectMode>();
        if (picker == nullptr || !StepUntil([&] { return !picker->listedModes().empty(); })) return false;
        engine::SceneObject* cell = picker->CellOf(mode);
        if (cell == nullptr || cell->Search("Cell") == nullptr) return false;
        Press(*cell->Search("Cell"));
        return StepUntil([] { return Scene_Game::Get() != nullptr && Scene_Game::Get()->initted && !GameManager::Get().isLoading(); });
    }
    // The match's screen with its first wave in, its clock then stopped.
    Opener Match(int mode) {
        return [this, mode] {
            if (!StartMode(mode)) return std::vector<engine::SceneObject*>{};
            StepUntil([] { return !Scene_Game::Get()->units().empty(); }, 0.05f);
            Settle();
            matchClockStopped_ = true;
            return std::vector<engine::SceneObject*>{&Scene_Game::Get()->Owner()};
        };
    }
    // The result popup of a match of the mode, played to its end.
    template <class Result>
    Opener ResultOf(int mode) {
        return [this, mode] {
            if (!StartMode(mode)) return std::vector<engine::SceneObject*>{};
            StepUntil([] { return Room::Get() && Room::Get()->state == RoomState::ENDED; }, 0.05f);
            Result* result = WaitForPopup<Result>();
            if (result == nullptr) return std::vector<engine::SceneObject*>{};
            Steps(200);
            return std::vector<engine::SceneObject*>{&result->Owner()};
        };
    }

    std::ostringstream journal_;
    std::ostringstream dead_;
};

// Each page of the lobby as its own case, so that they run side by side.
TEST_P(ButtonsTest, TheHomePage) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("home", Page(Scene_Lobby::TAB_HOME));
}

TEST_P(ButtonsTest, TheShopPage) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("shop", Page(Scene_Lobby::TAB_SHOP));
}

TEST_P(ButtonsTest, TheCardsPage) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("cards", Page(Scene_Lobby::TAB_ITEMS));
}

TEST_P(ButtonsTest, TheRankingsAndClanPages) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("rankings", Page(Scene_Lobby::TAB_RANKINGS));
    TapEveryButton("clan", Page(Scene_Lobby::TAB_CLAN));
}

TEST_P(ButtonsTest, TheRoadsPopups) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("Popup_SelectMode", Popped<Popup_SelectMode>([this] {
                       Tap(Lobby()->Owner().GetComponentInChildren<Tab_Home>()->btPlay->Owner());
                   }));
    TapEveryButton("Popup_Rooms", Popped<Popup_Rooms>([this] {
                       Tap(Lobby()->Owner().GetComponentInChildren<Tab_Home>()->btRoomList->Owner());
                   }));
}

// The popups opened over the lobby, in shares of one test each: every tap
// waits out the lobby's own polls, and all of them in one test would outlast
// a test's time limit under the sanitizers.
constexpr std::size_t kPopupShares = 6;

void ButtonsTest::TapEveryOtherPopup(std::size_t share) {
    ASSERT_NE(EnterLobby(), nullptr);
    std::size_t index = 0;
    for (const std::string& name : PopupTemplates()) {
        if (OpenedOnARoad().contains(name) || index++ % kPopupShares != share) continue;
        TapEveryButton(name, [this, name] {
            UIPopup* popup = OpenFilled(name);
            Settle();
            return popup ? std::vector<engine::SceneObject*>{&popup->Owner()} : std::vector<engine::SceneObject*>{};
        });
    }
}

TEST_P(ButtonsTest, EveryOtherPopup1) { TapEveryOtherPopup(0); }
TEST_P(ButtonsTest, EveryOtherPopup2) { TapEveryOtherPopup(1); }
TEST_P(ButtonsTest, EveryOtherPopup3) { TapEveryOtherPopup(2); }
TEST_P(ButtonsTest, EveryOtherPopup4) { TapEveryOtherPopup(3); }
TEST_P(ButtonsTest, EveryOtherPopup5) { TapEveryOtherPopup(4); }
TEST_P(ButtonsTest, EveryOtherPopup6) { TapEveryOtherPopup(5); }

TEST_P(ButtonsTest, TheMatch) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("match", Match(RoomMode::PVP));
}

TEST_P(ButtonsTest, TheResult) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("Popup_GameResult", ResultOf<Popup_GameResult>(RoomMode::PVP));
}

TEST_P(ButtonsTest, TheSinglePlayResult) {
    ASSERT_NE(EnterLobby(), nullptr);
    TapEveryButton("Popup_GameResult_SinglePlay", ResultOf<Popup_GameResult_SinglePlay>(RoomMode::SINGLE_LIMITED));
}

INSTANTIATE_TEST_SUITE_P(Phone, ButtonsTest, ::testing::Values(ScreenSize{720, 1280}), SizeName);

}  // namespace
}  // namespace gallery
