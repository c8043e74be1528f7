#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Sprite.h"
#include "state/ChatManager.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"

class ResourceItem;

// The lobby's home page: the equipped hero with its deck and a speech
// bubble, the rank tier and rank-point bar, the season-pass entry, a
// two-line preview of the channel chat, the guide-quest panel, the badges
// of what it opens, and the play buttons the player's state allows (the
// tutorial's play button while the lobby tutorial or the first co-op match
// is due). It redraws on player, achievement and chat events.
//
// The page is a component on a page object of the lobby layout; its parts
// are fields of the layout and may be absent. Data the build lacks hides the
// part that needs it: no current season pass hides the pass entry, no tier
// for the rank level hides the emblem and the rank bar, a hero without a
// definition hides the portrait and the bubble. Popups that are not built
// yet go through the hub's ShowPopup, which logs the miss. Main thread only.
class Tab_Home : public EventBehaviour {
public:
    engine::Handle<AnimatedButton> btCursorLeft, btCursorRight;
    std::vector<engine::Handle<Cell_Card>> deckCells;
    engine::Handle<engine::Label> txtQuestsState;
    engine::Handle<engine::Label> txtLastChatMessage;
    engine::Handle<engine::Image> imgAvatar;
    engine::Handle<engine::CanvasGroup> groupSay;
    engine::Handle<engine::Label> txtSay;
    engine::Handle<engine::SceneObject> panelChat;
    engine::Handle<engine::SceneObject> imgFriendsNew, imgAchievementsNew, imgQuestsNew, imgSeasonPassNew, imgMailboxNew,
        imgRankInfoNew, imgGuideNew;
    engine::Handle<engine::Label> imgRankEXP;
    engine::Handle<engine::Slider> sliderRankEXP;
    engine::Handle<engine::Image> imgRankTier;
    engine::Handle<AnimatedButton> btPlay, btRoomList, btTutorialPlay, btTutorialSkip, btFriends, btAchievements, btQuests,
        btSeasonPass, btMailbox;
    engine::Sprite onFireSprite, playSprite;
    engine::Handle<engine::SceneObject> objGuideQuests;
    engine::Sprite imgSeasonPassOn, imgSeasonPassOff;

    // Redraws the whole page; nothing without a signed-in player.
    void Refresh() override;
    // Fills the guide-quest panel: the current guide chapter, else the first
    // open daily (then weekly) quest, else the panel is hidden.
    void SetGuideQuest();
    // A random line of the equipped hero ("SayText_{id}_1", "_2", ...).
    void SayCharacter();
    void SayCharacter(const std::string& text);
    // Equips the previous (-1) or next (+1) owned hero, wrapping around.
    void OnCursor(int offset);
    void OnCardBox();
    void OnSelectMode();
    void OnRooms();
    void OnAchievements();
    void OnQuests();
    void OnCommunity();
    void OnFriends();
    void OnSeasonPass();
    void OnMailbox();
    void OnGuideQuest();
    void OnHelpRankTier();
    void OnTutorialSkip();

    void HandleEvent(GameEvent& e) override;
    void DescribeFields(engine::Fields& fields) override;

    // The preview of a channel chat: its two newest lines that are not
    // party promotions, oldest first, "sender: text" per line.
    static std::string ChatPreview(const ChatManager::Chat& chat);
    // The rank-point label and bar of `rankEXP` within `tier` (its levelled
    // Param1 and Param2 index the thresholds "RankEXPs").
    struct RankBar {
        std::string label;
        float value = 0;
    };
    static RankBar RankBarFor(int rankEXP, const ResourceItem& tier, const std::vector<int>& rankEXPs);
    // The visible hero definitions the player owns, in definition order.
    static std::vector<const ResourceItem*> OwnedHeroes();
    // The quest tab the guide panel's click selects (0 daily, 1 weekly); none
    // while it shows a guide chapter.
    std::optional<int> guideQuestTab() const { return guideQuestTab_; }

protected:
    void OnStart() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void ShowPlayButtons(bool tutorial, bool coop);
    void ShowOnFire();
    void ShowSeasonPass();
    void ShowRank();
    void ShowHero();
    void ShowBadges();
    // Shows `id` through the hub after the click sound; false when the
    // tutorial is running and `blockedInTutorial`.
    bool Open(const char* id, bool blockedInTutorial, bool clickSound = true);
    void BindButtons();
    // Runs a button's action; the button plays the click itself.
    void Pressed(void (Tab_Home::*action)());
    void Pressed(const std::function<void()>& action);
    // The click sound of an operation, unless a button of the page runs it.
    void Click();

    bool pressing_ = false;

    std::optional<int> guideQuestTab_;
};
