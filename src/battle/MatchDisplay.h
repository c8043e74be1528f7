#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class RewardSlider;

namespace engine {
class Canvas;
class CanvasGroup;
class Fields;
class Image;
class Label;
}  // namespace engine

// The room's timer, the wave number, the wave reward track and the boss
// icon; the panel with `showSelectWave` opens the new-wave banner once per
// wave (not after a boss banner for the same wave). It takes the room when
// there is one and tries again each frame until then. Main thread only.
class Panel_GameSystem : public EventBehaviour {
public:
    engine::Handle<engine::Image> imgBoss;
    engine::Handle<engine::Label> txtTimer;
    engine::Handle<engine::Label> txtWave;
    engine::Handle<RewardSlider> sliderWave;
    bool showSelectWave = false;

    // "m:ss" of the seconds left (never below 0).
    static std::string TimerText(double secondsLeft);

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    int lastWave() const { return _lastWave; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnUpdate() override;

private:
    bool TakeRoom();

    int _lastWave = 1;
    int _lastBossUnitID = 0;
    bool _inited = false;
    bool hasRoom_ = false;
    std::string lastTimerText_;
    int lastShownWave_ = -1;
};

// The emoticon picker: one cell per visible emoticon in the player's bag,
// by data id; a tap sends "/e <id>" to the room and hides the picker.
class Panel_Emotions : public engine::Component {
public:
    engine::Handle<engine::SceneObject> cellTemplate;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};

// The root of a map scene: the anchors where the boards, the upper board's
// upgrade row and its hero-skill panel go. The newest live one is the
// map the match scene places its boards from.
class MapRoot : public EventBehaviour {
public:
    engine::Handle<engine::Canvas> canvas;
    // [0] the lower board, [1] the upper board, [2] the upper upgrade row.
    std::vector<engine::Handle<engine::SceneObject>> decks;
    // [1] the upper board's hero-skill panel; [0] is not used.
    std::vector<engine::Handle<engine::SceneObject>> heros;
    std::vector<engine::Handle<engine::SceneObject>> hidesOnAwake;

    static MapRoot* Current();

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

// A board's floating centre label: it fades and grows in while moving up
// 60 units, drifts up at 15 units a second for 3 s, then fades out and goes.
class Panel_GameCenterLabel : public engine::Component {
public:
    engine::Handle<engine::Label> text;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::SceneObject> contentsRT;

    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kShownSeconds = 3;
    static constexpr float kRise = 60;
    static constexpr float kDriftPerSecond = 15;

    void Initialize(const std::string& text, engine::Color color);
    virtual void HideAnimated();
    bool drifting() const { return drifting_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    bool drifting_ = false;
};
