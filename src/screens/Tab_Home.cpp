/*
 * Draws the lobby's home page and answers its buttons. Refresh is the central redraw: it reads the
 * player, item and achievement data afresh, and the chat, player and achievement events all end in
 * it. Button actions run through Pressed, which sets pressing_ so that Click stays silent
 * meanwhile. Refresh stops when there is no MyPlayer, and its drawing helpers rely on that test.
 * The speech bubble has a life of its own, on tweens started by SayCharacter.
 */
#include "screens/Tab_Home.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityRoutines.h"
#include "app/core/UtilityTime.h"
#include "data/GameData.h"
#include "data/ItemIDs.h"
#include "data/Localizer.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Tween.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "engine/Log.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_Achievements.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_Quests.h"
#include "popups/Popup_SeasonPass.h"
#include "screens/Tutorial_Lobby.h"
#include "social/Popup_Mailbox.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "ui/PopupParts.h"
#include "ui/TextTimeLeft.h"
#include "ui/RichText.h"

namespace {

constexpr const char* kOnFireKey = "OnFire";
constexpr const char* kNewUserRewardBadgeKey = "NewUser_Reward_Badge";

const TPlayerPublic* PlayerPublic() {
    const MyPlayer* player = MyPlayer::Get();
    return player != nullptr ? player->tplayer().public_.get() : nullptr;
}

using PopupParts::SetShown;
using PopupParts::SetText;

// An absent part counts as hidden. A scene object is asked directly, any other part through the
// object that owns it.
template <class T>
bool IsShown(const engine::Handle<T>& handle) {
    T* part = handle.Get();
    if (part == nullptr) return false;
    if constexpr (std::is_same_v<T, engine::SceneObject>) {
        return part->ActiveSelf();
    } else {
        return part->Owner().ActiveSelf();
    }
}

template <class T>
T* ChildOf(engine::SceneObject* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    engine::SceneObject* child = parent->Search(name);
    return child != nullptr ? child->GetComponent<T>() : nullptr;
}

// The general number form of the season-pass target: whole numbers without
// a fraction, others as they print shortest.
std::string GeneralNumber(float value) {
    // Seven significant digits hide the noise of a float: 0.1f prints as 0.1, and 1500 as 1500.
    // From 10,000,000 on the stream switches to exponent form.
    std::ostringstream text;
    text.precision(7);
    text << value;
    return text.str();
}

// A state beyond COMPLETED means the reward was taken; no record means it was not. Like StateOf,
// this needs a current player, which SetGuideQuest tests before using either.
bool Rewarded(const ResourceAchievement& definition) {
    const TAchievement* record = MyPlayer::Get()->GetAchievement(definition.id);
    return record != nullptr && record->state > ResourceAchievement::State::COMPLETED;
}

// A missing record gives -1, below the range from 0 to COMPLETED that marks open quests, so a
// quest never started compares as not completed.
int StateOf(const ResourceAchievement& definition) {
    const TAchievement* record = MyPlayer::Get()->GetAchievement(definition.id);
    return record != nullptr ? record->state : -1;
}

// An art slot whose picture is missing draws nothing rather than a blank plate.
void ShowArt(engine::Image* image, std::shared_ptr<const engine::Sprite> sprite) {
    if (image == nullptr) return;
    image->sprite = sprite ? *sprite : engine::Sprite{};
    image->SetEnabled(sprite != nullptr);
}

// The first added item stands for the whole reward. No items, or an id unknown to the data, give
// no picture, and ShowArt then turns the slot off.
std::shared_ptr<const engine::Sprite> RewardSprite(const ResourceAchievement& definition) {
    if (definition.addItems.empty()) return nullptr;
    const ResourceItem* item = ResourceItem::Get(definition.addItems.front().id);
    return item != nullptr ? item->sprite.Get() : nullptr;
}

}  // namespace

// --- Life -----------------------------------------------------------------------

void Tab_Home::OnStart() {
    BindButtons();
    EventBehaviour::OnStart();
    ChatManager::Get().AddListener(*this);
    // The bubble starts out transparent and the first line follows 0.15 seconds later, so no empty
    // bubble shows in between.
    if (engine::CanvasGroup* group = groupSay.Get()) group->SetAlpha(0);
    Utility::Run(*this, [this] { SayCharacter(); }, 0.15f);
    if (const TPlayerPublic* player = PlayerPublic()) PlatformManager::Get().LogRankLevel(player->rankLevel);
}

void Tab_Home::OnDestroy() {
    EventBehaviour::OnDestroy();
    ChatManager::Get().RemoveListener(*this);
}

void Tab_Home::OnUpdate() {
    // The key works only while no popup is open, so Return pressed inside one does not put the
    // community popup on top of it.
    if (engine::Input::Get().KeyDown(engine::Key::Return) && !GameManager::Get().isPopupOpening()) OnCommunity();
}

void Tab_Home::HandleEvent(GameEvent& e) {
    switch (e.type) {
        case GameEventType::CHAT_UPDATED:
        case GameEventType::CHAT_MESSAGES_UPDATED:
        case GameEventType::MY_PLAYER_UPDATED:
        case GameEventType::MY_ACHIEVEMENT_UPDATED: Refresh(); break;
        default: break;
    }
}

// One table pairs each handle with the method it runs, and a button absent from the layout is
// skipped. The listener copies the method pointer, because the table is gone once BindButtons
// returns.
void Tab_Home::BindButtons() {
    const struct {
        engine::Handle<AnimatedButton>& button;
        void (Tab_Home::*action)();
    } bindings[] = {
        {btPlay, &Tab_Home::OnSelectMode},       {btRoomList, &Tab_Home::OnRooms},     {btFriends, &Tab_Home::OnFriends},
        {btAchievements, &Tab_Home::OnAchievements}, {btQuests, &Tab_Home::OnQuests},   {btSeasonPass, &Tab_Home::OnSeasonPass},
        {btMailbox, &Tab_Home::OnMailbox},       {btTutorialSkip, &Tab_Home::OnTutorialSkip},
    };
    for (const auto& binding : bindings) {
        if (AnimatedButton* button = binding.button.Get()) {
            button->SetListener([this, action = binding.action] { Pressed(action); }, false);
        }
    }
    if (engine::Image* tier = imgRankTier.Get()) {
        if (auto* help = tier->Owner().GetComponent<AnimatedButton>()) {
            help->SetListener([this] { Pressed(&Tab_Home::OnHelpRankTier); }, false);
        }
    }
    if (AnimatedButton* left = btCursorLeft.Get()) left->SetListener([this] { Pressed([this] { OnCursor(-1); }); }, false);
    if (AnimatedButton* right = btCursorRight.Get()) right->SetListener([this] { Pressed([this] { OnCursor(1); }); }, false);
}

void Tab_Home::Pressed(void (Tab_Home::*action)()) {
    Pressed([this, action] { (this->*action)(); });
}

// Marks the span of the action, during which Click makes no sound. Work the action defers, such as
// a reply handler, runs with the mark already cleared.
void Tab_Home::Pressed(const std::function<void()>& action) {
    pressing_ = true;
    action();
    pressing_ = false;
}

void Tab_Home::Click() {
    // A press of the page's buttons sounds the button's own click after the action.
    if (!pressing_) GameManager::Get().PlayClick();
}

// --- Drawing ----------------------------------------------------------------------

void Tab_Home::Refresh() {
    // Helpers below dereference MyPlayer::Get() without a test of their own, so this return must
    // stay ahead of them.
    if (MyPlayer::Get() == nullptr) return;
    const bool tutorial = Tutorial_Lobby::IsAvailable();
    const bool coop = Tutorial_Lobby::IsFirstCoop();
    ShowPlayButtons(tutorial, coop);
    ShowOnFire();
    // Has to follow ShowPlayButtons, which has just decided whether this button is shown; a hidden
    // one is not filled in.
    if (IsShown(btSeasonPass)) ShowSeasonPass();
    SetText(txtQuestsState, Popup_Quests::GetProgressText());
    ShowRank();
    ShowHero();
    if (const ChatManager::ChatPtr chat = ChatManager::Get().edgeServerChat) SetText(txtLastChatMessage, ChatPreview(*chat));
    const std::size_t heroes = OwnedHeroes().size();
    SetShown(btCursorLeft, heroes > 1);
    SetShown(btCursorRight, heroes > 1);
    ShowBadges();
    // SetGuideQuest hides this panel when no quest is open. Showing it first on each redraw lets
    // it come back when there are quests again.
    SetShown(objGuideQuests, !tutorial);
    if (!tutorial) SetGuideQuest();
}

void Tab_Home::ShowPlayButtons(bool tutorial, bool coop) {
    // The tutorial and the first co-op share the guided play button in place of the normal pair,
    // but only the tutorial also hides chat, friends, quests, season pass and mailbox.
    const bool guided = tutorial || coop;
    SetShown(btPlay, !guided);
    SetShown(btRoomList, !guided);
    SetShown(btTutorialPlay, guided);
#ifdef NDEBUG
    constexpr bool debugBuild = false;
#else
    constexpr bool debugBuild = true;
#endif
    // Only a build without NDEBUG can show the skip button; in others the constant is false and
    // the button stays hidden at every tutorial level.
    SetShown(btTutorialSkip, tutorial && debugBuild && Tutorial_Lobby::GetTutorialLevel() != 4);
    SetShown(panelChat, !tutorial);
    SetShown(btFriends, !tutorial);
    SetShown(btQuests, !tutorial);
    // Without a current pass in the data there is nothing to enter.
    SetShown(btSeasonPass, !tutorial && ResourceManager::Get().resSeasonPass() != nullptr);
    SetShown(btMailbox, !tutorial);
}

// Runs on each redraw, so the stored key serves as a memory that ties the analytics events to a
// change. With param3 at 5, the first pass finds no key, logs OnFire_On and stores 5; later passes
// find 5 and stay silent. When the state ends, 5 is above 0, so OnFire_Off is logged once and the
// key is deleted.
void Tab_Home::ShowOnFire() {
    engine::Preferences& preferences = engine::Preferences::Get();
    const TItem* item = MyPlayer::Get()->GetItemByItemID(ItemIDs::EVENT_ON_FIRE);
    const bool on = item != nullptr && item->param2 == 1;
    if (on) {
        if (preferences.GetInt(kOnFireKey, -1) == -1) PlatformManager::Get().LogEvent("OnFire_On");
        preferences.SetInt(kOnFireKey, item->param3);
    } else {
        if (preferences.GetInt(kOnFireKey, 0) > 0) PlatformManager::Get().LogEvent("OnFire_Off");
        preferences.DeleteKey(kOnFireKey);
    }
    AnimatedButton* play = btPlay.Get();
    if (play == nullptr) return;
    if (engine::SceneObject* effect = play->Owner().Search("OnFireEffect")) effect->SetActive(on);
    if (auto* image = play->Owner().GetComponent<engine::Image>()) image->sprite = on ? onFireSprite : playSprite;
}

void Tab_Home::ShowSeasonPass() {
    const ResourceItem* pass = ResourceManager::Get().resSeasonPass();
    AnimatedButton* button = btSeasonPass.Get();
    if (pass == nullptr || button == nullptr) return;
    // Stands in for a player without the pass, who is shown level 1; an owned pass overwrites the
    // values.
    TItem item;
    item.level = 1;
    if (const TItem* owned = MyPlayer::Get()->GetItemByItemID(pass->id)) {
        item.level = owned->level;
        item.exp = owned->exp;
        item.param1 = owned->param1;
    }
    engine::SceneObject& root = button->Owner();
    if (auto* image = root.GetComponent<engine::Image>()) image->sprite = item.param1 == 1 ? imgSeasonPassOn : imgSeasonPassOff;
    if (auto* level = ChildOf<engine::Label>(&root, "Level")) level->text = std::to_string(item.level);
    // The experience this level needs, 0 when the data has no entry for it. Zero leaves out the
    // target after the slash, and the bar divides by at least 1, so it never divides by zero.
    const float need = pass->param1.Get(item.level, 0);
    if (auto* exp = ChildOf<engine::Label>(&root, "EXP")) {
        exp->text = Utility::ToMoneyNum(item.exp);
        if (!(need < std::numeric_limits<float>::denorm_min())) exp->text += "/" + GeneralNumber(need);
    }
    if (auto* bar = ChildOf<engine::Slider>(&root, "Panel_EXP")) bar->SetValue(static_cast<float>(item.exp) / std::max(1.0f, need));
    if (auto* left = ChildOf<TextTimeLeft>(&root, "Lefetime")) {
        left->SetTargetTimeAt(pass->untilAt ? static_cast<double>(pass->untilAt->time_since_epoch().count()) : 0.0);
    }
}

// Measures experience against the span of a tier: param1 less one indexes the lower threshold,
// param2 itself the upper. With thresholds 0, 100, 300, 600, 1000, param1 at 2 and param2 at 3,
// low is entry 1 (100) and high is entry 3 (600). An experience of 350 then gives the label
// 350/600 and a bar of 250/500, or 0.5.
Tab_Home::RankBar Tab_Home::RankBarFor(int rankEXP, const ResourceItem& tier, const std::vector<int>& rankEXPs) {
    const int lowIndex = static_cast<int>(tier.param1.Get(1, 0)) - 1;
    const int highIndex = static_cast<int>(tier.param2.Get(1, 0));
    const auto at = [&rankEXPs](int index) { return std::max(0, rankEXPs[static_cast<std::size_t>(index)]); };
    const int count = static_cast<int>(rankEXPs.size());
    const int low = lowIndex >= 0 && lowIndex < count ? at(lowIndex) : 0;
    const int high = highIndex >= 0 && highIndex < count ? at(highIndex) : (count > 0 ? at(count - 1) : 0);
    RankBar bar;
    bar.label = std::to_string(rankEXP) + "/" + (high == 0 ? std::string("???") : std::to_string(high));
    // The floor of 0.1 keeps a tier with equal bounds from dividing by zero. The result is not
    // clamped here, so experience below low comes out negative.
    bar.value = static_cast<float>(rankEXP - low) / std::max(0.1f, static_cast<float>(high - low));
    return bar;
}

void Tab_Home::ShowRank() {
    const TPlayerPublic* player = PlayerPublic();
    const ResourceItem* tier = player != nullptr ? ResourceItem::GetTierByRankLevel(player->rankLevel) : nullptr;
    // No tier in the data: no emblem and no bar to measure against.
    SetShown(imgRankTier, tier != nullptr);
    SetShown(imgRankEXP, tier != nullptr);
    SetShown(sliderRankEXP, tier != nullptr);
    if (tier == nullptr) return;
    ShowArt(imgRankTier.Get(), tier->sprite.Get());
    const std::vector<int>* thresholds = GameData::Get().GetIntArray("RankEXPs");
    const RankBar bar = RankBarFor(player->rankEXP, *tier, thresholds != nullptr ? *thresholds : std::vector<int>{});
    SetText(imgRankEXP, bar.label);
    if (engine::Slider* slider = sliderRankEXP.Get()) slider->SetValue(bar.value);
}

void Tab_Home::ShowHero() {
    const TPlayerPublic* player = PlayerPublic();
    const TItem* avatar = player != nullptr ? player->avatar.get() : nullptr;
    const ResourceItem* hero = avatar != nullptr ? ResourceItem::Get(avatar->dataID) : nullptr;
    SetShown(imgAvatar, hero != nullptr);
    if (hero == nullptr) SetShown(groupSay, false);
    if (hero != nullptr) {
        // The portrait is preferred, with the plain item picture in its place when there is none;
        // with neither, ShowArt turns the slot off.
        auto sprite = hero->spritePortrait.Get();
        if (!sprite) sprite = hero->sprite.Get();
        ShowArt(imgAvatar.Get(), std::move(sprite));
    }
    for (std::size_t i = 0; i < deckCells.size(); ++i) {
        Cell_Card* cell = deckCells[i].Get();
        if (cell == nullptr) continue;
        // Cells beyond the avatar's cards, or all of them without an avatar, are refreshed with
        // null so that they do not keep an old card.
        const TItem* card = avatar != nullptr && i < avatar->cards.size() ? &avatar->cards[i] : nullptr;
        cell->Refresh(card, CardCellOptions{});
    }
}

// Collects the last two messages that are not party promotions, then walks that pair backwards so
// the older one is printed first. For A, B, a promotion and C it picks C and B and prints B above
// C. Names and texts are escaped so that markup in them stays plain text, and the trim at the end
// removes the last line break.
std::string Tab_Home::ChatPreview(const ChatManager::Chat& chat) {
    std::vector<const ChatManager::ChatMessage*> newest;
    for (auto it = chat.messages.rbegin(); it != chat.messages.rend() && newest.size() < 2; ++it) {
        if (it->second.type != ChatMessageType::PARTY_PROMOTION) newest.push_back(&it->second);
    }
    std::string text;
    for (auto it = newest.rbegin(); it != newest.rend(); ++it) text += RichText::Escape((*it)->senderName) + ": " + RichText::Escape((*it)->text) + "\n";
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The heroes come in the order of the item table, which is the order the arrows step through. An
// invisible definition is left out even when owned.
std::vector<const ResourceItem*> Tab_Home::OwnedHeroes() {
    std::vector<const ResourceItem*> heroes;
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return heroes;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.type == ResourceItem::Type::AVATAR && item.visible && player->GetItemByItemID(item.id) != nullptr) {
            heroes.push_back(&item);
        }
    }
    return heroes;
}

void Tab_Home::ShowBadges() {
    const MyPlayer& player = *MyPlayer::Get();
    const TItem* friends = player.GetItemByItemID(ItemIDs::BADGE_FRIENDS);
    SetShown(imgFriendsNew, friends != nullptr && friends->param1 == 1);
    SetShown(imgAchievementsNew, Popup_Achievements::HasNew());
    SetShown(imgQuestsNew, Popup_Quests::HasNew());
    SetShown(imgSeasonPassNew, Popup_SeasonPass::HasNew());
    SetShown(imgMailboxNew, Popup_Mailbox::HasNew());
    const TItem* reward = player.GetItemByItemID(ItemIDs::NEW_USER_REWARD);
    // The badge needs a reward with a count of at least 1 that has not run out, and a stored flag
    // of 1. The flag defaults to 1, so the badge shows until something stores another value.
    SetShown(imgRankInfoNew, reward != nullptr && reward->count >= 1 && reward->untilAt > Utility::GetTime() &&
                                 engine::Preferences::Get().GetInt(kNewUserRewardBadgeKey, 1) == 1);
}

// --- Guide quests -------------------------------------------------------------------

void Tab_Home::SetGuideQuest() {
    engine::SceneObject* panel = objGuideQuests.Get();
    if (panel == nullptr || MyPlayer::Get() == nullptr) return;
    auto* button = panel->GetComponent<AnimatedButton>();
    // Cleared ahead of the returns below, so a path that binds nothing leaves no action of an
    // earlier quest on the button.
    if (button != nullptr) button->SetListener({}, false);
    auto* icon = ChildOf<engine::Image>(panel, "Icon");
    auto* name = ChildOf<engine::Label>(panel, "Name");
    auto* text = ChildOf<engine::Label>(panel, "Text");
    const auto set = [](engine::Label* label, std::string value) {
        if (label != nullptr) label->text = std::move(value);
    };

    std::vector<const ResourceAchievement*> guide;
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        if (definition.type == ResourceAchievement::Type::GUIDE) guide.push_back(&definition);
    }
    // Guide quests take precedence until the last reward among them is taken. With no guide
    // definitions at all, any_of gives false and the daily and weekly part runs.
    const bool guideOpen = std::any_of(guide.begin(), guide.end(), [](const auto* d) { return !Rewarded(*d); });
    if (guideOpen) {
        guideQuestTab_.reset();
        // The chapter is the first MAIN guide entry whose reward is not taken yet; the other guide
        // entries of its group are the quests counted below.
        const auto chapter = std::find_if(guide.begin(), guide.end(),
                                          [](const auto* d) { return d->ContainsTag(Tag::MAIN) && !Rewarded(*d); });
        if (chapter == guide.end()) return;
        const int group = (*chapter)->group;
        std::vector<const ResourceAchievement*> quests;
        for (const auto* d : guide) {
            if (!d->ContainsTag(Tag::MAIN) && d->group == group) quests.push_back(d);
        }
        // Rewarded quests are counted as done too, so fewer rewarded than done means a finished
        // quest still waits to be claimed. With five quests, three completed and two of those
        // rewarded, the name ends in (3/5) and the badge shows.
        const auto done = std::count_if(quests.begin(), quests.end(),
                                        [](const auto* d) { return StateOf(*d) >= ResourceAchievement::State::COMPLETED; });
        const auto rewarded = std::count_if(quests.begin(), quests.end(), [](const auto* d) { return Rewarded(*d); });
        SetShown(imgGuideNew, rewarded < done);
        for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
            if (definition.ContainsTag(Tag::MAIN) && definition.group == group) {
                ShowArt(icon, RewardSprite(definition));
                break;
            }
        }
        set(name, Utility::SFormat("Lv.{0} {1} ({2}/{3})", group, (*chapter)->name.value_or(""),
                                   static_cast<std::int64_t>(done), static_cast<std::int64_t>(quests.size())));
        // The first quest not yet completed supplies the text with its progress and target;
        // without a record the progress is 0. When all are completed the text is blank.
        const auto current = std::find_if(quests.begin(), quests.end(), [](const auto* d) {
            return StateOf(*d) < ResourceAchievement::State::COMPLETED;
        });
        if (current == quests.end()) {
            set(text, "");
        } else {
            const TAchievement* record = MyPlayer::Get()->GetAchievement((*current)->id);
            set(text, LocalizerUtility::L((*current)->name.value_or(""), record != nullptr ? record->param1 : 0,
                                          (*current)->completeParam1));
        }
        if (button != nullptr) button->SetListener([this] { Pressed(&Tab_Home::OnGuideQuest); }, false);
        return;
    }

    // Walks the player's records, so a quest without one is not listed. A completed quest stays
    // open until its reward is taken. Records without a definition, and entries tagged as the
    // reward of their kind, are left out.
    const auto openQuests = [](ResourceAchievement::Type type, Tag rewardTag) {
        std::vector<const ResourceAchievement*> open;
        for (const TAchievement& record : MyPlayer::Get()->achievements) {
            const ResourceAchievement* definition = ResourceAchievement::Get(record.id);
            if (definition == nullptr || record.state < 0 || record.state > ResourceAchievement::State::COMPLETED) continue;
            if (definition->type == type && !definition->ContainsTag(rewardTag)) open.push_back(definition);
        }
        return open;
    };
    // Weekly quests are tried only when no daily one is open. The tab remembers which kind was
    // found, so a press opens the quest popup on the matching page.
    int tab = 0;
    std::vector<const ResourceAchievement*> open = openQuests(ResourceAchievement::Type::DAILY, Tag::ACH_DAILY_REWARD);
    if (open.empty()) {
        open = openQuests(ResourceAchievement::Type::WEEKLY, Tag::ACH_WEEKLY_REWARD);
        tab = 1;
    }
    if (open.empty()) {
        guideQuestTab_.reset();
        panel->SetActive(false);
        return;
    }
    guideQuestTab_ = tab;
    const ResourceAchievement& quest = *open.front();
    ShowArt(icon, RewardSprite(quest));
    set(name, quest.name.value_or(""));
    set(text, quest.desc.value_or(""));
    if (button != nullptr) {
        button->SetListener(
            [this, tab] {
                Pressed([this, tab] {
                    Click();
                    auto* quests = GameManager::Get().ShowPopup<Popup_Quests>();
                    if (quests != nullptr && quests->tab) quests->tab->SetSelected(tab);
                });
            },
            false);
    }
    SetShown(imgGuideNew, Popup_Quests::HasNew());
}

// --- Hero ---------------------------------------------------------------------------

void Tab_Home::OnCursor(int offset) {
    Click();
    MyPlayer* player = MyPlayer::Get();
    TPlayerPublic* mine = player != nullptr ? player->tplayer().public_.get() : nullptr;
    if (mine == nullptr) return;
    const std::vector<const ResourceItem*> heroes = OwnedHeroes();
    if (heroes.empty()) return;
    const int equipped = mine->avatar ? mine->avatar->dataID : 0;
    const auto found = std::find_if(heroes.begin(), heroes.end(), [equipped](const auto* h) { return h->id == equipped; });
    // An equipped hero missing from the list counts as -1, so right leads to index 0, while left
    // gives -2 and wraps to the last. With three heroes and the last one equipped, 2 + 1 = 3 wraps
    // to 0.
    int index = (found == heroes.end() ? -1 : static_cast<int>(found - heroes.begin())) + offset;
    const int count = static_cast<int>(heroes.size());
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    const TItem* owned = player->GetItemByItemID(heroes[static_cast<std::size_t>(index)]->id);
    if (owned == nullptr) return;
    // Copied before the event goes out, so that nothing after the dispatch depends on the record
    // behind owned still being in place.
    const std::int64_t itemID = owned->id;
    // The local avatar changes first, so the event can redraw the page with the new hero before
    // UseCashItem is called. It is a copy because the public record owns its avatar separately
    // from the item list.
    mine->avatar = std::make_unique<TItem>(CopyRecord(*owned));
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    SayCharacter();
    player->UseCashItem(itemID, 0, 0, {}, false, true);
}

void Tab_Home::SayCharacter() {
    const TPlayerPublic* player = PlayerPublic();
    const TItem* avatar = player != nullptr ? player->avatar.get() : nullptr;
    const ResourceItem* hero = avatar != nullptr ? ResourceItem::Get(avatar->dataID) : nullptr;
    if (hero == nullptr) {
        if (engine::CanvasGroup* group = groupSay.Get()) group->SetAlpha(1);
        return;
    }
    const std::vector<std::string> lines = Localizer::Get().GetList(Utility::SFormat("SayText_{0}", hero->id));
    if (lines.empty()) {
        SayCharacter("");
        return;
    }
    // Seeded once and kept for later calls. The distribution includes both ends, hence size - 1,
    // which would wrap around for an empty list; the return above rules that out.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, lines.size() - 1);
    SayCharacter(lines[pick(random)]);
}

void Tab_Home::SayCharacter(const std::string& text) {
    engine::CanvasGroup* group = groupSay.Get();
    if (group != nullptr) {
        engine::Tweens& tweens = engine::Tweens::Get();
        // The scale tween runs on the owner and the fade on the group, so both are killed. A
        // delayed fade left from the previous line would otherwise hide the new one early.
        tweens.Kill(group->Owner());
        tweens.Kill(*group);
        group->Owner().Transform().SetLocalScale({0, 0, 0});
        tweens.Scale(group->Owner(), {1, 1, 1}, 0.3f);
        group->SetAlpha(1);
        // The fade waits 3 seconds and takes 1, so the bubble is gone about four seconds after the
        // call.
        tweens.Fade(*group, 0.0f, 1.0f).SetDelay(3);
    }
    SetText(txtSay, text);
}

// --- Buttons ------------------------------------------------------------------------

bool Tab_Home::Open(const char* id, bool blockedInTutorial, bool clickSound) {
    // Tested ahead of the sound, so a press refused during the tutorial returns before Click and
    // opens nothing.
    if (blockedInTutorial && Tutorial_Lobby::IsAvailable()) return false;
    if (clickSound) Click();
    GameManager::Get().ShowPopup(id);
    return true;
}

void Tab_Home::OnSelectMode() { Open("Popup_SelectMode", false); }
void Tab_Home::OnAchievements() { Open("Popup_Achievements", false); }
void Tab_Home::OnQuests() { Open("Popup_Quests", true); }
void Tab_Home::OnCommunity() { Open("Popup_Community", true); }
void Tab_Home::OnFriends() { Open("Popup_Friends", true); }
void Tab_Home::OnSeasonPass() { Open("Popup_SeasonPass", true); }
void Tab_Home::OnMailbox() { Open("Popup_Mailbox", true); }
void Tab_Home::OnGuideQuest() { Open("Popup_GuideQuest", true); }
void Tab_Home::OnHelpRankTier() { Open("Popup_RankRewardInfo", true); }
void Tab_Home::OnTutorialSkip() { Open("Popup_Tutorial_Skip", false, false); }

void Tab_Home::OnRooms() {
    Click();
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return;
    // The rooms popup opens only after a successful edge-server login. The callback captures
    // nothing, so it does not depend on this page still existing when the answer comes.
    scene->LoginEdgeServer(
        [](bool success) {
            if (success) GameManager::Get().ShowPopup("Popup_Rooms");
        },
        false);
}

void Tab_Home::OnCardBox() {
    OpenCardBox request;
    request.itemDataID = ItemIDs::EVENT_CARD_BOX;
    WorldClient::Get().SendPacket(
        Packet::Type::OpenCardBox, request,
        [](const Client::PacketPtr& reply) {
            // A missing reply, an unreadable body, a status that HandleCommonStatus turns down and
            // an empty item list each end the handler. Only past all four are the items moved into
            // the popup, which is why result is not const.
            if (!reply) return;
            std::optional<OpenCardBox::Result> result = Utility::Get<OpenCardBox::Result>(*reply);
            if (!result) {
                engine::Log::Warning("OpenCardBoxResult without a body");
                return;
            }
            if (!GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            if (result->addItems.empty()) return;
            Popup_GotItems::Show(ItemIDs::EVENT_CARD_BOX, std::move(result->addItems), "", {});
        },
        true);
}

// --- Layout -------------------------------------------------------------------------

void Tab_Home::DescribeFields(engine::Fields& fields) {
    // The string is the field's name, separate from the member's, so renaming a member must leave
    // its string unchanged for whatever looks the field up by name.
    fields.Field("btCursorLeft", btCursorLeft);
    fields.Field("btCursorRight", btCursorRight);
    fields.Field("deckCells", deckCells);
    fields.Field("txtQuestsState", txtQuestsState);
    fields.Field("txtLastChatMessage", txtLastChatMessage);
    fields.Field("imgAvatar", imgAvatar);
    fields.Field("groupSay", groupSay);
    fields.Field("txtSay", txtSay);
    fields.Field("panelChat", panelChat);
    fields.Field("imgFriendsNew", imgFriendsNew);
    fields.Field("imgAchievementsNew", imgAchievementsNew);
    fields.Field("imgQuestsNew", imgQuestsNew);
    fields.Field("imgSeasonPassNew", imgSeasonPassNew);
    fields.Field("imgMailboxNew", imgMailboxNew);
    fields.Field("imgRankInfoNew", imgRankInfoNew);
    fields.Field("imgGuideNew", imgGuideNew);
    fields.Field("imgRankEXP", imgRankEXP);
    fields.Field("sliderRankEXP", sliderRankEXP);
    fields.Field("imgRankTier", imgRankTier);
    fields.Field("btPlay", btPlay);
    fields.Field("btRoomList", btRoomList);
    fields.Field("btTutorialPlay", btTutorialPlay);
    fields.Field("btTutorialSkip", btTutorialSkip);
    fields.Field("btFriends", btFriends);
    fields.Field("btAchievements", btAchievements);
    fields.Field("btQuests", btQuests);
    fields.Field("btSeasonPass", btSeasonPass);
    fields.Field("btMailbox", btMailbox);
    fields.Field("onFireSprite", onFireSprite);
    fields.Field("playSprite", playSprite);
    fields.Field("objGuideQuests", objGuideQuests);
    fields.Field("imgSeasonPassOn", imgSeasonPassOn);
    fields.Field("imgSeasonPassOff", imgSeasonPassOff);
}
