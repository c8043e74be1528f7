#pragma once

#include "net/schema/WireMessages.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devworld {

// The social side of the development world: a few made-up players (ids from
// 900001, far from the store's) who are the player's friends, followers and
// recommended players, the player's one-to-one chats with two of them, and
// the channel chat with a tip, some lines and a party promotion for the
// first development room (room 100). It answers the friend lists, friend
// requests, the name search, profiles (the player's own introduction is
// kept) and the chats: a written line is stored and pushed back, as the
// world server does. State lasts as long as the object. Thread-safe.
class Social {
public:
    // The channel chat is filed by a non-zero server id.
    static constexpr std::int64_t kChannelServerID = 1;
    static constexpr std::int64_t kPromotedRoomID = 100;

    Social();

    // The packets that answer a social request of the signed-in player
    // (`me`, none before a sign-in); none at all when it is not one.
    std::optional<std::vector<Packet>> Answer(const Packet& request, const TPlayer* me);
    // The friend lists into the reply of GetFriends.
    void FillFriends(GetFriends::Result& result) const;

private:
    struct Person {
        std::int64_t id = 0;
        std::string name;
        std::int32_t level = 1;
        std::int32_t rankEXP = 0;
        bool online = false;
        // Seconds before now of the last connection; 0 = never.
        std::uint32_t awayFor = 0;
        std::string introduction;
    };
    struct Chat {
        TChat record;
        std::vector<TChatMessage> messages;
    };

    std::vector<Packet> JoinChat(const Packet& request, const ::JoinChat& join, const TPlayer* me);
    std::vector<Packet> WriteChat(const Packet& request, const ::WriteChat& write, const TPlayer* me);
    std::vector<Packet> PlayerInfo(const Packet& request, std::int64_t id, const TPlayer* me) const;
    // The one-to-one chats with two friends, once the player is known.
    void SeedChats(const TPlayer& me);
    Chat& DirectChat(std::int64_t targetID, const TPlayer& me);
    TChatMessage Line(std::int64_t senderID, const std::string& name, const std::string& text, std::uint32_t age);
    TPlayer Record(const Person& person) const;
    const Person* Find(std::int64_t id) const;
    std::vector<TPlayer> Records(const std::set<std::int64_t>& ids) const;

    mutable std::mutex mutex_;
    std::vector<Person> people_;
    std::set<std::int64_t> friends_, followers_, followings_, recommends_;
    std::map<std::int64_t, Chat> chats_;
    std::int64_t nextMessageID_ = 1;
    std::int64_t nextChatID_ = 5001;
    std::string myIntroduction_;
    bool seeded_ = false;
};

}  // namespace devworld
