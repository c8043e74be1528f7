/*
 * Builds a board of foldable cards from two sources: the player's running event items, added at
 * once, and the server's notices, added when the reply comes. OnNotices then decides whether the
 * board is shown or closed, using the notice id kept in the preferences. SetCell fills a card at
 * once but queues its measuring and button wiring in _actions; SellFormInit runs that queue after
 * the layout has had a frame. Toggle works from the heights measured there.
 */
#include "popups/Popup_Notice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityResources.h"
#include "app/core/UtilityTime.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/TextTimeLeft.h"

// Lives as long as the process rather than the popup, so a new popup object still knows that the
// board has had its turn.
bool Popup_Notice::shown = false;

namespace {

// What a built card knows of itself: its two heights and whether it shows
// its description.
class NoticeCard : public engine::Component {
public:
    // Both heights stay 0 until the card's queued action has measured them; `foldable` stays false
    // for a card without a description, which Toggle then ignores.
    float foldedHeight = 0;
    float unfoldedHeight = 0;
    bool foldable = false;
    bool unfolded = false;
};

// A part may carry the label itself or hold it in a child "Text"; the part's own label wins.
engine::Label* TextOf(engine::SceneObject* part) {
    if (part == nullptr) return nullptr;
    if (auto* label = part->GetComponent<engine::Label>()) return label;
    return Utility::Get<engine::Label>(*part, "Text");
}

// Without a sprite the image's object is switched off. The card's measuring later relies on this
// to tell whether there is a picture.
void ShowImage(engine::Image* image, const std::optional<engine::Sprite>& sprite) {
    if (image == nullptr) return;
    image->sprite = sprite.value_or(engine::Sprite{});
    image->Owner().SetActive(sprite.has_value());
}

void SetHeight(engine::SceneObject& object, float height) {
    engine::RectTransform& rect = object.Transform();
    rect.SetSize({rect.Size().x, height});
}

void SetAlpha(engine::Label& label, float alpha) {
    engine::Color color = label.color;
    color.a = alpha;
    label.color = color;
}

// The stored id: anything that is not a whole decimal number reads as none.
std::int64_t StoredNoticeId(const std::string& text) {
    std::int64_t id = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be consumed: "42" gives 42, while "42x", an empty text and a number too
    // large for 64 bits give -1.
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return id;
}

}  // namespace

// --- Life -----------------------------------------------------------------------------

void Popup_Notice::OnCreate() {
    UIPopup::OnCreate();
    PopupParts::SetShown(contents, false);
}

void Popup_Notice::Initialize(bool isForce) {
    isForce_ = isForce;
    // An unforced board gets one turn. The flag is set before the reply, so a turn that ends with
    // nothing new is used up as well; a forced board neither reads nor sets it.
    if (!isForce) {
        if (shown) {
            Hide();
            return;
        }
        shown = true;
    }
    PopupParts::SetShown(contents, false);
    _actions.clear();
    // `open_` marks that the next card is the unfolded one. The first card added, event or notice,
    // uses it up and the rest start folded.
    open_ = true;
    emptyBoard_ = true;
    AddEventCards();

    GameManager::Get().ShowLoading();
    const engine::Handle<Popup_Notice> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetNotices, GetNotices{},
        [self](const Client::PacketPtr& reply) {
            // The overlay is taken down before the popup is checked, or closing the popup during
            // the wait would leave it standing.
            GameManager::Get().HideLoading();
            if (!self || self->IsHidden()) return;
            // A failed or unreadable reply becomes a null list, which OnNotices treats like an
            // empty one.
            std::optional<GetNotices::Result> result = Body<GetNotices::Result>(reply, "Popup_Notice");
            self->OnNotices(result ? &result->notices : nullptr);
        },
        false);
}

void Popup_Notice::AddEventCards() {
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return;
    const double now = Utility::GetTime();
    for (const ResourceItem& definition : ResourceManager::Get().items) {
        if (definition.type != ResourceItem::Type::NOTICE || !definition.visible) continue;
        const TItem* item = player->GetItemByItemID(definition.id);
        // The player must own the item and its end must lie ahead: with an end of 1000 and a time
        // of 1000 the difference is 0 and the card is left out.
        if (item == nullptr || !(static_cast<double>(item->untilAt) - now > 0)) continue;
        // A count of 0 gives the countdown a target of 0 instead of the end time.
        const double date = item->count != 0 ? static_cast<double>(item->untilAt) : 0;
        const std::shared_ptr<const engine::Sprite> sprite = definition.sprite.Get();
        // The flag is copied for the card before it is cleared below.
        const bool unfolded = open_;
        AddCard([&, unfolded](engine::SceneObject& cell) {
            SetCell(cell, NoticeType::EVENT, definition.name.value_or(""), definition.shortDesc.value_or(""),
                    definition.desc.value_or(""), date, true,
                    sprite ? std::optional<engine::Sprite>(*sprite) : std::nullopt, unfolded);
        });
        open_ = false;
        // Event cards alone are a board worth showing.
        emptyBoard_ = false;
    }
}

void Popup_Notice::OnNotices(const std::vector<TNotice>* notices) {
    // Nothing from either source closes the popup. Only a forced one says so, since there the
    // answer was asked for.
    if (emptyBoard_ && (notices == nullptr || notices->empty())) {
        Hide();
        if (isForce_) GameManager::Get().ShowAlert(Popup_Alert::Type::OK, LocalizerUtility::L("Popup_Notice_None"));
        return;
    }
    // Starts at 0, so a board of event cards alone is compared as id 0: newer than the stored -1,
    // but not newer than a stored 0.
    std::int64_t newest = 0;
    if (notices != nullptr) {
        for (const TNotice& notice : *notices) newest = std::max(newest, notice.id);
    }
    // CheckNewNotice stands on the left so that it runs for a forced board too; it sets up the
    // tick box and the id that OnCancel stores.
    if (!CheckNewNotice(newest) && !isForce_) {
        Hide();
        return;
    }
    if (notices != nullptr) {
        for (const TNotice& notice : *notices) {
            const bool unfolded = open_;
            AddCard([&, unfolded](engine::SceneObject& cell) {
                // A picture the packs do not have leaves the card without one.
                SetCell(cell, static_cast<NoticeType>(notice.type), notice.name, notice.subTitle, notice.text,
                        static_cast<double>(notice.createdAt), false,
                        Utility::LoadSprite(notice.imagePath, Utility::IfMissing::Quiet), unfolded);
            });
            open_ = false;
        }
    }
    // The routine waits before it measures, so the contents switched on in the next line are
    // active by then.
    StartRoutine(SellFormInit());
    PopupParts::SetShown(contents, true);
}

// `fill` is passed on by reference and captures its caller's locals, so the table has to call it
// before Initialize returns.
void Popup_Notice::AddCard(const std::function<void(engine::SceneObject&)>& fill) {
    if (UITableSet* list = table.Get()) {
        list->Initialize(1, [&fill](int, engine::SceneObject& cell) { fill(cell); }, false);
    }
}

// --- The tick box --------------------------------------------------------------------

bool Popup_Notice::CheckNewNotice(std::int64_t id) {
    const std::int64_t stored =
        StoredNoticeId(engine::Preferences::Get().GetString(kDoNotShowAgainKey, "-1"));
    // Any stored id means the box was ticked last time, and it starts ticked again.
    _isDoNotShowAgain = stored != -1;
    PopupParts::SetShown(checkObj, _isDoNotShowAgain);
    // With 42 stored, a newest id of 42 is not newer and an unforced board closes; 43 is newer and
    // shows. `_lastId` keeps the larger of the two, so the stored id does not go backwards.
    const bool newer = id > stored;
    _lastId = newer ? id : stored;
    return newer;
}

void Popup_Notice::OnShowAgain() {
    _isDoNotShowAgain = !_isDoNotShowAgain;
    PopupParts::SetShown(checkObj, _isDoNotShowAgain);
}

// The choice is written here, not at each tap on the box. Ticked stores the newest id seen,
// unticked stores -1, which lets any notice count as new next time. Closing through Hide in the
// code above leaves the stored value alone.
void Popup_Notice::OnCancel() {
    UIPopup::OnCancel();
    engine::Preferences& preferences = engine::Preferences::Get();
    preferences.SetString(kDoNotShowAgainKey, _isDoNotShowAgain ? std::to_string(_lastId) : "-1");
    preferences.Save();
}

// --- Cards ------------------------------------------------------------------------------

void Popup_Notice::SetText(engine::SceneObject* part, std::string_view text) {
    if (part == nullptr) return;
    // A part without text is switched off as a whole, not just blanked.
    part->SetActive(!text.empty());
    PopupParts::SetText(TextOf(part), text);
}

void Popup_Notice::SetCell(engine::SceneObject& cell, NoticeType type, const std::string& title,
                           const std::string& subTitle, const std::string& desc, double date, bool isLeftTime,
                           std::optional<engine::Sprite> noticeSprite, bool isActive) {
    if (engine::SceneObject* header = Utility::Get(cell, "Title")) {
        // Types other than EVENT and UPDATE get no icon.
        const std::optional<engine::Sprite> icon = type == NoticeType::EVENT    ? std::optional(eventIcon)
                                                   : type == NoticeType::UPDATE ? std::optional(updateIcon)
                                                                                : std::nullopt;
        ShowImage(Utility::Get<engine::Image>(*header, "Icon"), icon);
        PopupParts::SetText(Utility::Get<engine::Label>(*header, "Text"), title);
    }
    SetText(Utility::Get(cell, "SubTitle"), subTitle);
    engine::SceneObject* dateShown = Utility::Get(cell, "Date");
    engine::SceneObject* leftTime = Utility::Get(cell, "LeftTime");
    // Exactly one of the two time parts is shown: the countdown for event cards, the creation date
    // for notices.
    PopupParts::SetShown(dateShown, !isLeftTime);
    PopupParts::SetShown(leftTime, isLeftTime);
    if (isLeftTime) {
        TextTimeLeft* countdown = leftTime != nullptr ? leftTime->GetComponentInChildren<TextTimeLeft>(true) : nullptr;
        if (countdown != nullptr) countdown->SetTargetTimeAt(date);
    } else if (dateShown != nullptr) {
        PopupParts::SetText(TextOf(dateShown), Utility::DateText(date));
    }
    engine::SceneObject* descPart = Utility::Get(cell, "Desc");
    SetText(descPart, desc);
    if (engine::Label* label = TextOf(descPart)) {
        // The text lets taps through to the card's button behind it.
        label->raycastTarget = false;
        // The description is as tall as its text.
        SetHeight(label->Owner(), std::ceil(label->LayOut(label->Owner().Transform().Size().x).Size().y));
    }
    ShowImage(Utility::Get<engine::Image>(cell, "Image"), noticeSprite);

    const engine::Handle<Popup_Notice> self(this);
    const engine::Handle<engine::SceneObject> card(&cell);
    const bool hasDesc = !desc.empty();
    // The rest waits in the queue because it reads sizes and positions that the layout settles
    // later. Popup and card may be gone by then, so both are held as handles.
    _actions.push_back([self, card, hasDesc, isActive] {
        if (!self || !card) return;
        engine::SceneObject& c = *card;
        auto& state = c.GetComponent<NoticeCard>() ? *c.GetComponent<NoticeCard>() : c.AddComponent<NoticeCard>();
        const engine::SceneObject* picture = Utility::Get(c, "Image");
        const bool withPicture = picture != nullptr && picture->ActiveSelf();
        // The picture's offset counts even when the picture is hidden. One 200 high at y -80 gives
        // 280 plus the margin; hidden, it gives 80 plus the margin.
        state.foldedHeight = (withPicture ? picture->Transform().Size().y : 0) +
                             (picture != nullptr ? std::abs(picture->Transform().AnchoredPosition().y) : 0) +
                             kFoldedMargin;
        engine::SceneObject* descPart = Utility::Get(c, "Desc");
        engine::SceneObject* hideButton = Utility::Get(c, "HideButton");
        if (!hasDesc || descPart == nullptr) {
            PopupParts::SetShown(hideButton, false);
            // Nothing to unfold: the card takes no taps.
            if (auto* button = c.GetComponent<AnimatedButton>()) button->SetEnabled(false);
            SetHeight(c, state.foldedHeight);
            return;
        }
        // Built on the folded height, which must therefore be worked out first.
        state.unfoldedHeight = descPart->Transform().Size().y + state.foldedHeight +
                               std::abs(descPart->Transform().AnchoredPosition().y) + kUnfoldedGap;
        state.foldable = true;
        state.unfolded = isActive;
        // A folded card keeps its description active but fully transparent, so that Toggle merely
        // has to fade it.
        if (engine::Label* label = TextOf(descPart)) SetAlpha(*label, isActive ? 1.0f : 0.0f);
        SetHeight(c, isActive ? state.unfoldedHeight : state.foldedHeight);
        // The card and its hide button share one action, so a tap on either folds or unfolds.
        const auto toggle = [self, card] {
            if (self && card) self->Toggle(*card);
        };
        if (auto* button = c.GetComponent<AnimatedButton>()) button->SetListener(toggle, true);
        if (hideButton != nullptr) {
            if (auto* button = hideButton->GetComponent<AnimatedButton>()) button->SetListener(toggle, true);
        }
        self->ShowFoldIcon(c);
    });
}

void Popup_Notice::ShowFoldIcon(engine::SceneObject& card) const {
    const NoticeCard* state = card.GetComponent<NoticeCard>();
    if (state == nullptr) return;
    // The icon shows what a tap will do: hide on an unfolded card, show on a folded one.
    if (auto* image = Utility::Get<engine::Image>(card, "HideButton")) {
        image->sprite = state->unfolded ? hideIcon : showIcon;
    }
}

void Popup_Notice::Toggle(engine::SceneObject& card) {
    NoticeCard* state = card.GetComponent<NoticeCard>();
    engine::SceneObject* descPart = Utility::Get(card, "Desc");
    engine::Label* label = TextOf(descPart);
    if (state == nullptr || !state->foldable || label == nullptr) return;
    // The state flips at once, ahead of the animation, so a quick second tap turns the card back.
    state->unfolded = !state->unfolded;
    engine::Tweens& tweens = engine::Tweens::Get();
    // Tweens still running from the previous tap are stopped, or they would pull the size and
    // alpha towards the old goal.
    tweens.Kill(card);
    tweens.Kill(*label);
    const engine::Vec2 size = card.Transform().Size();
    // Unfolding makes room first and fades the text in after the delay. Folding goes the other way
    // round: the text fades first and the card shrinks after the delay, so the text is not left
    // outside the card.
    if (state->unfolded) {
        tweens.Resize(card, {size.x, state->unfoldedHeight}, kFoldSeconds).SetEase(engine::Ease::OutExpo);
        tweens.Fade(*label, 1, kFadeSeconds).SetDelay(kStepDelay);
    } else {
        tweens.Resize(card, {size.x, state->foldedHeight}, kFoldSeconds)
            .SetEase(engine::Ease::OutExpo)
            .SetDelay(kStepDelay);
        tweens.Fade(*label, 0, kFadeSeconds);
    }
    ShowFoldIcon(card);
}

engine::Routine Popup_Notice::SellFormInit() {
    co_await engine::WaitFrames(1);
    co_await engine::WaitForEndOfFrame{};
    // The queue is moved out before it runs, so an action that added another would not disturb the
    // loop; the clear leaves the member empty for the next Initialize.
    std::vector<std::function<void()>> actions = std::move(_actions);
    _actions.clear();
    for (const std::function<void()>& action : actions) action();
}

// Cells that have been destroyed are left out, so positions here can differ from those in the
// table.
std::vector<engine::SceneObject*> Popup_Notice::Cards() const {
    std::vector<engine::SceneObject*> cards;
    if (const UITableSet* list = table.Get()) {
        for (const auto& cell : list->cellObjects) {
            if (cell) cards.push_back(cell.Get());
        }
    }
    return cards;
}

// False for a card not measured yet. During an animation it tells the state the card is heading
// for.
bool Popup_Notice::IsUnfolded(const engine::SceneObject& card) {
    const NoticeCard* state = card.GetComponent<NoticeCard>();
    return state != nullptr && state->unfolded;
}

bool Popup_Notice::InvokeAction(std::string_view action) {
    if (action == "OnShowAgain") {
        OnShowAgain();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_Notice::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("checkObj", checkObj);
    fields.Field("updateIcon", updateIcon);
    fields.Field("eventIcon", eventIcon);
    fields.Field("hideIcon", hideIcon);
    fields.Field("showIcon", showIcon);
}
