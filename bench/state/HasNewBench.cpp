#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/EventPublisher.h"
#include "data/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "state/StateHost.h"

namespace {

constexpr int kCardKinds = 200;
constexpr int kBagCards = 2000;
constexpr int kAchievements = 500;

// A hub with a signed-in player of 2,000 cards (none upgradable, so the
// badge walks the whole bag) and 500 achievements, over a data set of 200
// card definitions, as the lobby has it when it refreshes its badges.
class SignedIn : public StateHost {
public:
    SignedIn() {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        root_ = std::filesystem::temp_directory_path() / ("state_bench_" + std::to_string(::getpid()));
        const std::filesystem::path data = root_ / "EmbeddedResources";
        std::filesystem::create_directories(data);
        std::string items = "<Items>";
        for (int i = 0; i < kCardKinds; ++i) {
            items += "<Item ID=\"" + std::to_string(1000 + i) +
                     "\"><Type>CARD</Type><OutUpgradeCount Level=\"1\">2</OutUpgradeCount>"
                     "<OutUpgradeCount Level=\"2\">4</OutUpgradeCount><MaxLevel>10</MaxLevel></Item>";
        }
        items += "</Items>";
        std::ofstream(data / "Items.xml") << items;
        for (const char* name : {"Units", "Maps", "Buffs", "Achievements"}) {
            std::ofstream(data / (std::string(name) + ".xml")) << "<" << name << "/>";
        }
        engine::Resources::SetRoot(root_);
        ResourceManager::Get().Reload();
        engine::Preferences::Get().Open(root_ / "preferences.json");
        StateHost::Set(this);

        LoginResult login;
        for (int i = 0; i < kAchievements; ++i) {
            TAchievement achievement;
            achievement.id = i;
            login.achievements.push_back(std::move(achievement));
        }
        TPlayer record;
        record.id = 1;
        record.privateBag = std::make_unique<TPlayerPrivateBag>();
        for (int i = 0; i < kBagCards; ++i) {
            TItem card;
            card.id = i;
            card.dataID = 1000 + i % kCardKinds;
            card.count = 1;
            card.level = 1;
            record.privateBag->items.push_back(std::move(card));
        }
        player_ = std::make_unique<MyPlayer>(login, std::move(record));
    }
    ~SignedIn() {
        player_->Destroy();
        StateHost::Set(nullptr);
        std::filesystem::remove_all(root_);
        engine::Log::SetSink({});
    }

    EventPublisher& Events() override { return events_; }
    Room* room() override { return nullptr; }
    MyPlayer* myPlayer() override { return player_.get(); }
    void LoadScene(std::string_view) override {}
    void PlayMusic(std::string_view) override {}
    UIPopup* GetPopup(std::string_view) override { return nullptr; }
    bool HandleCommonStatus(int status, std::string_view, bool) override { return status >= 0; }
    void ShowToast(const std::string&) override {}

private:
    std::filesystem::path root_;
    EventPublisher events_;
    std::unique_ptr<MyPlayer> player_;
};

// Nothing unseen: the badge looks for an upgradable card through the bag.
void BM_HasNewWalksTheBag(benchmark::State& state) {
    SignedIn hub;
    NewCardList::SetNewCardsPrefs("");
    for (auto _ : state) benchmark::DoNotOptimize(NewCardList::HasNew());
}
BENCHMARK(BM_HasNewWalksTheBag);

// Fifty unseen ids: the parsed list answers without another parse.
void BM_HasNewWithUnseenCards(benchmark::State& state) {
    SignedIn hub;
    std::string unseen;
    for (int i = 0; i < 50; ++i) unseen += (i ? "," : "") + std::to_string(1000 + i);
    NewCardList::SetNewCardsPrefs(unseen);
    for (auto _ : state) benchmark::DoNotOptimize(NewCardList::HasNew());
}
BENCHMARK(BM_HasNewWithUnseenCards);

// The cards tab asks for every card of the bag whether it is unseen.
void BM_IsUnConfirmedOverTheBag(benchmark::State& state) {
    SignedIn hub;
    std::string unseen;
    for (int i = 0; i < 50; ++i) unseen += (i ? "," : "") + std::to_string(1000 + i);
    NewCardList::SetNewCardsPrefs(unseen);
    const std::vector<TItem>& bag = MyPlayer::Get()->tplayer().privateBag->items;
    for (auto _ : state) {
        int unseenCards = 0;
        for (const TItem& card : bag) unseenCards += NewCardList::IsUnConfirmedNewCard(card) ? 1 : 0;
        benchmark::DoNotOptimize(unseenCards);
    }
}
BENCHMARK(BM_IsUnConfirmedOverTheBag);

}  // namespace
