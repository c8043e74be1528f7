/*
 * Fetches a player's profile from the world server and draws it: name, clan, rank, records and
 * deck. Initialize sends the request and Show draws the reply, keeping it in _tplayer for the
 * buttons to read later. The content stays hidden until the first reply. The player's own profile
 * can also be edited, and it is fetched again when the player's data changes or an edited
 * introduction has been answered. Replies arrive later, so their callbacks check a handle to the
 * popup first.
 */
#include "social/Popup_PlayerInfo.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/GameManager.h"
#include "app/components/GlobalData.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "popups/Popup_SetEmblem.h"
#include "social/Popup_ClanInfo.h"
#include "social/SocialParts.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"
#include "ui/Popup_Input.h"
#include "ui/RichText.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;

// What the hero says each time the profile is drawn.
constexpr const char* kBubbleKey = "Popup_PlayerInfo_Say";

// Gives 0 when there is no player yet, so an id of 0 would then pass for the player's own;
// HandleEvent rules that out.
std::int64_t MyID() {
    const MyPlayer* me = MyPlayer::Get();
    return me != nullptr ? me->id() : 0;
}

void SetNumber(const engine::Handle<engine::Label>& label, std::int64_t value) { SetText(label, std::to_string(value)); }

}  // namespace

// Percentage of all games played, draws included: 6 wins, 3 losses and 1 draw give 60. The divisor
// is at least 1, so a player without games gets 0 instead of a division by zero. The counts are
// added as floats, which also avoids integer overflow.
float Popup_PlayerInfo::WinRate(std::int32_t wins, std::int32_t losses, std::int32_t draws) {
    const float played = static_cast<float>(wins) + static_cast<float>(losses) + static_cast<float>(draws);
    return static_cast<float>(wins) / std::max(1.0f, played) * 100.0f;
}

// The stored value is one above the wave shown: 8 reads "7" and 1 reads "0". Zero and below mean
// no record and show a dash.
std::string Popup_PlayerInfo::HighestWaveText(std::int32_t highestRank) {
    return highestRank <= 0 ? std::string("-") : std::to_string(highestRank - 1);
}

// --- Life -------------------------------------------------------------------------

void Popup_PlayerInfo::OnCreate() {
    UIPopup::OnCreate();
    if (engine::RectMask* mask = rectMask.Get()) mask->SetEnabled(true);
    // Hides the template's placeholder content until Show has real data.
    SetShown(contents, false);
}

bool Popup_PlayerInfo::IsMine() const { return _playerID == MyID(); }

// May be called again on an open popup to refresh it. The old profile then stays visible until the
// new reply is drawn.
void Popup_PlayerInfo::Initialize(std::int64_t id) {
    _playerID = id;
    // Hides the speech bubble while waiting; PopBubble brings it back once the profile is drawn.
    if (engine::CanvasGroup* bubble = groupSay.Get()) bubble->SetAlpha(0);
    const FriendManager& friends = FriendManager::Get();
    // Offered only for someone else who is neither followed nor a friend already.
    SetShown(btAddFriend, !IsMine() && !friends.IsFollowing(id) && !friends.IsFriend(id));
    GetPlayerInfo request;
    request.playerID = id;
    const engine::Handle<Popup_PlayerInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetPlayerInfo, request,
        [self](const Client::PacketPtr& reply) {
            if (!self) return;
            std::optional<GetPlayerInfo::Result> result =
                reply ? Body<GetPlayerInfo::Result>(reply, "Popup_PlayerInfo") : std::nullopt;
            // Nothing to show: a profile without its player is no profile.
            if (!result || !result->player) {
                self->Hide();
                return;
            }
            // The reply's player is moved, not copied, so this popup becomes its owner.
            self->Show(std::move(result->player));
        },
        true);
}

void Popup_PlayerInfo::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    // Redraws the player's own profile after a change, such as a new emblem. An id of 0 means
    // Initialize hasn't run yet, and without that test it would match a missing player.
    if (e.type == GameEventType::MY_PLAYER_UPDATED && _playerID != 0 && IsMine()) Initialize(_playerID);
}

// --- Drawing ------------------------------------------------------------------------

void Popup_PlayerInfo::Show(std::unique_ptr<TPlayer> player) {
    SetShown(contents, true);
    // Replaces the previous profile. The references below and the card pointers given to the deck
    // cells point into this object.
    _tplayer = std::move(player);
    // A reply may lack either part. Filling in empty ones lets the rest of the drawing use plain
    // references without a null test at each field.
    if (!_tplayer->public_) _tplayer->public_ = std::make_unique<TPlayerPublic>();
    if (!_tplayer->details) _tplayer->details = std::make_unique<TPlayerDetails>();
    const TPlayerPublic& shown = *_tplayer->public_;
    const TPlayerDetails& details = *_tplayer->details;
    // Names, introductions and clan names are free text, so they are escaped; otherwise markup
    // inside them would be applied by the label.
    SetText(txtName, RichText::Escape(shown.name));
    SetNumber(txtLevel, shown.level);
    ShowClan(shown, details);
    SetText(txtIntroduction, RichText::Escape(details.introduction));
    ShowRank(shown);
    SetText(txtStatus, SocialParts::StatusText(&shown));
    SetText(txtHighestWavePVP, HighestWaveText(details.singleHighestRank));
    SetText(txtHighestWaveCoop, HighestWaveText(details.coopHighestRank));
    SetNumber(txtHeros, details.heros);
    SetNumber(txtCards, details.cards);
    SetNumber(txtEmoticons, details.emoticons);
    SetNumber(txtEmblems, details.emblems);
    // The text gets wins, losses and the rate, but no draws. With 6 wins, 3 losses and 1 draw it
    // gets 60, not the 66.7 that the two visible counts suggest.
    SetText(txtStats, LocalizerUtility::L("Popup_PlayerInfo_Stats_F", details.rankWin, details.rankLose,
                                          WinRate(details.rankWin, details.rankLose, details.rankDraw)));
    // A player without an avatar is drawn with data id 0.
    SocialParts::Show(imgHero.Get(), SocialParts::PortraitSprite(shown.avatar ? shown.avatar->dataID : 0));
    SocialParts::Show(imgEmblem.Get(), SocialParts::ItemSprite(shown.emblemDataID));
    ShowDeck(shown);
    // Comes last, and runs on every redraw, so a refresh makes the hero speak again.
    PopBubble();
}

// Clan data comes from both parts of the profile: id and name from the public one, emblem and rank
// points from the details.
void Popup_PlayerInfo::ShowClan(const TPlayerPublic& shown, const TPlayerDetails& details) {
    engine::Sprite logo;
    if (shown.clanID > 0) {
        SetText(txtClanName, RichText::Escape(shown.clanName));
        logo = SocialParts::ItemSprite(details.clanEmbiemID);
        SetText(txtClanRankEXP, Utility::ToMoneyNum(details.clanTotalRankEXP));
    } else {
        SetText(txtClanName, "-");
        // Without a clan the logo is the stock unknown emblem; if the shared art isn't loaded, the
        // sprite stays empty.
        if (const GlobalData* art = GlobalData::Get()) logo = art->spriteClanEmblemUnknown;
        SetText(txtClanRankEXP, "-");
    }
    SocialParts::Show(imgClanLogo.Get(), logo);
}

void Popup_PlayerInfo::ShowRank(const TPlayerPublic& shown) {
    const ResourceItem* tier = ResourceItem::GetTierByRankLevel(shown.rankLevel);
    const engine::Sprite sprite = SocialParts::TierSprite(shown.rankLevel);
    // The same tier sprite goes to both images, beside the points and beside the tier's name.
    SocialParts::Show(imgRankEXP.Get(), sprite);
    SocialParts::Show(imgRankTier.Get(), sprite);
    // The tier may be unknown and its name may be unset; either way the label is cleared, so no
    // earlier text remains.
    SetText(txtRankTier, tier != nullptr ? tier->name.value_or("") : "");
    SetText(txtRankEXP, Utility::ToMoneyNum(shown.rankEXP));
}

void Popup_PlayerInfo::ShowDeck(const TPlayerPublic& shown) {
    const std::vector<TItem>* cards = shown.avatar ? &shown.avatar->cards : nullptr;
    CardCellOptions options;
    options.interactable = true;
    // Walks the cells, not the cards. With 8 cells and 5 cards, the last three are refreshed with
    // null, which clears cards left from an earlier draw; cards beyond the last cell are not
    // shown.
    for (std::size_t i = 0; i < deckCells.size(); ++i) {
        Cell_Card* cell = deckCells[i].Get();
        if (cell == nullptr) continue;
        cell->Refresh(cards != nullptr && i < cards->size() ? &(*cards)[i] : nullptr, options);
    }
}

void Popup_PlayerInfo::PopBubble() {
    engine::CanvasGroup* group = groupSay.Get();
    if (group == nullptr) return;
    engine::SceneObject& bubble = group->Owner();
    PopupParts::SetChildText(groupSay, "Text", LocalizerUtility::L(kBubbleKey));
    engine::Tweens& tweens = engine::Tweens::Get();
    bubble.SetActive(true);
    // A refresh may come while the last bubble is still playing. Its tweens are stopped first, or
    // the old fade would go on against the new one and switch the bubble off early.
    tweens.Kill(bubble);
    tweens.Kill(*group);
    // Starts from nothing, so that the scale tween makes the bubble pop up to full size.
    bubble.Transform().SetLocalScale({0, 0, 0});
    tweens.Scale(bubble, {1, 1, 1}, kBubblePopSeconds);
    group->SetAlpha(1);
    const engine::Handle<engine::SceneObject> held(&bubble);
    // The bubble holds at full opacity for the delay, then fades, and is switched off only once
    // the fade is complete. The callback holds a handle because the bubble may be destroyed before
    // then.
    tweens.Fade(*group, 0.0f, kBubbleFadeSeconds).SetDelay(kBubbleHoldSeconds).OnComplete([held] {
        if (held) held->SetActive(false);
    });
}

// --- Buttons ------------------------------------------------------------------------

void Popup_PlayerInfo::OnAddFriend() {
    PlayClick();
    FriendManager::Get().AddFriend(_playerID, nullptr, nullptr, false);
    // Hidden at once, without waiting for the server, so the request isn't sent twice. The next
    // Initialize decides again from the friend lists.
    SetShown(btAddFriend, false);
}

void Popup_PlayerInfo::OnChangeIntroduction() {
    PlayClick();
    // Only the player's own introduction can be changed; on another profile the press just clicks.
    if (!IsMine()) return;
    auto* input = GameManager::Get().ShowPopup<Popup_Input>();
    if (input == nullptr) return;
    // The input starts with the present text, or empty if the profile hasn't arrived yet.
    const std::string current = _tplayer && _tplayer->details ? _tplayer->details->introduction : "";
    const engine::Handle<Popup_PlayerInfo> self(this);
    input->Initialize(
        LocalizerUtility::L("Popup_PlayerInfo_ChangeIntroduction"), current,
        [self](const std::string& text) {
            ChangeIntroduction request;
            request.text = text;
            // Whatever the answer, the profile shows what the server kept.
            WorldClient::Get().SendPacket(Packet::Type::ChangeIntroduction, request,
                                          [self](const Client::PacketPtr& reply) {
                                              // Fetches the profile again instead of drawing the
                                              // typed text. Without a reply the old introduction
                                              // stays on show.
                                              if (reply && self) self->Initialize(self->_playerID);
                                          });
            return true;
        },
        kIntroductionLimit);
}

void Popup_PlayerInfo::OnClanInfo() {
    PlayClick();
    if (!_tplayer || !_tplayer->public_ || _tplayer->public_->clanID < 0) return;
    // Clan popups already open are closed first, so going from clan to player and back doesn't
    // pile them up.
    GameManager::Get().HideAllPopups<Popup_ClanInfo>();
    if (auto* clan = GameManager::Get().ShowPopup<Popup_ClanInfo>()) clan->Initialize(_tplayer->public_->clanID);
}

void Popup_PlayerInfo::OnChangeEmblem() {
    PlayClick();
    if (!IsMine()) return;
    auto* chooser = GameManager::Get().ShowPopup<Popup_SetEmblem>();
    // The chooser is told which emblem is worn now, or 0 while no profile is loaded.
    const std::int32_t current = _tplayer && _tplayer->public_ ? _tplayer->public_->emblemDataID : 0;
    if (chooser != nullptr) chooser->Initialize(ResourceItem::Type::EMBLEM, current, nullptr);
}

bool Popup_PlayerInfo::InvokeAction(std::string_view action) {
    if (action == "OnAddFriend") {
        OnAddFriend();
    } else if (action == "OnChangeIntroduction") {
        OnChangeIntroduction();
    } else if (action == "OnClanInfo") {
        OnClanInfo();
    } else if (action == "OnChangeEmblem") {
        OnChangeEmblem();
    } else {
        return UIPopup::InvokeAction(action);
    }
    // Reached only when one of the names above matched; other actions have already returned the
    // base popup's answer.
    return true;
}

void Popup_PlayerInfo::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtName", txtName);
    fields.Field("txtLevel", txtLevel);
    fields.Field("txtStatus", txtStatus);
    fields.Field("imgClanLogo", imgClanLogo);
    fields.Field("txtClanName", txtClanName);
    fields.Field("txtClanRankEXP", txtClanRankEXP);
    fields.Field("imgRankEXP", imgRankEXP);
    fields.Field("txtRankEXP", txtRankEXP);
    fields.Field("imgHero", imgHero);
    fields.Field("imgEmblem", imgEmblem);
    // The whole row of cells is one field; its order in the template decides which card ShowDeck
    // puts where.
    fields.Field("deckCells", deckCells);
    fields.Field("txtHighestWavePVP", txtHighestWavePVP);
    fields.Field("txtHighestWaveCoop", txtHighestWaveCoop);
    fields.Field("txtHeros", txtHeros);
    fields.Field("txtCards", txtCards);
    fields.Field("txtEmoticons", txtEmoticons);
    fields.Field("txtEmblems", txtEmblems);
    fields.Field("imgRankTier", imgRankTier);
    fields.Field("txtRankTier", txtRankTier);
    fields.Field("txtStats", txtStats);
    fields.Field("txtIntroduction", txtIntroduction);
    fields.Field("btAddFriend", btAddFriend);
    fields.Field("rectMask", rectMask);
    fields.Field("groupSay", groupSay);
    fields.Field("panelClan", panelClan);
    fields.Field("panelClanNotJoined", panelClanNotJoined);
}
