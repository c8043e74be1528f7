#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "net/Client.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/WireEnvelope.h"

// The body of a packet a server sent, decoded as a T for the screen that
// handles it: nullopt when it carries none, and nullopt with a warning that
// names `reader` when it cannot be read, since a malformed packet from the
// server must not stop the screen that got it.
template <class T>
std::optional<T> Body(const Packet& packet, std::string_view reader) {
    try {
        return Utility::Get<T>(packet);
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string(reader) + ": packet " + std::to_string(static_cast<int>(packet.type)) +
                             " unreadable: " + error.what());
        return std::nullopt;
    }
}

// A reply as a request callback gets it: none when the request got none.
template <class T>
std::optional<T> Body(const Client::PacketPtr& reply, std::string_view reader) {
    if (!reply) return std::nullopt;
    return Body<T>(*reply, reader);
}
