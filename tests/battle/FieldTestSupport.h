/*
 * Turns short XML snippets into definitions in the shared stores and replaces the match services
 * with a recorder for the length of a test. A FieldEffects object installs itself when built and
 * puts the previous services back when destroyed, so it has to outlive the views that call it.
 * Labels go out through PopText and come back through PushText, and the counters let a test see
 * whether each one was returned.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/MatchEffects.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "net/schema/UtilityPacket.h"

namespace field_test {

// A definition built from its XML element and stored under its id. The
// shared stores never forget, so each test file keeps to ids of its own.
template <class Record>
const Record& Store(RecordStore<Record>& store, int id, const std::string& element, const std::string& children) {
    const std::string text = "<Root><" + element + " ID=\"" + std::to_string(id) + "\">" + children + "</" + element + "></Root>";
    XmlStreamReader reader(text);
    // The first read takes the Root element, so the loop below stops at the record's own element
    // inside it.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    store.Store(id, std::make_unique<Record>(SmartXmlNode(reader)));
    return *store.Find(id);
}

// The match services a monster view and the tips use: label pools that
// count what is out, and every sound and request written down.
class FieldEffects : public MatchEffects {
public:
    FieldEffects() { previous_ = MatchEffects::Install(this); }
    // Puts back what Install returned, so nested instances must be destroyed in the reverse order
    // of their making.
    ~FieldEffects() { MatchEffects::Install(previous_); }

    void ShootSkill(engine::Vec3, Cell_Enemy&, int, float, float, bool, std::uint32_t, float) override {}
    engine::SceneObject* PopText(TextKind kind) override {
        std::vector<engine::Handle<engine::SceneObject>>& idle = idle_[kind];
        engine::SceneObject* label = nullptr;
        // The pool holds handles because an idle label can be destroyed along with its scene. Dead
        // ones are dropped here until a live one turns up or the pool is empty.
        while (!idle.empty() && !label) {
            label = idle.back().Get();
            idle.pop_back();
        }
        if (!label) {
            label = &engine::SceneObject::Create("Label");
            label->AddComponent<engine::Label>();
        }
        label->SetActive(true);
        ++out[kind];
        // A reused label is added again, so an index counts pops, not distinct labels.
        popped.emplace_back(*label);
        return label;
    }
    void PushText(TextKind kind, engine::SceneObject& text) override {
        text.SetActive(false);
        idle_[kind].emplace_back(text);
        // Two pops and one push leave out at 1 and returned at 1.
        --out[kind];
        ++returned[kind];
    }
    void FloatLabel(TextKind, engine::SceneObject&, engine::Vec3) override {}
    void SetSpeedRatioToParticles(engine::SceneObject&) override {}
    void PlayBattleSound(GameSoundTypes type, int id) override { sounds.emplace_back(static_cast<int>(type), id); }
    void PlayFX(const std::string&) override {}
    void ShowPanelCardInfo(Panel_GameDeck*, const TItem*) override {}
    int RoomMode() const override { return 500; }
    void Send(Packet::Type type, const WireObject& body, Client::PacketCallback) override {
        Packet packet;
        packet.type = type;
        Utility::AppendValue(packet, body);
        sent.push_back(std::move(packet));
    }

    std::map<TextKind, int> out;
    std::map<TextKind, int> returned;
    std::vector<engine::Handle<engine::SceneObject>> popped;  // in the order taken
    std::vector<std::pair<int, int>> sounds;
    std::vector<Packet> sent;

private:
    std::map<TextKind, std::vector<engine::Handle<engine::SceneObject>>> idle_;
    MatchEffects* previous_ = nullptr;
};

}  // namespace field_test
