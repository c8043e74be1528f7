/*
 * Builds the result screen from a finished room and leads back to the lobby. OnCreate hides the
 * optional parts and makes the screen transparent, OnStart fades it in, and Initialize fills it in
 * one pass. Initialize stores the opponent's frozen record before anything else, because the
 * friend offer, the opponent's deck and OnAddFriend read that member. ShowRewards leaves copies of
 * the brought hero out of the row, while ShowHeroGauge counts them up in co-operative modes.
 */
#include "popups/Popup_GameResult.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "app/SceneLoader.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityTime.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/Material.h"
#include "engine/widgets/Slider.h"
#include "popups/MatchResultHooks.h"
#include "popups/Panel_Deck.h"
#include "popups/Popup_GameResult_Statistics.h"
#include "popups/ResultParts.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "ui/RichText.h"

namespace {

// These times fit around the gauge, which counts from 2.5 to 3.0 seconds. The label grows from
// 2.25 to 2.55 and starts to shrink at 3.0, so it is enlarged while the number runs.
constexpr float kLabelGrowDelay = 2.25f;
constexpr float kLabelShrinkDelay = 3.0f;
constexpr float kLabelScaleSeconds = 0.3f;

// The material's name comes from GlobalData; without that object the image keeps its colours.
void GreyOut(engine::Image* image) {
    const GlobalData* global = GlobalData::Get();
    if (image && global) image->material = engine::Material::Load(global->matGrayscale);
}

// 0 stands for no player. It cannot match an offered opponent, since ShowAddFriend also asks for
// an id above 0.
std::int64_t MyID() {
    const MyPlayer* me = MyPlayer::Get();
    return me ? me->id() : 0;
}

// The winning-streak item is live while it lasts for good (-1) or counts 1 to 4.
bool OnFire() {
    const MyPlayer* me = MyPlayer::Get();
    const TItem* streak = me ? me->GetItemByItemID(ItemIDs::EVENT_ON_FIRE) : nullptr;
    return streak && (streak->param1 == -1 || (streak->param3 >= 1 && streak->param3 <= 4));
}

}  // namespace

void Popup_GameResult::OnCreate() {
    UIPopup::OnCreate();
    // The template is hidden so that it does not show as a reward itself before ShowRewards passes
    // it to FillRewardRow.
    if (rewardCellTemplate) rewardCellTemplate->SetActive(false);
    // Starts hidden because ShowOutcome sets it only after a won player-against-player match;
    // other outcomes leave it as it is here.
    if (goOnFire) goOnFire->SetActive(false);
    // Gives the fade in OnStart its starting point.
    if (canvasGroup) canvasGroup->SetAlpha(0);
}

void Popup_GameResult::OnStart() {
    UIPopup::OnStart();
    if (engine::CanvasGroup* group = canvasGroup.Get()) engine::Tweens::Get().Fade(*group, 1.0f, kAppearSeconds);
}

void Popup_GameResult::Initialize(Room& room, int avataCount) {
    _otherTRoomPlayer = room.otherTroomPlayerFreezed;
    // The name is escaped so that markup typed into it is shown as plain text. Without an opponent
    // or a public profile the label keeps its text from the layout.
    if (engine::Label* name = txtAddFriend.Get(); name && _otherTRoomPlayer && _otherTRoomPlayer->public_) {
        name->text = RichText::Escape(_otherTRoomPlayer->public_->name);
    }
    ShowAddFriend(room);
    ShowDecks(room);
    ShowHeroGauge(room, avataCount);

    // The fraction of the current second is dropped before the start time is subtracted. The
    // result can be negative, which PlayTimeText handles.
    const double elapsed = std::floor(Utility::GetTime()) - static_cast<double>(room.troom.createdAt);
    if (engine::Label* time = txtPlayTime.Get()) time->text = PlayTimeText(static_cast<long long>(elapsed));

    // Both counts are summed over the stat entries of the player's frozen record; they stay 0 when
    // that record or its game part is missing.
    int kills = 0;
    int bossKills = 0;
    if (room.myTroomPlayerFreezed && room.myTroomPlayerFreezed->game) {
        for (const TPlayerGameStat& stat : room.myTroomPlayerFreezed->game->stats) {
            kills += stat.killNotBoss;
            bossKills += stat.killBoss;
        }
    }
    if (engine::Label* label = txtUnitKill.Get()) label->text = Utility::ToMoneyNum(kills);
    if (engine::Label* label = txtBossKill.Get()) label->text = Utility::ToMoneyNum(bossKills);

    ShowOutcome(room);
    ShowRewards(room);
    result_parts::LogGameEnd(room);
}

// 125 gives 2 and 5, so "2m 5s"; 60 gives "1m 0s", 59 gives "59s" and -4 gives "0s". Minutes are
// not carried into hours: 3700 gives "61m 40s".
std::string Popup_GameResult::PlayTimeText(long long elapsedSeconds) {
    // The device clock may lie behind the server's start of the room.
    const long long elapsed = std::max(0LL, elapsedSeconds);
    const long long minutes = elapsed / 60;
    const long long seconds = elapsed - 60 * minutes;
    return minutes > 0 ? Utility::SFormat("{0}m {1}s", minutes, seconds) : Utility::SFormat("{0}s", seconds);
}

void Popup_GameResult::ShowAddFriend(const Room&) {
    const std::int64_t id = _otherTRoomPlayer ? _otherTRoomPlayer->id : 0;
    const FriendManager& friends = FriendManager::Get();
    // An offer needs an opponent with a positive id who is not the player and is neither followed
    // nor a friend yet.
    const bool offered = _otherTRoomPlayer && id > 0 && id != MyID() && !friends.IsFollowing(id) && !friends.IsFriend(id);
    // The control is also removed while the match tutorial is available, even for an opponent who
    // could be added. It is destroyed, not hidden, so this popup cannot show it again.
    if (engine::SceneObject* control = goAddFriend.Get(); control && (!offered || MatchResultHooks::InMatchTutorialAvailable())) {
        control->Destroy();
    }
}

void Popup_GameResult::ShowDecks(const Room& room) {
    const TPlayer* mine = room.myTRoomPlayer().get();
    // The player's own deck fills two panels. A panel absent from the layout is skipped in the
    // loop.
    const std::pair<Panel_Deck*, const TPlayer*> decks[] = {
        {opponentDeck.Get(), _otherTRoomPlayer.get()}, {myDeck.Get(), mine}, {myDeck2.Get(), mine}};
    std::vector<engine::SceneObject*> cells;
    std::vector<const TItem*> cards;
    for (const auto& [deck, player] : decks) {
        if (deck == nullptr) continue;
        // Refresh comes before the cells are collected, so that the marker is placed by the cards
        // now in the deck.
        deck->Refresh(player, true, false);
        result_parts::DeckCells(*deck, cells, cards);
        result_parts::PlaceBestMarker(Utility::Get(*deck, "Best_ef"), cells, cards, player);
    }
    if (Panel_Deck* deck = myDeck2.Get()) result_parts::MakeCardsTappable(*deck);
}

// Takes the first reward with the same dataID as the hero brought into a co-operative match, then
// finds that hero among the player's own items. If either search fails, or the mode is another
// one, the panel is hidden.
void Popup_GameResult::ShowHeroGauge(const Room& room, int avataCount) {
    engine::SceneObject* panel = panel_heroExp.Get();
    if (panel == nullptr) return;
    const TPlayer* me = room.myTRoomPlayer().get();
    const TItem* avatar = me && me->public_ ? me->public_->avatar.get() : nullptr;
    const TItem* heroReward = nullptr;
    if (RoomMode::isCooperative(room.troom.mode) && avatar && me->game) {
        for (const TItem& reward : me->game->rewards) {
            if (reward.dataID == avatar->dataID) {
                heroReward = &reward;
                break;
            }
        }
    }
    const MyPlayer* player = MyPlayer::Get();
    const TItem* hero = heroReward && player ? player->GetItemByItemID(heroReward->dataID) : nullptr;
    // Without a hero of the player's own there is no count to grow.
    if (hero == nullptr) {
        panel->SetActive(false);
        return;
    }
    panel->SetActive(true);
    const ResourceItem* definition = ResourceItem::Get(hero->dataID);
    // The limit is read at the level of the player's own hero. It is at least 1 because SetGauge
    // divides by it; a missing definition therefore gives 1.
    const int max = std::max(1, definition ? definition->outUpgradeCount.Get(hero->level, 0) : 0);
    engine::SceneObject* gauge = Utility::Get(*panel, "Panel_Count");
    if (gauge == nullptr) return;
    Utility::SetChildText(*gauge, "Level", std::to_string(hero->level));
    // Draws the starting count at once, so the gauge shows the old number during the delay before
    // the tween.
    SetGauge(*gauge, static_cast<float>(avataCount), max);

    engine::Tweens& tweens = engine::Tweens::Get();
    const float from = static_cast<float>(avataCount);
    // With 7 copies at the start, 2 more from the match and a limit of 10, the text runs from "7 /
    // 10" to "9 / 10" and the slider from 0.7 to 0.9.
    const float to = from + static_cast<float>(heroReward->count);
    // The current value is shared by the getter and the setter below, which both run after this
    // function has returned and its locals are gone.
    auto value = std::make_shared<float>(from);
    tweens.To<float>(
              *gauge, [value] { return *value; },
              [this, value, gauge = engine::Handle<engine::SceneObject>(gauge), max](const float& step) {
                  *value = step;
                  // The gauge is held by handle and tested at each step, as the steps come seconds
                  // after this call.
                  if (gauge) SetGauge(*gauge, step, max);
              },
              to, kGaugeSeconds)
        .SetDelay(kGaugeDelaySeconds);
    if (engine::SceneObject* text = Utility::Get(*gauge, "Text")) {
        tweens.Scale(*text, {1.5f, 1.5f, 1.5f}, kLabelScaleSeconds).SetDelay(kLabelGrowDelay);
        tweens.Scale(*text, {1, 1, 1}, kLabelScaleSeconds).SetDelay(kLabelShrinkDelay);
    }
}

// The max must not be 0. The text drops the fraction, so 7.9 of 10 reads "7 / 10" while the slider
// already stands at 0.79.
void Popup_GameResult::SetGauge(engine::SceneObject& gauge, float value, int max) {
    Utility::SetChildText(gauge, "Text", Utility::SFormat("{0} / {1}", static_cast<int>(value), max));
    if (auto* slider = gauge.GetComponent<engine::Slider>()) slider->SetValue(value / static_cast<float>(max));
    // From the limit up the fill turns white. The colour is not put back here, which suits a count
    // that grows.
    if (value >= static_cast<float>(max)) {
        if (auto* fill = Utility::Get<engine::Image>(gauge, "Fill_On")) fill->color = engine::Color{1, 1, 1, 1};
    }
}

// Player-against-player matches are decided by IsWin. In other modes the wave decides: 1 means
// that no wave was completed and counts as lost, while 8 counts as won and reports 7 completed
// waves.
void Popup_GameResult::ShowOutcome(const Room& room) {
    bool won = false;
    if (RoomMode::isPVP(room.mode)) {
        if (engine::Label* label = txtWin.Get()) label->text = LocalizerUtility::L("Popup_GameResult_Win");
        if (engine::Label* label = txtLose.Get()) label->text = LocalizerUtility::L("Popup_GameResult_Lose");
        won = result_parts::IsWin(room);
        if (won && goOnFire) goOnFire->SetActive(OnFire());
    } else if (room.troom.wave == 1) {
        if (engine::Label* label = txtLose.Get()) {
            label->text = LocalizerUtility::L("WaveFailed_F");
            label->fontSize = kFailedFontSize;
        }
    } else {
        won = true;
        if (engine::Label* label = txtWin.Get()) label->text = LocalizerUtility::L("WaveCompleted_F", room.troom.wave - 1);
    }
    MatchResultHooks::PlayResultSound(won ? MatchResultHooks::Sound::Win : MatchResultHooks::Sound::Lose);
    ShowCharacter(room);
    if (!won) GreyOut(imgCharacter.Get());
    // Both are set from the same flag, so one shows and the other is hidden whatever the layout
    // had.
    if (goWin) goWin->SetActive(won);
    if (goLose) goLose->SetActive(!won);
}

// The layout carries no character art: the character is the hero the
// player brought, and without its picture nothing is drawn there (an image
// without a picture would show a blank block).
void Popup_GameResult::ShowCharacter(const Room& room) {
    engine::Image* character = imgCharacter.Get();
    if (character == nullptr) return;
    const TPlayer* me = room.myTRoomPlayer().get();
    const TItem* avatar = me && me->public_ ? me->public_->avatar.get() : nullptr;
    const ResourceItem* hero = avatar ? ResourceItem::Get(avatar->dataID) : nullptr;
    // A hero without a picture leaves the image's present sprite alone; the next line then shows
    // the image only if it has one.
    if (const auto picture = hero ? hero->sprite.Get() : nullptr) character->sprite = *picture;
    character->SetEnabled(static_cast<bool>(character->sprite));
}

void Popup_GameResult::ShowRewards(const Room& room) {
    const TPlayer* me = room.myTRoomPlayer().get();
    if (me == nullptr || !me->game) {
        // Without a game record the row is still filled, with an empty list, so the template goes
        // through the same call in both cases.
        result_parts::FillRewardRow(rewardCellTemplate.Get(), {}, false);
        return;
    }
    // 0 stands for no hero, in which case rewards with any other dataID all stay in the row.
    const int heroID = me->public_ && me->public_->avatar ? me->public_->avatar->dataID : 0;
    // Holds pointers into the game's reward list, so that list must not change before the row is
    // filled.
    std::vector<const TItem*> shown;
    for (const TItem& reward : me->game->rewards) {
        // The hero's copies show on the gauge alone.
        if (reward.dataID != heroID) shown.push_back(&reward);
    }
    // The last argument looks at the unfiltered list: if the match gave nothing but hero copies,
    // the row is empty but the flag is still true.
    result_parts::FillRewardRow(rewardCellTemplate.Get(), shown, !me->game->rewards.empty());
}

void Popup_GameResult::OnAddFriend() {
    PlayClick();
    // The popup shares ownership of the opponent's record, so the id can be read here even if the
    // room has let go of it.
    if (_otherTRoomPlayer) FriendManager::Get().AddFriend(_otherTRoomPlayer->id, nullptr, nullptr, false);
}

void Popup_GameResult::OnTown() {
    // The finished room is destroyed before the lobby scene is requested, so nothing after this
    // call may use it.
    GameManager::Get().DestroyRoom();
    SceneLoader::Get().LoadScene("Scene_Lobby", nullptr, true);
}

void Popup_GameResult::OnStatistics() {
    // If no popup comes back, nothing is initialised and the result screen stays as it is.
    if (auto* statistics = GameManager::Get().ShowPopup<Popup_GameResult_Statistics>()) statistics->Initialize();
}

// The result stays until the player leaves for the lobby.
void Popup_GameResult::OnCancel() {}

bool Popup_GameResult::InvokeAction(std::string_view action) {
    if (action == "OnAddFriend") {
        OnAddFriend();
    } else if (action == "OnTown") {
        OnTown();
    } else if (action == "OnStatistics") {
        OnStatistics();
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_GameResult::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("canvasGroup", canvasGroup);
    fields.Field("rewardCellTemplate", rewardCellTemplate);
    fields.Field("goOnFire", goOnFire);
    fields.Field("goWin", goWin);
    fields.Field("goLose", goLose);
    fields.Field("txtWin", txtWin);
    fields.Field("txtLose", txtLose);
    fields.Field("opponentDeck", opponentDeck);
    fields.Field("myDeck", myDeck);
    fields.Field("myDeck2", myDeck2);
    fields.Field("panel_heroExp", panel_heroExp);
    fields.Field("imgCharacter", imgCharacter);
    fields.Field("txtPlayTime", txtPlayTime);
    fields.Field("txtUnitKill", txtUnitKill);
    fields.Field("txtBossKill", txtBossKill);
    fields.Field("goAddFriend", goAddFriend);
    fields.Field("txtAddFriend", txtAddFriend);
}
