#include "battle/MatchDisplay.h"

#include <algorithm>
#include <cstdio>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityTime.h"
#include "battle/Scene_Game.h"
#include "data/ResourceItem.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "popups/Popup_SelectWave.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/SmallWidgets.h"

// --- Panel_GameSystem ---------------------------------------------------------------

std::string Panel_GameSystem::TimerText(double secondsLeft) {
    const int s = Utility::WholeSecondsLeft(secondsLeft);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

void Panel_GameSystem::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("imgBoss", imgBoss);
    fields.Field("txtTimer", txtTimer);
    fields.Field("txtWave", txtWave);
    fields.Field("sliderWave", sliderWave);
    fields.Field("showSelectWave", showSelectWave);
}

bool Panel_GameSystem::TakeRoom() {
    if (Room::Get() == nullptr) {
        hasRoom_ = false;
        return false;
    }
    if (!hasRoom_) {
        hasRoom_ = true;
        Refresh();
    }
    return true;
}

void Panel_GameSystem::OnUpdate() {
    if (!TakeRoom()) return;
    const TRoom& troom = Room::Get()->troom;
    if (engine::Label* timer = txtTimer.Get(); timer && troom.timer >= 0) {
        // Drawn only when the text changes: a second passes 60 frames apart.
        std::string text = TimerText(troom.timerUntilAt - WorldClient::Get().serverTime());
        if (text != lastTimerText_) {
            lastTimerText_ = std::move(text);
            timer->text = lastTimerText_;
        }
    }
    if (engine::Label* wave = txtWave.Get(); wave && troom.wave != lastShownWave_) {
        lastShownWave_ = troom.wave;
        wave->text = "WAVE " + std::to_string(troom.wave);
    }
    if (troom.bossUnitID != _lastBossUnitID) {
        _lastBossUnitID = troom.bossUnitID;
        _lastWave = troom.wave;
        Refresh();
    }
    if (showSelectWave && troom.wave != _lastWave) {
        _lastWave = troom.wave;
        GameManager& hub = GameManager::Get();
        // The banner fills itself, sounds and starts its fade only through
        // Initialize; shown without it, it would stay on, blank, over the board.
        if (hub.popups.Named("Popup_SelectBoss").empty()) {
            if (auto* banner = hub.ShowPopup<Popup_SelectWave>()) banner->Initialize(troom.wave);
        }
        Refresh();
    }
}

void Panel_GameSystem::Refresh() {
    Room* room = Room::Get();
    if (room == nullptr) return;
    const Scene_Game* scene = Scene_Game::Get();
    RewardSlider* track = sliderWave.Get();
    if (!_inited && scene && scene->resMap) {
        _inited = true;
        const auto& groups = scene->resMap->addItemGroups;
        if (!groups.empty() && track) {
            std::vector<int> steps;
            steps.reserve(groups.size());
            for (const auto& group : groups) steps.push_back(group.id);
            track->steps = std::move(steps);
            track->SetMaxValue(groups.back().id);
        }
    }
    if (track) track->SetValue(room->troom.wave - 1);
    if (engine::Image* boss = imgBoss.Get()) {
        const ResourceUnit* unit = ResourceUnit::Get(room->troom.bossUnitID);
        const auto sprite = unit ? unit->spriteIcon.Get() : nullptr;
        if (sprite) boss->sprite = *sprite;
        boss->SetEnabled(sprite != nullptr);
    }
}

void Panel_GameSystem::HandleEvent(GameEvent& e) {
    if (e.type == GameEventType::BOSS_POPUP_SHOWED) {
        const Room* room = Room::Get();
        if (room == nullptr) return;
        // The boss banner stands for this wave's banner.
        _lastBossUnitID = room->troom.bossUnitID;
        _lastWave = room->troom.wave;
        Refresh();
    } else if (e.type == GameEventType::MY_ROOM_UPDATED) {
        Refresh();
    }
}

// --- Panel_Emotions -----------------------------------------------------------------

void Panel_Emotions::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("cellTemplate", cellTemplate);
}

void Panel_Emotions::OnCreate() {
    engine::SceneObject* cell = cellTemplate.Get();
    if (cell == nullptr) return;
    cell->SetActive(false);
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr || !player->tplayer().privateBag) return;
    std::vector<const ResourceItem*> emoticons;
    for (const TItem& item : player->tplayer().privateBag->items) {
        const ResourceItem* data = ResourceItem::Get(item.dataID);
        if (data && data->type == ResourceItem::Type::AVATAR_EMOTION && data->visible) emoticons.push_back(data);
    }
    std::stable_sort(emoticons.begin(), emoticons.end(),
                     [](const ResourceItem* a, const ResourceItem* b) { return a->id < b->id; });
    const engine::Handle<engine::SceneObject> picker(&Owner());
    for (const ResourceItem* data : emoticons) {
        engine::SceneObject& copy = Utility::Clone(*cell, true);
        copy.SetName("Emotion_" + std::to_string(data->id));
        if (auto* image = copy.GetComponentInChildren<engine::Image>(true)) {
            if (const auto sprite = data->sprite.Get()) image->sprite = *sprite;
        }
        if (auto* button = copy.GetComponentInChildren<engine::Button>(true)) {
            const std::int32_t id = data->id;
            Utility::SetOnClick(*button, [id, picker] {
                Say say;
                say.text = "/e " + std::to_string(id);
                EdgeClient::Get().SendPacket(Packet::Type::Say, say);
                if (engine::SceneObject* live = picker.Get()) live->SetActive(false);
            });
        }
    }
}

// --- MapRoot -------------------------------------------------------------------------

namespace {

engine::Handle<MapRoot>& NewestMap() {
    static engine::Handle<MapRoot> newest;
    return newest;
}

}  // namespace

MapRoot* MapRoot::Current() { return NewestMap().Get(); }

void MapRoot::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("canvas", canvas);
    fields.Field("decks", decks);
    fields.Field("heros", heros);
    fields.Field("hidesOnAwake", hidesOnAwake);
}

void MapRoot::OnCreate() {
    NewestMap() = engine::Handle<MapRoot>(this);
    // Our canvases draw over the screen without a camera of their own.
    for (const engine::Handle<engine::SceneObject>& hidden : hidesOnAwake) {
        if (engine::SceneObject* object = hidden.Get()) object->SetActive(false);
    }
    // The anchors are markers only.
    for (const engine::Handle<engine::SceneObject>& anchor : decks) {
        if (engine::SceneObject* object = anchor.Get()) Utility::DestroyAllChildren(*object, false);
    }
    if (MyPlayer::Get() == nullptr) engine::Scenes::Get().Load("Scene_Login");
}

void MapRoot::OnDestroy() {
    EventBehaviour::OnDestroy();
    if (NewestMap().Id() == Id()) NewestMap() = {};
}

// --- Panel_GameCenterLabel ----------------------------------------------------------

void Panel_GameCenterLabel::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("canvasGroup", canvasGroup);
    fields.Field("contentsRT", contentsRT);
}

void Panel_GameCenterLabel::OnStart() {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void Panel_GameCenterLabel::Initialize(const std::string& shown, engine::Color color) {
    if (engine::Label* label = text.Get()) {
        label->text = shown;
        label->color = color;
    }
    engine::Tweens& tweens = engine::Tweens::Get();
    tweens.Kill(Owner());
    engine::CanvasGroup* group = canvasGroup.Get();
    if (group) {
        tweens.Kill(*group);
        group->SetAlpha(0);
    }
    if (engine::SceneObject* contents = contentsRT.Get()) {
        tweens.Kill(*contents);
        contents->Transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        tweens.Scale(*contents, {1, 1, 1}, kFadeSeconds);
        tweens.AnchoredY(*contents, contents->Transform().AnchoredPosition().y + kRise, kFadeSeconds);
    }
    const engine::Handle<Panel_GameCenterLabel> self(this);
    const auto shownIn = [self] {
        Panel_GameCenterLabel* label = self.Get();
        if (label == nullptr) return;
        label->drifting_ = true;
        label->StartRoutine([](engine::Handle<Panel_GameCenterLabel> handle) -> engine::Routine {
            co_await engine::WaitSeconds{kShownSeconds};
            if (Panel_GameCenterLabel* live = handle.Get()) live->HideAnimated();
        }(self));
    };
    if (group) {
        tweens.Fade(*group, 1, kFadeSeconds).OnComplete(shownIn);
    } else {
        tweens.To<float>(Owner(), [] { return 0.0f; }, [](const float&) {}, 1.0f, kFadeSeconds).OnComplete(shownIn);
    }
}

void Panel_GameCenterLabel::OnUpdate() {
    if (!drifting_) return;
    if (engine::SceneObject* contents = contentsRT.Get()) {
        engine::RectTransform& placed = contents->Transform();
        const float rise = engine::Time::DeltaTime() * kDriftPerSecond;
        placed.SetAnchoredPosition(placed.AnchoredPosition() + engine::Vec2{0, rise});
    }
}

void Panel_GameCenterLabel::HideAnimated() {
    engine::SceneObject& self = Owner();
    if (self.IsDestroyed()) return;
    engine::CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) {
        self.Destroy();
        return;
    }
    engine::Tweens::Get().Kill(*group);
    const engine::Handle<engine::SceneObject> object(&self);
    engine::Tweens::Get().Fade(*group, 0, kFadeSeconds).OnComplete([object] {
        if (engine::SceneObject* live = object.Get()) live->Destroy();
    });
}
