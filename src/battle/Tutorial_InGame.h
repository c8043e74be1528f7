#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"

class Cell_GameSlot;
class Panel_GameDeck;
class Room;
class UICursor;

namespace engine {
class Fields;
class Label;
}  // namespace engine

// The tips that guide a new player through the first matches: spend card
// points on a card, merge two equal cards, cast the hero skill, watch the
// hit points, beat the boss before its timer runs out. Which tips apply
// follows the player's rank points, which the servers hold at fixed values
// while the tutorial lasts. The match scene and the boards call the Show
// steps at their refreshes; a spawn tip that waits 4 s for the player asks
// the edge server to hold the match (PauseGame) until the spawn button lets
// it run on. Tips exclude each other, slide in and out by their anchored x
// and fade through their canvas groups. Every delayed step and the pointer
// slide run on this component and end with it. Main thread only.
class Tutorial_InGame : public engine::Component {
public:
    // Rank points from which no tip shows.
    static constexpr int kTutorialRankPoints = 100;
    static constexpr float kSpawnWaitSeconds = 4.0f;
    static constexpr float kSlide = 0.3f;
    // A board slot as the merge tip reads it: its card and where it is drawn.
    struct MergeSlot {
        const TItem* titem = nullptr;
        engine::Handle<engine::SceneObject> view;
    };
    // Reads the slots by array position as they are now; the cards are
    // valid for the moment of the call (the tip reads them again a frame later).
    using SlotReader = std::function<std::vector<MergeSlot>()>;
    // A pair of array positions of equal cards; none is (false, -1, -1).
    struct MergePair {
        bool found = false;
        int first = -1;
        int second = -1;
        friend bool operator==(const MergePair&, const MergePair&) = default;
    };

    // --- Scene references (each may be absent) -------------------------------
    engine::Handle<engine::SceneObject> spawnCardTip, spawnCardCursorPoint;
    engine::Handle<engine::SceneObject> heroSkillTip, heroSkillCursorPoint;
    engine::Handle<engine::SceneObject> mergeCardTip, mergeCardCursorPoint;
    engine::Handle<engine::SceneObject> myHPTip, opHPTip;
    engine::Handle<engine::SceneObject> bossTimerTip;
    engine::Handle<engine::Label> txtbossTimer;
    engine::Handle<UICursor> cursor;

    // --- What the tutorial reads; each defaults to the running game's --------
    // The opening animation is over (the match scene's `initted`).
    std::function<bool()> sceneReady;
    // The world server's clock, for the boss timer.
    std::function<double()> worldClock;
    // Sends the pause request; the edge connection without reply by default.
    std::function<void(const PauseGame&)> sendPause;

    // The live tutorial (the one that came to life last), or null: a scene
    // without one costs its callers nothing.
    static Tutorial_InGame* Get();

    bool IsAvailable() const;
    // 1, 3 or 4 at exactly 0, 50 or 99 rank points; -1 otherwise.
    static int GetTutorialLevel();
    static int TutorialLevelOf(int rankEXP);

    // Called at every refresh of the match scene.
    void ShowSpawnCardTip();
    // Called at every refresh of a board with a hero-skill button.
    void ShowHeroSkillTip(const TPlayer& tplayer);
    // Called at every refresh of the lower board. Positions are array
    // positions of the slot views, so the pair is found through the board's
    // own place mapping whatever it mirrors.
    void ShowMergeCardTip(const Panel_GameDeck& board);
    void ShowMergeCardTip(const SlotReader& read);
    // Called by a board whose hit points fell.
    void ShowHPTip(bool isMine, bool isBoss);
    // Asks the edge server to hold (true) or run on; also called with false
    // by the spawn button after its request.
    void PauseGame(bool pause);

    bool IsSpwanCardAvailable() const;
    static bool IsHeroSkillAvailable(const TPlayer& tplayer);
    static bool IsMergableCard(const TItem* titem);
    // Cards by array position (null for an empty slot) at a tutorial level.
    static MergePair IsMergeCardAvailable(std::span<const TItem* const> cards, int level);
    static MergePair IsMergeCardAvailable(const std::vector<MergeSlot>& slots, int level);
    void SetBossTimer(bool active);

    bool paused() const { return paused_; }
    double spawnTimer() const { return spawnTimer_; }
    const std::array<int, 2>& mergeCards() const { return _mergeCards; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine ShowMergeCursorSlides(engine::Vec3 from, engine::Vec3 to);
    void HideSpawnTip();
    void UpdateBossTimer();
    const TPlayer* MyRoomPlayer() const;

    // Set in OnCreate, so only a tutorial that has come to life is found.
    static inline engine::Handle<Tutorial_InGame> _singleton;

    double spawnTimer_ = 0;
    bool paused_ = false;
    bool bossTimerFaded_ = false;
    std::array<int, 2> _mergeCards{-1, -1};
    engine::RoutineId slides_ = 0;
};
