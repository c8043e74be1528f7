#include "screens/Tutorial_Lobby.h"

#include <string>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "engine/Preferences.h"
#include "platform/PlatformManager.h"
#include "state/MyPlayer.h"

namespace {

std::string ProgressKey(int level) { return "Tutorial_Lobby_" + std::to_string(level); }

// None without a signed-in player or a public record.
const TPlayerPublic* PlayerPublic() {
    const MyPlayer* player = MyPlayer::Get();
    return player != nullptr ? player->tplayer().public_.get() : nullptr;
}

}  // namespace

Tutorial_Lobby* Tutorial_Lobby::Get() {
    if (Tutorial_Lobby* cached = singleton_.Get()) return cached;
    if (!GameManager::Has()) return nullptr;
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return nullptr;
    Tutorial_Lobby* found = scene->Owner().GetComponentInChildren<Tutorial_Lobby>(true);
    singleton_ = found;
    return found;
}

bool Tutorial_Lobby::IsAvailable() {
    const TPlayerPublic* player = PlayerPublic();
    return player != nullptr && player->rankEXP < kTutorialRankPoints;
}

bool Tutorial_Lobby::IsFirstCoop() {
    const MyPlayer* player = MyPlayer::Get();
    return player == nullptr || !player->IsAchievementGotReward(kFirstCoopAchievementID);
}

int Tutorial_Lobby::GetTutorialLevel() {
    const TPlayerPublic* player = PlayerPublic();
    if (player == nullptr) return -1;
    switch (player->rankEXP) {
        case 0: return 1;
        case 50: return 3;
        case 99: return 4;
        default: return IsFirstCoop() ? 5 : -1;
    }
}

int Tutorial_Lobby::LoadTutorial(int level) { return engine::Preferences::Get().GetInt(ProgressKey(level), 1); }

void Tutorial_Lobby::SaveTutorial(int level, int step) {
    engine::Preferences& preferences = engine::Preferences::Get();
    preferences.SetInt(ProgressKey(level), step);
    preferences.Save();
    PlatformManager::Get().LogEvent("Tutorial", {{"level", std::to_string(level * 1000 + step)}});
}
