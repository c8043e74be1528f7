// Our serializer against the C++ that protoc generates from the reference
// .proto, for the same content, in one run: each case times both sides in
// turn and reports our time per operation (ours_ns), theirs (protoc_ns), the
// ratio ours/theirs and the heap allocations per operation of each side.
// Goals: decoding at most 0.8 times and encoding at most 1.0 times the
// generated code's time for every case, no allocation when decoding a message
// of numbers only, and one allocation when encoding a message (an envelope
// included: it is measured with its body and both are written into the
// vector it hands the caller).
//
// The content is built once per case on the reference side (ReferenceFiller,
// every field set, game-like values) and its protobuf bytes are decoded by our
// reader into the object that our side encodes; a case whose bytes our writer
// does not give back exactly, or whose class is not yet in our schema, is
// skipped with the reason.
//
// Decoding fills a fresh object each time on both sides, as extracting a body
// does. An envelope is decoded with its body on both sides (protobuf parses
// registered extensions eagerly; ours extracts the body as the client does)
// and encoded as the client sends one: the envelope and its body measured
// together and written into one output (the client writes it into the frame).
// A gathering holds its envelopes with their bodies already encoded, as our
// envelopes keep them.
#include "AllocationCounter.h"
#include "OurSchema.h"
#include "ReferenceFiller.h"

#include "bodies.pb.h"
#include "friend.pb.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/networkSerializer.h"
#include "room.pb.h"
#include "signin.pb.h"
#include "battle.pb.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>

namespace {

using crosscheck::FillPolicy;
using crosscheck::RandomValues;
using crosscheck::ReferenceFiller;
using google::protobuf::Message;

std::span<const uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Our key of the class that a reference message stands for; -1 when our
// schema has no class of that name yet.
int32_t OurKeyOf(const google::protobuf::Descriptor& type) {
    const crosscheck::OurClass* ours = crosscheck::OurSchema::Get().FindClass(crosscheck::OurName(type));
    return ours == nullptr ? -1 : ours->key;
}

// Whether our schema has a class for type; when not, the case is skipped, as
// its content cannot be built under our rules yet.
bool HasOurClass(benchmark::State& state, const google::protobuf::Descriptor& type) {
    if (OurKeyOf(type) >= 0) {
        return true;
    }
    state.SkipWithError(("no class " + crosscheck::OurName(type) + " in our schema yet").c_str());
    return false;
}

// Every field set, lists of two, records down to the given depth.
void FillFully(Message& message, uint64_t seed, int maxDepth, int elements = 2) {
    RandomValues random(seed, RandomValues::Spread::Typical);
    FillPolicy policy{.presence = 1.0, .minElements = elements, .maxElements = elements, .maxDepth = maxDepth,
                      .unknownFields = false};
    ReferenceFiller(crosscheck::OurSchema::Get(), random, policy).Fill(message);
}

// Times ours and theirs in turn, a few operations at a time, and reports both.
void SideBySide(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 16;
    Clock::duration oursTime{};
    Clock::duration theirsTime{};
    long oursAllocations = 0;
    long theirsAllocations = 0;
    for (auto _ : state) {
        const long a0 = AllocationCount();
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            ours();
        }
        const Clock::time_point t1 = Clock::now();
        const long a1 = AllocationCount();
        for (int i = 0; i < kBatch; ++i) {
            theirs();
        }
        const Clock::time_point t2 = Clock::now();
        oursAllocations += a1 - a0;
        theirsAllocations += AllocationCount() - a1;
        oursTime += t1 - t0;
        theirsTime += t2 - t1;
    }
    const double operations = static_cast<double>(state.iterations()) * kBatch;
    const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / operations;
    const double theirsNs = std::chrono::duration<double, std::nano>(theirsTime).count() / operations;
    state.counters["ours_ns"] = oursNs;
    state.counters["protoc_ns"] = theirsNs;
    state.counters["ratio"] = oursNs / theirsNs;
    state.counters["ours_allocs"] = static_cast<double>(oursAllocations) / operations;
    state.counters["protoc_allocs"] = static_cast<double>(theirsAllocations) / operations;
}

// A message or record on its own. Our class is named at the call, not looked
// up by key: dispatching over every class would instantiate each case for all
// of them and make this one file take minutes and gigabytes to compile.
template <class Ours, class Theirs>
void Plain(benchmark::State& state, const Theirs& (*make)(), bool encode) {
    if (!HasOurClass(state, *Theirs::descriptor())) {
        return;
    }
    const Theirs& content = make();
    const std::string bytes = content.SerializeAsString();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    {
        Ours object;
        ProtoReader source(AsBytes(bytes));
        networkSerializer::Read(object, source);
        ProtoWriter check;
        networkSerializer::Write(object, check);
        if (std::string(check.Data(), check.Data() + check.Size()) != bytes) {
            state.SkipWithError("our encoding differs from protobuf's; see the cross-check tests");
            return;
        }
        if (encode) {
            SideBySide(
                state,
                [&] {
                    ProtoWriter writer;
                    networkSerializer::Write(object, writer);
                    benchmark::DoNotOptimize(writer.Data());
                },
                [&] {
                    std::string out;
                    content.SerializeToString(&out);
                    benchmark::DoNotOptimize(out.data());
                });
        } else {
            SideBySide(
                state,
                [&] {
                    Ours decoded;
                    ProtoReader reader(AsBytes(bytes));
                    networkSerializer::Read(decoded, reader);
                    benchmark::DoNotOptimize(&decoded);
                },
                [&] {
                    Theirs decoded;
                    decoded.ParseFromString(bytes);
                    benchmark::DoNotOptimize(&decoded);
                });
        }
    }
}

// An envelope carrying one body, the extension body of the reference.
template <class Ours, class Body, class Extension>
void Envelope(benchmark::State& state, const Extension& extension, const wire_reference::Packet& (*make)(),
              bool encode) {
    if (!HasOurClass(state, *Body::descriptor())) {
        return;
    }
    const wire_reference::Packet& content = make();
    const std::string bytes = content.SerializeAsString();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    const Body& body = content.GetExtension(extension);
    {
        const Packet received = Utility::DeserializePacket(AsBytes(bytes));
        const Ours ourBody = std::move(*Utility::Get<Ours>(received));
        Packet header;
        header.id = received.id;
        header.type = received.type;
        const std::vector<uint8_t> expected(bytes.begin(), bytes.end());
        if (Utility::SerializePacket(received) != expected || Utility::SerializePacket(header, ourBody) != expected) {
            state.SkipWithError("our encoding differs from protobuf's; see the cross-check tests");
            return;
        }
        if (encode) {
            SideBySide(
                state,
                [&] {
                    Packet packet;
                    packet.id = received.id;
                    packet.type = received.type;
                    benchmark::DoNotOptimize(Utility::SerializePacket(packet, ourBody).data());
                },
                [&] {
                    wire_reference::Packet packet;
                    packet.set_id(content.id());
                    packet.set_type(content.type());
                    *packet.MutableExtension(extension) = body;
                    std::string out;
                    packet.SerializeToString(&out);
                    benchmark::DoNotOptimize(out.data());
                });
        } else {
            SideBySide(
                state,
                [&] {
                    Packet packet = Utility::DeserializePacket(AsBytes(bytes));
                    std::optional<Ours> decoded = Utility::Get<Ours>(packet);
                    benchmark::DoNotOptimize(&decoded);
                },
                [&] {
                    wire_reference::Packet packet;
                    packet.ParseFromString(bytes);
                    benchmark::DoNotOptimize(&packet);
                });
        }
    }
}

// A gathering of envelopes: decoding extracts every body on our side too.
template <class Ours, class Body>
void Gathering(benchmark::State& state, const wire_reference::PacketGathering& (*make)(), bool encode) {
    if (encode) {
        Plain<PacketGathering>(state, make, true);
        return;
    }
    if (!HasOurClass(state, *wire_reference::PacketGathering::descriptor()) ||
        !HasOurClass(state, *Body::descriptor())) {
        return;
    }
    const std::string bytes = make().SerializeAsString();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    {
        SideBySide(
            state,
            [&] {
                PacketGathering gathering;
                ProtoReader reader(AsBytes(bytes));
                networkSerializer::Read(gathering, reader);
                for (const Packet& packet : gathering.packets) {
                    std::optional<Ours> decoded = Utility::Get<Ours>(packet);
                    benchmark::DoNotOptimize(&decoded);
                }
            },
            [&] {
                wire_reference::PacketGathering decoded;
                decoded.ParseFromString(bytes);
                benchmark::DoNotOptimize(&decoded);
            });
    }
}

const wire_reference::Packet& PingEnvelope() {
    static const wire_reference::Packet packet = [] {
        wire_reference::Packet p;
        p.set_id(4711);
        p.set_type(wire_reference::Packet::Ping);
        FillFully(*p.MutableExtension(wire_reference::ping), 1, 1);
        return p;
    }();
    return packet;
}

const wire_reference::UnitAttacked& UnitAttackedContent() {
    static const wire_reference::UnitAttacked message = [] {
        wire_reference::UnitAttacked m;
        FillFully(m, 2, 1);
        return m;
    }();
    return message;
}

// A full player: every field of it and of its sub-records, lists of two.
void FillPlayer(wire_reference::TPlayer& player, uint64_t seed) {
    FillFully(player, seed, 3);
}

const wire_reference::RoomUpdated& RoomWithFourPlayers() {
    static const wire_reference::RoomUpdated message = [] {
        wire_reference::RoomUpdated m;
        FillFully(*m.mutable_room(), 3, 1);
        m.mutable_room()->clear_players();
        for (int i = 0; i < 4; ++i) {
            FillPlayer(*m.mutable_room()->add_players(), 10 + i);
        }
        return m;
    }();
    return message;
}

const wire_reference::LoginResult& LoginWithFullBag() {
    static const wire_reference::LoginResult message = [] {
        wire_reference::LoginResult m;
        FillFully(m, 4, 2);
        m.clear_player();
        FillPlayer(*m.mutable_player(), 5);
        wire_reference::TPlayerPrivateBag& bag = *m.mutable_player()->mutable_privatebag();
        bag.clear_items();
        for (int i = 0; i < 500; ++i) {
            wire_reference::TItem& item = *bag.add_items();
            FillFully(item, 1000 + i, 1, 1);
            item.clear_cards();
        }
        return m;
    }();
    return message;
}

const wire_reference::GetFriends::Result& FriendsWithHundredPlayers() {
    static const wire_reference::GetFriends::Result message = [] {
        wire_reference::GetFriends::Result m;
        m.set_status(1);
        m.set_message("ok");
        for (int i = 0; i < 100; ++i) {
            FillFully(*m.add_friends(), 2000 + i, 2);
        }
        return m;
    }();
    return message;
}

const wire_reference::PacketGathering& GatheringOfTwentyMoves() {
    static const wire_reference::PacketGathering message = [] {
        wire_reference::PacketGathering m;
        for (int i = 0; i < 20; ++i) {
            wire_reference::Packet& packet = *m.add_packets();
            packet.set_type(wire_reference::Packet::UnitMove);
            FillFully(*packet.MutableExtension(wire_reference::unit_move), 3000 + i, 1);
        }
        return m;
    }();
    return message;
}

void Register(const std::string& name, const std::function<void(benchmark::State&, bool)>& run) {
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), [run](benchmark::State& state) { run(state, false); });
    benchmark::RegisterBenchmark(("Encode/" + name).c_str(), [run](benchmark::State& state) { run(state, true); });
}

const bool registered = [] {
    Register("PingEnvelope", [](benchmark::State& state, bool encode) {
        Envelope<Ping, wire_reference::Ping>(state, wire_reference::ping, PingEnvelope, encode);
    });
    Register("UnitAttacked",
             [](benchmark::State& state, bool encode) { Plain<UnitAttacked>(state, UnitAttackedContent, encode); });
    Register("RoomUpdatedFourPlayers",
             [](benchmark::State& state, bool encode) { Plain<RoomUpdated>(state, RoomWithFourPlayers, encode); });
    Register("LoginResultBag500", [](benchmark::State& state, bool encode) { Plain<LoginResult>(state, LoginWithFullBag, encode); });
    Register("GetFriendsResult100Players",
             [](benchmark::State& state, bool encode) { Plain<GetFriends::Result>(state, FriendsWithHundredPlayers, encode); });
    Register("PacketGathering20Envelopes", [](benchmark::State& state, bool encode) {
        Gathering<UnitMove, wire_reference::UnitMove>(state, GatheringOfTwentyMoves, encode);
    });
    return true;
}();

}  // namespace
