#pragma once

#include <utility>
#include <vector>

#include "net/schema/UtilityPacket.h"
#include "net/schema/WireEnvelope.h"

// The packets the development servers answer with: a reply carries the
// request's id, a push none.
namespace devmatch {

inline Packet Reply(const Packet& request, Packet::Type type, const WireObject& body) {
    Packet reply;
    reply.id = request.id;
    reply.type = type;
    Utility::AppendValue(reply, body);
    return reply;
}

inline Packet Push(Packet::Type type, const WireObject& body) {
    Packet push;
    push.type = type;
    Utility::AppendValue(push, body);
    return push;
}

// Packets are move-only, so no braced list.
inline std::vector<Packet> One(Packet packet) {
    std::vector<Packet> packets;
    packets.push_back(std::move(packet));
    return packets;
}

}  // namespace devmatch
