#include "battle/GameDrag.h"

#include "battle/GameSounds.h"
#include "battle/MatchEffects.h"
#include "battle/Panel_GameDeck.h"
#include "data/GlobalConstants.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "net/schema/RecordCopy.h"

namespace {

constexpr float kDimmedAlpha = 0.5f;

const ResourceItem* DefinitionOf(const TItem* item) {
    return item ? ResourceManager::Get().GetItemByID(item->dataID) : nullptr;
}

}  // namespace

float MergeDimAlpha(const TItem* dragged, const TItem* slotCard) {
    if (dragged == nullptr) return 1;
    if (slotCard == nullptr) return kDimmedAlpha;
    const bool merges = GlobalConstants::CanMergeCard(dragged, slotCard, DefinitionOf(dragged), DefinitionOf(slotCard));
    return merges ? 1 : kDimmedAlpha;
}

// ---------------------------------------------------------------- drag source

void GameDragObject::DescribeFields(engine::Fields& fields) {
    DragObject::DescribeFields(fields);
    fields.Field("dropObject", dropObject);
}

std::optional<DragObject::Source> GameDragObject::DragSource() {
    const DropObject* drop = dropObject.Get();
    if (drop == nullptr || drop->titem() == nullptr) return std::nullopt;
    const ResourceItem* definition = DefinitionOf(drop->titem());
    if (definition && definition->ContainsTag(Tag::AVATAR_CARD)) return std::nullopt;
    // The drag keeps its own copy: the board's record goes with its next refresh.
    auto card = std::make_shared<const TItem>(CopyRecord(*drop->titem()));
    return Source{drop->index, std::move(card), engine::Handle<engine::Object>(drop->deck.Get())};
}

void GameDragObject::OnDragStarted(const DraggingItem& item) {
    const DropObject* drop = dropObject.Get();
    Panel_GameDeck* board = drop ? drop->deck.Get() : nullptr;
    // The board's own record, not the drag's copy: the merge rule tells the
    // dragged card's own place by the record itself.
    const TItem* card = drop && drop->titem() ? drop->titem() : item.titem();
    if (board) board->ShowMergeCard(card, true);
    if (MatchEffects* effects = MatchEffects::Get()) effects->ShowPanelCardInfo(board, card);
}

void GameDragObject::OnDragLifted() {
    const DropObject* drop = dropObject.Get();
    Panel_GameDeck* board = drop ? drop->deck.Get() : nullptr;
    if (board) board->ShowMergeCard(nullptr, false);
    if (MatchEffects* effects = MatchEffects::Get()) effects->ShowPanelCardInfo(board, nullptr);
}

// ---------------------------------------------------------------- drop target

void DropObject::Refresh(int placeIndex, const TItem* titem, std::int64_t playerID) {
    index = placeIndex;
    playerID_ = playerID;
    titem_ = DefinitionOf(titem) ? titem : nullptr;
}

void DropObject::OnCreate() { ShowBorder(false); }

void DropObject::OnPointerEnter(const engine::PointerEvent& event) {
    if (!event.dragged || !DragObject::draggingObject || !DragFromThisBoard()) return;
    const TItem* dragged = DragObject::draggingItem->titem();
    ShowBorder(titem_ && dragged && titem_->dataID == dragged->dataID && titem_->level == dragged->level);
}

void DropObject::OnPointerExit(const engine::PointerEvent& event) {
    if (event.dragged) ShowBorder(false);
}

void DropObject::OnDrop(const engine::PointerEvent&) {
    if (!DragFromThisBoard()) return;
    ShowBorder(false);
    const int source = DragObject::draggingIndex;
    if (!DragObject::draggingObject || source < 0 || source == index) return;
    const TItem* dragged = DragObject::draggingItem->titem();
    MatchEffects* effects = MatchEffects::Get();
    if (dragged == nullptr || effects == nullptr) return;
    effects->PlayBattleSound(GameSoundTypes::SHURIKEN_MERGE, 0);
    // Sent whatever the merge rule says: the server decides, and its next
    // deck update shows the outcome. The card is the server's own record,
    // so its param1 is the server's.
    RoomPlayerDeckUpdated request;
    request.card = std::make_unique<TItem>(CopyRecord(*dragged));
    request.sourceIndex = source;
    request.targetIndex = index;
    request.playerID = playerID_;
    effects->Send(Packet::Type::RoomPlayerDeckUpdated, request, [](const Client::PacketPtr&) {});
}

void DropObject::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("imgDropBorder", imgDropBorder);
    fields.Field("deck", deck);
}

bool DropObject::DragFromThisBoard() const {
    return DragObject::draggingItem && deck && DragObject::draggingItem->sender.Id() == deck.Id();
}

void DropObject::ShowBorder(bool shown) {
    if (engine::SceneObject* border = imgDropBorder.Get()) border->SetActive(shown);
}
