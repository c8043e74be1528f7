/*
 * Gives board tests item definitions made from short XML and a MatchEffects that records what the
 * battle code asks for. StoreItem puts a parsed definition into the shared ResourceManager.
 * FakeEffects installs itself as the current effects while it lives; sounds, shots, card panels
 * and requests go into lists a test can read, while floating texts go to a real FloatingTexts.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/Cell_Enemy.h"
#include "battle/FloatingTexts.h"
#include "battle/GameSounds.h"
#include "battle/MatchEffects.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/SceneObject.h"
#include "net/schema/ProtoWriter.h"
#include "net/schema/UtilityPacket.h"
#include "net/schema/networkSerializer.h"

namespace board_test {

// Stores an item definition built from its XML children under `id`. The
// shared store never forgets, so each test file keeps to ids of its own.
inline const ResourceItem& StoreItem(int id, const std::string& children) {
    const std::string text = "<Root><Item ID=\"" + std::to_string(id) + "\">" + children + "</Item></Root>";
    XmlStreamReader reader(text);
    // The first read moves onto Root; the loop then goes on to the next element, which is the
    // Item.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    ResourceManager::Get().items.Store(id, std::make_unique<ResourceItem>(SmartXmlNode(reader)));
    return *ResourceManager::Get().GetItemByID(id);
}

// The match services of a test: real text pools, and every sound, shot,
// card panel and request written down.
class FakeEffects : public MatchEffects {
public:
    // The target is a plain pointer to the cell that was aimed at, so it may be followed only
    // while that cell exists.
    struct Shot {
        engine::Vec3 from;
        const Cell_Enemy* target;
        int itemDataID;
        float scale;
        std::uint32_t param1;
        float alpha;
    };
    struct Sent {
        Packet::Type type;
        std::vector<std::uint8_t> body;
        bool waitsForReply;
    };

    // Remembers the effects installed before and puts them back at the end, so nested instances
    // must be destroyed in the reverse order of their creation.
    FakeEffects() { previous_ = MatchEffects::Install(this); }
    ~FakeEffects() { MatchEffects::Install(previous_); }

    void ShootSkill(engine::Vec3 initPos, Cell_Enemy& target, int itemDataID, float, float scale, bool,
                    std::uint32_t param1, float alpha) override {
        shots.push_back({initPos, &target, itemDataID, scale, param1, alpha});
    }
    engine::SceneObject* PopText(TextKind kind) override { return texts.Pop(kind); }
    void PushText(TextKind kind, engine::SceneObject& text) override { texts.Push(kind, text); }
    void FloatLabel(TextKind kind, engine::SceneObject& label, engine::Vec3 from) override {
        texts.Float(kind, label, from);
    }
    void SetSpeedRatioToParticles(engine::SceneObject&) override { ++speedRatioCalls; }
    void PlayBattleSound(GameSoundTypes type, int id) override { sounds.emplace_back(type, id); }
    void PlayFX(const std::string& name) override { fx.push_back(name); }
    // Notes only whether an item was given: true for a card to show, false for a null item.
    void ShowPanelCardInfo(Panel_GameDeck*, const TItem* titem) override { cardInfo.push_back(titem != nullptr); }
    int RoomMode() const override { return mode; }
    template <class T>
    static std::vector<std::uint8_t> Bytes(const T& body) {
        // Serialises a record on its own, without a packet around it.
        ProtoWriter writer;
        networkSerializer::Write(body, writer);
        return writer.TakeBytes();
    }
    void Send(Packet::Type type, const WireObject& body, Client::PacketCallback callback) override;

    FloatingTexts texts;
    std::vector<Shot> shots;
    std::vector<std::pair<GameSoundTypes, int>> sounds;
    std::vector<std::string> fx;
    std::vector<bool> cardInfo;
    std::vector<Sent> sent;
    int speedRatioCalls = 0;
    int mode = 1;

private:
    MatchEffects* previous_ = nullptr;
};

// Packs the body into a packet and reads the first field back, so the stored bytes are the body as
// the packet carries it, or empty if no field comes back. The callback is not called: a test
// learns only whether one was passed, and no reply ever arrives through here.
inline void FakeEffects::Send(Packet::Type type, const WireObject& body, Client::PacketCallback callback) {
    Packet packet;
    packet.type = type;
    Utility::AppendValue(packet, body);
    std::size_t offset = 0;
    const auto bytes = Utility::NextBodyField(packet, offset);
    sent.push_back({type, bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{},
                    static_cast<bool>(callback)});
}

}  // namespace board_test
