#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/EventListener.h"
#include "net/schema/WireMessages.h"

// The signed-in player: the player record the world server sent at sign-in
// and keeps current, with the castle and achievements of the sign-in and the
// clan the clan screens fetched. The hub makes one for every LoginResult and
// owns it; for its life it listens to the hub and to the world connection,
// and applies the bag and achievement pushes itself.
//
// The queries read a record that lacks its public part, bag or clan members
// as empty: no item, no achievement progress, no role.
//
// Records are move-only, so the bag queries hand out the bag's own items
// (valid until the bag changes) and copies only where they make an item.
// Main thread only.
class MyPlayer : public EventListener {
public:
    using Callback = std::function<void()>;

    // The signed-in player, or null.
    static MyPlayer* Get();

    // Keeps copies of the castle and the achievements of the sign-in and the
    // record as given, then registers with the hub and WorldClient.
    MyPlayer(const LoginResult& lr, TPlayer tplayer);
    MyPlayer(const MyPlayer&) = delete;
    MyPlayer& operator=(const MyPlayer&) = delete;
    // Unregisters from the hub and WorldClient.
    void Destroy();

    std::int64_t id() const { return tplayer_.id; }
    const TPlayer& tplayer() const { return tplayer_; }
    TPlayer& tplayer() { return tplayer_; }
    // Keeps from the previous record the public, private, game, bag and clan
    // parts the new one lacks, then raises MY_PLAYER_UPDATED.
    void SetTPlayer(TPlayer player);

    const TCastle* tcastle() const { return tcastle_.get(); }

    // The player's clan as the clan screens last fetched it; null when the
    // player has none or it was not fetched.
    std::unique_ptr<TClan> tclan;

    // The visible cards of the bag by data id, equal ids in bag order.
    std::vector<const TItem*> allCards() const;
    // The player's role in `tclan`; NORMAL without a clan or membership.
    std::int32_t clanRole() const;
    // The first member of `tclan` in that role, or null.
    const TPlayer* clanMaster() const;
    const TPlayer* clanSubMaster() const;

    // --- The bag -------------------------------------------------------------
    bool HasItem(int itemDataID) const;
    // The first bag item of that definition, or null.
    const TItem* GetItemByItemID(int itemDataID) const;
    // A copy of the first bag item of that definition, or a new item of that
    // data id with nothing else set, which is not put into the bag.
    TItem GetOrCreateItem(int itemDataID) const;
    // The bag item with that instance id, or null.
    const TItem* GetItem(std::int64_t id) const;
    // The count summed over the bag items of that definition.
    std::int32_t CountItems(int itemDataID) const;
    // Puts `target` in place of the first bag item with its instance id and
    // returns it there; null, and nothing stored, when no item has that id.
    const TItem* UpdateMyItem(TItem target);
    // Nothing is ever equipped.
    bool IsEquipped(std::int64_t) const { return false; }
    bool IsEquippedByDataID(int) const { return false; }

    // --- Achievements ----------------------------------------------------------
    const TAchievement* GetAchievement(int id) const;
    bool IsAchievementCompleted(int id) const;
    bool IsAchievementGotReward(int id) const;
    std::vector<TAchievement> achievements;

    bool IsTutorialCleared() const;
    // The critical-hit bonus of the owned visible non-beta heroes (at the
    // owned level) and of the visible cards of the bag.
    float GetCriticalPercent() const;

    // --- Requests --------------------------------------------------------------
    // Consumes or applies an owned item (UseCashItem). The reply's status is
    // reported by the hub only when `verbose` (the message cleared first
    // otherwise); onSuccess runs on success. No reply: nothing happens.
    void UseCashItem(std::int64_t id, int param1, int param2, Callback onSuccess, bool withLoading, bool verbose);
    // The same for the first owned item of that definition; false, sending
    // nothing, when the player owns none.
    bool UseCashItemByDataID(int dataID, int param1, int param2, Callback onSuccess, bool withLoading,
                             bool verbose);

    // Applies CashItemUpdated and AchievementUpdated of the world server.
    void HandleEvent(GameEvent& e) override;

private:
    std::vector<TItem>* bag();
    const std::vector<TItem>* bag() const;
    const TPlayer* ClanMemberInRole(std::int32_t role) const;
    void OnCashItemUpdated(const Packet& packet);
    void OnAchievementUpdated(const Packet& packet);

    TPlayer tplayer_;
    std::unique_ptr<TCastle> tcastle_;
};
