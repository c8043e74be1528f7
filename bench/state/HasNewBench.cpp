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
#include "../ui/AllocationCount.h"
#include "popups/Popup_Achievements.h"
#include "popups/Popup_Quests.h"

namespace {

constexpr int kCardKinds = 200;
constexpr int kBagCards = 2000;
constexpr int kAchievements = 500;

// A hub with a signed-in player of 2,000 cards (none upgradable, so the
// badge walks the whole bag) and 500 achievements and quests (none
// claimable, so the badges walk them all), over a data set of 200 card and
// 500 achievement definitions, as the lobby has it when it refreshes its
// badges.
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
        // Half of them achievements in chains of five, the rest daily and
        // weekly quests, as the badges of the home page walk them.
        std::string achievements = "<Achievements>";
        for (int i = 0; i < kAchievements; ++i) {
            const char* type = i % 2 == 0 ? "NORMAL" : i % 4 == 1 ? "DAILY" : "WEEKLY";
            const int parent = i % 2 == 0 && i % 10 != 0 ? i - 2 : 0;
            achievements += "<Achievement ID=\"" + std::to_string(i) + "\"><Type>" + type + "</Type><Category>" +
                            std::to_string(1 + i % 3) + "</Category><ParentID>" + std::to_string(parent) +
                            "</ParentID><CompleteParam1>10</CompleteParam1></Achievement>";
        }
        achievements += "</Achievements>";
        std::ofstream(data / "Achievements.xml") << achievements;
        for (const char* name : {"Units", "Maps", "Buffs"}) {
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
            // The chains' heads are rewarded, so their next links are open too.
            achievement.state = i % 10 == 0 ? 101 : 0;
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

// The home page asks both on every refresh: nothing claimable, so each walks
// all 500 records, and neither may allocate.
template <bool (*HasNew)()>
void HasNewOverTheAchievements(benchmark::State& state) {
    SignedIn hub;
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(HasNew());
    state.counters["allocations/iter"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

bool AchievementsHaveNew() { return Popup_Achievements::HasNew(); }
void BM_AchievementsHasNew(benchmark::State& state) { HasNewOverTheAchievements<AchievementsHaveNew>(state); }
BENCHMARK(BM_AchievementsHasNew);

void BM_QuestsHasNew(benchmark::State& state) { HasNewOverTheAchievements<Popup_Quests::HasNew>(state); }
BENCHMARK(BM_QuestsHasNew);

}  // namespace
