#pragma once

#include "devworld/PlayerStore.h"
#include "net/schema/WireEnvelope.h"

#include <optional>
#include <string>
#include <vector>

namespace devworld {

// The development world's mailbox and nickname suggestion. A player's
// record gets a few mails once (most carry an item: coins, rubies, a card;
// one is only a message), kept in its "mails"; ReadMail of one mail, or of
// -1 for all, pays what they carry into the record, moves them to
// "readMails" and pushes the changed player. RecommendName suggests a name
// made from the player's id.
//
// The answers to a request these handle (GetMailbox, ReadMail,
// RecommendName) for the player signed in as `snsID`; none for any other.
std::optional<std::vector<Packet>> AnswerMail(PlayerStore& store, const Packet& request, const std::string& snsID);

// Whether unread mail waits, the sign-in's new-mail flag; seeds the mails first.
bool HasNewMail(PlayerStore& store, const std::string& snsID);

}  // namespace devworld
