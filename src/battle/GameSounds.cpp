#include "battle/GameSounds.h"

#include <random>

#include "app/GameManager.h"
#include "engine/FieldValue.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/audio/Audio.h"

namespace {

engine::Handle<GameSounds>& Current() {
    static engine::Handle<GameSounds> current;
    return current;
}

}  // namespace

void to_json(nlohmann::json& json, const GameSound& row) {
    json = nlohmann::json::array({static_cast<int>(row.type), row.id, row.soundName});
}

void from_json(const nlohmann::json& json, GameSound& row) {
    row.type = static_cast<GameSoundTypes>(json.at(0).get<int>());
    row.id = json.at(1).get<std::int32_t>();
    row.soundName = json.at(2).get<std::string>();
}

void to_json(nlohmann::json& json, const PlayFX::FX& fx) { json = nlohmann::json::array({fx.soundName, fx.delay}); }

void from_json(const nlohmann::json& json, PlayFX::FX& fx) {
    fx.soundName = json.at(0).get<std::string>();
    fx.delay = json.at(1).get<float>();
}

GameSounds* GameSounds::Get() { return Current().Get(); }

void GameSounds::Play(GameSoundTypes type, int id) {
    if (const GameSounds* table = Get()) table->PlayFX(type, id);
}

const GameSound* GameSounds::Find(GameSoundTypes type, int id) const {
    const GameSound* fallback = nullptr;
    for (const GameSound& row : gameSounds) {
        if (row.type != type) continue;
        if (id == 0 || row.id == id) return &row;
        if (fallback == nullptr && row.id == 0) fallback = &row;
    }
    return fallback;
}

void GameSounds::PlayFX(GameSoundTypes type, int id) const {
    if (const GameSound* row = Find(type, id)) PlayFX(*row);
}

void GameSounds::PlayFX(const GameSound& s) {
    if (!s.soundName.empty()) GameManager::Get().PlayFX(s.soundName);
}

void GameSounds::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("gameSounds", gameSounds);
}

void GameSounds::OnCreate() { Current() = engine::Handle<GameSounds>(this); }

void GameSounds::OnDestroy() {
    if (Current().Id() == Id()) Current() = {};
}

// --- PlayFX ------------------------------------------------------------------------

void PlayFX::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("onAwake", onAwake);
}

void PlayFX::OnCreate() {
    for (const FX& fx : onAwake) {
        // The routine dies with the object, and the sound with it.
        StartRoutine([](std::string name, float delay) -> engine::Routine {
            co_await engine::WaitSeconds{delay};
            GameManager::Get().PlayFX(name);
        }(fx.soundName, fx.delay));
    }
}

void PlayFX::PlayFx(std::string_view names) {
    while (true) {
        const std::size_t comma = names.find(',');
        const std::string_view piece = names.substr(0, comma);
        if (!piece.empty()) GameManager::Get().PlayFX(piece);
        if (comma == std::string_view::npos) return;
        names.remove_prefix(comma + 1);
    }
}

// --- PlaySoundOnStart, BoundFX ----------------------------------------------------------

void PlaySoundOnStart::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("audioID", audioID);
}

void PlaySoundOnStart::OnStart() {
    if (audioID.empty()) return;
    if (engine::Audio* audio = engine::Audio::Find()) audio->PlayEffect(audioID, &Owner());
}

std::size_t BoundFX::PickIndex(std::size_t count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

void BoundFX::OnTriggerEnter2D(engine::BoxCollider2D&) {
    if (Sounds.empty()) return;
    GameManager::Get().PlayFX(Sounds[PickIndex(Sounds.size())], &Owner());
}

void BoundFX::DescribeFields(engine::Fields& fields) {
    engine::Component::DescribeFields(fields);
    fields.Field("Sounds", Sounds);
}

// The tables describe their rows as plain fields.
template void engine::Fields::Field<std::vector<GameSound>>(std::string_view, std::vector<GameSound>&);
template void engine::Fields::Field<std::vector<PlayFX::FX>>(std::string_view, std::vector<PlayFX::FX>&);
