#pragma once

#include <cstdint>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

class ResourceItem;

// The season pass: the player's pass level, experience and time left, and
// one row per level with its free and paid reward, each claimed in order by
// a button that shows only on the next reward due. The paid column needs the
// paid pass (a store product, offered through the promotion); the upgrade is
// bought with rubies. The world server grants every claim and changes the
// pass item; the popup redraws on the pushed player. Without a current pass
// in the data the popup shows the default pass item's level and experience
// and no rows, and its purchases do nothing. Main thread only.
class Popup_SeasonPass : public UIPopup {
public:
    // The level-up line animation is stored under this preference as the
    // highest level it was played for.
    static constexpr const char* kPlayedLevelKey = "Popup_SeasonPass";

    // The player's pass item as the popup reads it: level 1 and nothing
    // claimed when the player holds none (id 0).
    struct PassState {
        std::int64_t id = 0;
        int level = 1;
        int exp = 0;
        bool paid = false;
        int nextFree = 0;
        int nextPaid = 0;

        bool CanClaimFree(int row) const { return nextFree < level && row == nextFree; }
        bool CanClaimPaid(int row) const { return paid && nextPaid < level && row == nextPaid; }
    };

    engine::Handle<UITableView> table;
    // Shown while the paid pass is not bought; its buy button calls OnBuy.
    engine::Handle<engine::SceneObject> objActiveSeasonPass;
    engine::Handle<engine::Label> txtLevel;
    engine::Handle<engine::Label> txtEXP;
    engine::Handle<engine::Slider> imgEXP;
    engine::Handle<engine::Label> txtTime;
    engine::Handle<AnimatedButton> btBuyUpgrade;
    engine::Handle<engine::SceneObject> fxUnlock;

    // A free or paid reward of the current pass can be claimed now.
    static bool HasNew();
    // The pass item of `pass` the signed-in player holds, or the default one.
    static PassState StateOf(const ResourceItem* pass);
    // The experience text: "exp" alone without a target at the level.
    static std::string ExpText(int exp, float need);

    void OnBuyUpgrade();
    void OnBuy();

    // The marker line of the current level's row, or none.
    engine::Animation* bar() const { return bar_.Get(); }
    const ResourceItem* pass() const { return _resSeasonPass; }

    void HandleEvent(GameEvent& e) override;
    void Refresh() override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void FillRow(int row, engine::SceneObject& cell);
    void FillReward(int row, engine::SceneObject& column, bool paid);
    void ShowMarker(int row, engine::SceneObject& cell);
    void ShowTimeLeft();
    void PlayLevelUpWhenInView();
    void Claim(bool paid);

    const ResourceItem* _resSeasonPass = nullptr;
    PassState state_;
    engine::Handle<engine::Animation> bar_;
};
