#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/UIPopup.h"

// The profile of one player as the world server reports it: name, level,
// online state, clan, rank, hero and deck, emblem, highest waves, counts,
// the ranked record and the introduction, with a speech bubble beside the
// hero for three seconds each time it is drawn. Its content is hidden until
// the first reply; a missing reply, or one without a player, closes it.
// Another player's profile offers a friend request; one's own the
// introduction and the emblem. It never edits the player's record: a change
// shows with the next reply. Main thread only.
class Popup_PlayerInfo : public UIPopup {
public:
    static constexpr int kIntroductionLimit = 64;
    static constexpr float kBubblePopSeconds = 0.3f;
    static constexpr float kBubbleHoldSeconds = 3.0f;
    static constexpr float kBubbleFadeSeconds = 0.3f;

    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtLevel;
    engine::Handle<engine::Label> txtStatus;
    engine::Handle<engine::Image> imgClanLogo;
    engine::Handle<engine::Label> txtClanName;
    engine::Handle<engine::Label> txtClanRankEXP;
    engine::Handle<engine::Image> imgRankEXP;
    engine::Handle<engine::Label> txtRankEXP;
    engine::Handle<engine::Image> imgHero;
    engine::Handle<engine::Image> imgEmblem;
    std::vector<engine::Handle<Cell_Card>> deckCells;
    engine::Handle<engine::Label> txtHighestWavePVP;
    engine::Handle<engine::Label> txtHighestWaveCoop;
    engine::Handle<engine::Label> txtHeros;
    engine::Handle<engine::Label> txtCards;
    engine::Handle<engine::Label> txtEmoticons;
    engine::Handle<engine::Label> txtEmblems;
    engine::Handle<engine::Image> imgRankTier;
    engine::Handle<engine::Label> txtRankTier;
    engine::Handle<engine::Label> txtStats;
    engine::Handle<engine::Label> txtIntroduction;
    engine::Handle<AnimatedButton> btAddFriend;
    engine::Handle<engine::RectMask> rectMask;
    engine::Handle<engine::CanvasGroup> groupSay;
    // Carry nothing: the clan part shows "-" for a player without one.
    engine::Handle<engine::SceneObject> panelClan;
    engine::Handle<engine::SceneObject> panelClanNotJoined;

    void Initialize(std::int64_t playerID);
    void OnAddFriend();
    void OnChangeIntroduction();
    void OnClanInfo();
    void OnChangeEmblem();

    // The win rate of a ranked record, in percent; no match played is 0.
    static float WinRate(std::int32_t wins, std::int32_t losses, std::int32_t draws);
    // A highest wave as shown: the rank less one, "-" for none.
    static std::string HighestWaveText(std::int32_t highestRank);

    std::int64_t playerID() const { return _playerID; }
    // The record of the last reply; null before it.
    const TPlayer* tplayer() const { return _tplayer.get(); }

    void HandleEvent(GameEvent& e) override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void Show(std::unique_ptr<TPlayer> player);
    void ShowClan(const TPlayerPublic& shown, const TPlayerDetails& details);
    void ShowRank(const TPlayerPublic& shown);
    void ShowDeck(const TPlayerPublic& shown);
    void PopBubble();
    bool IsMine() const;

    std::int64_t _playerID = 0;
    std::unique_ptr<TPlayer> _tplayer;
};
