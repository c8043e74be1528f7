#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"
#include "ui/UITableSet.h"

// The notice board: a column of folding cards, first one per running event
// item the player owns (with its count-down), then one per notice the world
// server returns, the first card unfolded. Its tick box hides the board
// until a newer notice than the newest one seen, kept in the preference
// "Notice_DoNotShowAgain". The board stays hidden until it knows it has
// something to show; an unforced opening shows once per run. Main thread
// only.
class Popup_Notice : public UIPopup {
public:
    enum class NoticeType { UPDATE = 0, EVENT = 1, NONE = 2 };

    static constexpr std::string_view kDoNotShowAgainKey = "Notice_DoNotShowAgain";
    // The height of a card folded: its picture (none when it has no picture)
    // below its header, and this much under it; unfolded, the description
    // below that with this gap, above the bottom margin it is anchored at.
    static constexpr float kFoldedMargin = 15;
    static constexpr float kUnfoldedGap = 10;
    static constexpr float kFoldSeconds = 0.3f;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kStepDelay = 0.15f;

    engine::Handle<UITableSet> table;
    engine::Handle<engine::SceneObject> checkObj;
    engine::Sprite updateIcon, eventIcon;
    engine::Sprite hideIcon, showIcon;
    // Set by the first unforced opening of the run.
    static bool shown;

    void Initialize(bool isForce);
    void OnShowAgain();
    void OnCancel() override;

    // Reads the stored notice id (unreadable: -1) into the tick box and says
    // whether `id` is newer; the id the tick would store follows.
    bool CheckNewNotice(std::int64_t id);
    // `date` is Unix seconds: a count-down target with `isLeftTime`, else
    // shown as its UTC date.
    void SetCell(engine::SceneObject& cell, NoticeType type, const std::string& title, const std::string& subTitle,
                 const std::string& desc, double date, bool isLeftTime, std::optional<engine::Sprite> noticeSprite,
                 bool isActive);
    // Shows the text on the part (or its child "Text"), or hides the part
    // for an empty text.
    static void SetText(engine::SceneObject* part, std::string_view text);

    bool isDoNotShowAgain() const { return _isDoNotShowAgain; }
    std::int64_t lastId() const { return _lastId; }
    // The cards built, in board order.
    std::vector<engine::SceneObject*> Cards() const;
    // Whether the card shows its description; false for one that cannot fold.
    static bool IsUnfolded(const engine::SceneObject& card);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void AddEventCards();
    void OnNotices(const std::vector<TNotice>* notices);
    void AddCard(const std::function<void(engine::SceneObject&)>& fill);
    void Toggle(engine::SceneObject& card);
    void ShowFoldIcon(engine::SceneObject& card) const;
    engine::Routine SellFormInit();

    std::vector<std::function<void()>> _actions;
    bool _isDoNotShowAgain = false;
    std::int64_t _lastId = -1;
    bool isForce_ = false;
    // The next card built is unfolded.
    bool open_ = true;
    bool emptyBoard_ = true;
};
