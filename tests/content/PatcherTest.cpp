/*
 * Runs the asset pack downloader against loopback update servers and a temporary data folder, and
 * checks what is requested, what lands on disk and which digests are stored. A test publishes
 * files or faults, starts a download or load, steps engine frames until the callback reports, and
 * then compares the request log, the pack files and the preferences. The manager, preferences,
 * endpoints and time-outs are process-wide, so the fixture points them at its own folder and
 * server before the test body runs. Packs are handled in a fixed order, Commons, Units, Maps, and
 * several checks lean on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/FramesUntil.h"
#include "PackFiles.h"
#include "app/core/Constants.h"
#include "app/core/UtilityResources.h"
#include "app/core/UtilityTime.h"
#include "content/AssetBundleManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/UserData.h"
#include "platform/WebRequest.h"
#include "update_server/UpdateServer.h"

namespace {

namespace fs = std::filesystem;
using content_test::MakePack;
using content_test::ManifestOf;
using content_test::ReadFile;
using loopback::UpdateServer;

// Members are initialised before the constructor body runs, so server_ can already give its URL
// prefix there and usualTimeouts_ holds the values from before the change. The destructor body
// puts back the time-outs and endpoints, which outlive the fixture.
class PatcherTest : public ::testing::Test {
protected:
    PatcherTest() {
        folder_ = fs::temp_directory_path() /
                  ("patcher_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an aborted run would hold packs and digests, and a test of a first start
        // would then skip downloads.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::UserData::SetFolder(folder_ / "data");
        engine::Preferences::Get().Open(folder_ / "preferences.json");
        Constants::SetDevelopmentRun(false);
        // The second and third endpoints are both the test server, so a pack request reaches it
        // whichever of the two the run type selects. The development test gives them different
        // servers.
        Constants::SetEndpoints(Constants::Endpoints{"127.0.0.1:1", server_.UrlPrefix(), server_.UrlPrefix()});
        // Stalls end in a fraction of a second; every other answer keeps moving.
        WebRequest::SetTimeouts({.connect = usualTimeouts_.connect, .stall = std::chrono::milliseconds(500)});
    }
    ~PatcherTest() override {
        WebRequest::SetTimeouts(usualTimeouts_);
        Constants::SetEndpoints(std::nullopt);
        fs::remove_all(folder_);
    }

    struct Result {
        bool finished = false;
        bool success = false;
        std::vector<float> progress;
    };

    static AssetBundleManager& Manager() { return AssetBundleManager::Get(); }

    // Starts the download and steps frames until the completion callback sets finished. The error
    // pointer is expected to be null for failed runs too: a failure is told by the flag, and its
    // details go to the log.
    Result DownloadAll() {
        Result result;
        Manager().DownloadAll([&](float v) { result.progress.push_back(v); },
                              [&](bool success, const std::string* error) {
                                  EXPECT_EQ(error, nullptr);
                                  result.finished = true;
                                  result.success = success;
                              });
        EXPECT_TRUE(test_support::FramesUntil(engine_, [&] { return result.finished; }));
        return result;
    }

    bool LoadAll() {
        Result result;
        Manager().LoadAll([&](bool success, const std::string*) {
            result.finished = true;
            result.success = success;
        });
        EXPECT_TRUE(test_support::FramesUntil(engine_, [&] { return result.finished; }));
        return result.success;
    }

    // Success is expected even where a test has the server send a bad status or stall: the
    // callback does not tell whether a version was taken, so callers look at _version for that.
    void FetchStatus() {
        bool finished = false;
        Manager().FetchStatus([&](bool success, const std::string*) {
            EXPECT_TRUE(success);
            finished = true;
        });
        EXPECT_TRUE(test_support::FramesUntil(engine_, [&] { return finished; }));
    }

    // A pack of the server's own, with a manifest that describes it.
    void Serve(const std::string& name, const std::string& pack) {
        server_.SetFile("android/" + name + ".pack", pack);
        server_.SetFile("android/" + name + ".json", ManifestOf(pack));
    }

    std::vector<std::string> FetchedPaths() const {
        std::vector<std::string> paths;
        for (const UpdateServer::Request& request : server_.Requests()) paths.push_back(request.path);
        return paths;
    }

    static std::string Stored(const std::string& name) {
        return engine::Preferences::Get().GetString("AssetHash_" + name, "<none>");
    }
    fs::path PackFile(const std::string& name) const { return folder_ / "data" / (name + ".pack"); }

    const WebRequest::Timeouts usualTimeouts_ = WebRequest::CurrentTimeouts();
    UpdateServer server_;
    engine::Engine engine_;
    fs::path folder_;
};

TEST_F(PatcherTest, AFirstStartDownloadsEveryPackAndTheGameDataComesFromThem) {
    const std::string commons = MakePack({{"GameData.xml", "<GameData from=\"pack\"/>"}});
    Serve("Commons", commons);

    // Packs are fetched one after another, the manifest before its pack, since the manifest's
    // digest and size decide whether the pack is fetched and how long it may be.
    const Result result = DownloadAll();
    ASSERT_TRUE(result.success);
    EXPECT_EQ(FetchedPaths(), (std::vector<std::string>{"android/Commons.json", "android/Commons.pack",
                                                        "android/Units.json", "android/Units.pack",
                                                        "android/Maps.json", "android/Maps.pack"}));
    // The version goes into the query of manifests and packs alike, so a new version gives new
    // URLs and a cache cannot answer with an old file.
    const std::string version = "t=" + std::to_string(Manager()._version);
    for (const UpdateServer::Request& request : server_.Requests()) EXPECT_EQ(request.query, version);
    // Each pack's end is reported as a whole share of three.
    for (const float share : {1.0f / 3, 2.0f / 3, 1.0f}) {
        EXPECT_NE(std::find(result.progress.begin(), result.progress.end(), share), result.progress.end()) << share;
    }
    EXPECT_TRUE(std::is_sorted(result.progress.begin(), result.progress.end()));
    EXPECT_EQ(result.progress.back(), 1.0f);
    EXPECT_EQ(Stored("Commons"), Utility::MD5(commons));
    EXPECT_EQ(ReadFile(PackFile("Commons")), commons);
    EXPECT_FALSE(fs::exists(PackFile("Commons").string() + ".download"));
    // Saved: a fresh read of the store has the digests.
    EXPECT_EQ(engine::Preferences(folder_ / "preferences.json").GetString("AssetHash_Maps"),
              *Manager().assetBundles[2].second->md5);

    ASSERT_TRUE(LoadAll());
    EXPECT_TRUE(Manager().loadedAll);
    // A data file in a pack wins over the built-in one of the same name.
    EXPECT_EQ(Utility::LoadResource<std::string>("GameData.xml"), "<GameData from=\"pack\"/>");
    EXPECT_EQ(Utility::LoadResource<std::string>("Units.xml"),
              ReadFile(fs::path(CLIENT_SOURCE_DIR) / "resources/EmbeddedResources/Units.xml"));
}

// The second start asks for all three manifests again but for one pack. For Units the manifest's
// digest and the stored one still agree after the damage, so the new download shows that the file
// on disk is checked as well.
TEST_F(PatcherTest, ASecondStartSkipsPacksWhoseDigestMatchesAndFetchesAChangedFileAgain) {
    ASSERT_TRUE(DownloadAll().success);
    server_.ClearRequests();
    const std::string units = ReadFile(PackFile("Units"));
    // Damaged behind the client's back while its digest stays stored.
    std::ofstream(PackFile("Units"), std::ios::trunc) << "not the pack";

    engine::LogCapture log;
    const Result second = DownloadAll();
    ASSERT_TRUE(second.success);
    EXPECT_TRUE(log.Contains("Skipping Commons.pack = " + Stored("Commons")));
    EXPECT_TRUE(log.Contains("Skipping Maps.pack = " + Stored("Maps")));
    EXPECT_EQ(FetchedPaths(), (std::vector<std::string>{"android/Commons.json", "android/Units.json",
                                                        "android/Units.pack", "android/Maps.json"}));
    EXPECT_EQ(ReadFile(PackFile("Units")), units);
    // A skipped pack's share arrives at once.
    EXPECT_EQ(second.progress.front(), 1.0f / 3);
}

// Every fault of the server, met while a new Units pack is published: a
// download that fails leaves the last good pack and its digest as they were
// and tries no later pack; the faults a client must survive change nothing.
TEST_F(PatcherTest, EveryServerFaultLeavesTheGoodPackOrIsSurvived) {
    struct Case {
        const char* name;
        const char* file;
        UpdateServer::Fault fault;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"404", "Units.pack", {.status = 404}, false},
        {"500", "Units.pack", {.status = 500}, false},
        {"reset", "Units.pack", {.reset = true}, false},
        {"truncated body", "Units.pack", {.truncate = true}, false},
        {"stalled body", "Units.pack", {.stall = true}, false},
        {"stalled manifest", "Units.json", {.stall = true}, false},
        {"wrong md5", "Units.json", {.wrongMD5 = true}, false},
        {"manifest not JSON", "Units.json", {.notJson = true}, false},
        {"manifest without fields", "Units.json", {.missingFields = true}, false},
        {"manifest 500", "Units.json", {.status = 500}, false},
        {"no Content-Length", "Units.pack", {.noContentLength = true}, true},
        {"throttled", "Units.pack", {.throttleBytes = 512}, true},
    };
    ASSERT_TRUE(DownloadAll().success);
    const std::string good = ReadFile(PackFile("Units"));
    const std::string goodDigest = Stored("Units");

    // Counted up so that each case publishes new content, revision="1" for the first. With
    // unchanged bytes the digest would match the stored one and the pack would be skipped, so a
    // fault on Units.pack would not be met at all.
    int revision = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string next = MakePack({{"Units.xml", "<Units revision=\"" + std::to_string(++revision) + "\"/>"}});
        Serve("Units", next);
        server_.ClearFaults();
        server_.SetFault(c.file, c.fault);
        server_.ClearRequests();

        const Result result = DownloadAll();
        EXPECT_EQ(result.success, c.succeeds);
        EXPECT_FALSE(fs::exists(PackFile("Units").string() + ".download"));
        const std::vector<std::string> fetched = FetchedPaths();
        if (c.succeeds) {
            EXPECT_EQ(ReadFile(PackFile("Units")), next);
            EXPECT_EQ(Stored("Units"), Utility::MD5(next));
            EXPECT_EQ(result.progress.back(), 1.0f);
            // Put the good pack back for the next case.
            Serve("Units", good);
            server_.ClearFaults();
            ASSERT_TRUE(DownloadAll().success);
        } else {
            EXPECT_EQ(ReadFile(PackFile("Units")), good);
            EXPECT_EQ(Stored("Units"), goodDigest);
            // Maps follows Units, so a request for its manifest would show that the run went on
            // after the failure.
            EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "android/Maps.json"), 0);
        }
    }
}

TEST_F(PatcherTest, ABodyIsCappedAtTheManifestSizeOrTheConfiguredMaximum) {
    // Stored without compression, because 4000 equal letters would deflate to a few dozen bytes
    // and slip under the caps. The pack has to exceed both 100 and 1000 bytes and stay below 1 <<
    // 20.
    const std::string pack = MakePack({{"Maps.xml", std::string(4000, 'm')}}, ZIP_CM_STORE);
    server_.SetFile("android/Maps.pack", pack);
    // The digest is right and the size wrong, so the body is refused for its length and not for
    // its content.
    server_.SetFile("android/Maps.json", R"({"md5":")" + Utility::MD5(pack) + R"(","size":100})");
    engine::LogCapture log;
    EXPECT_FALSE(DownloadAll().success);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to download Maps.pack"));
    EXPECT_TRUE(log.Contains("longer than 100 bytes"));

    // A size past the cap would lift it: refused before the pack is asked for.
    Manager().maxPackBytes = 1 << 20;
    // This is the largest unsigned 64-bit number. It is read as a size and then held against the
    // 1048576 limit, so a manifest cannot raise the cap by itself.
    server_.SetFile("android/Maps.json", R"({"md5":")" + Utility::MD5(pack) + R"(","size":18446744073709551615})");
    server_.ClearRequests();
    EXPECT_FALSE(DownloadAll().success);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "more than the 1048576 a pack may have"));
    const std::vector<std::string> fetched = FetchedPaths();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "android/Maps.pack"), 0);

    // No size: the configured cap holds, and progress counts against 15 MiB.
    server_.SetFile("android/Maps.json", R"({"md5":")" + Utility::MD5(pack) + R"("})");
    server_.SetFault("Maps.pack", {.noContentLength = true});
    Manager().maxPackBytes = 1000;
    EXPECT_FALSE(DownloadAll().success);
    Manager().maxPackBytes = 1 << 20;
    const Result capped = DownloadAll();
    EXPECT_TRUE(capped.success);
    // With no length known, progress is the bytes received over the assumed size: some 4000 of
    // 15728640 is about 0.0003. Maps fills the last third, so its values may reach 2/3 plus a
    // third of that. The final value is left out because completion jumps to 1, and 1e-6 allows
    // for float rounding.
    const float transferShare = static_cast<float>(pack.size()) / AssetBundleManager::kAssumedPackBytes;
    EXPECT_TRUE(std::all_of(capped.progress.begin(), capped.progress.end() - 1, [&](float v) {
        return v <= 2.0f / 3 + transferShare / 3 + 1e-6f;
    }));
}

TEST_F(PatcherTest, TheStatusVersionBustsTheCachesAndABadStatusKeepsTheStartTime) {
    // The start time is the version in use until the server names one. Each case resets _version
    // to it, so a version taken by one case cannot hide a failure in the next.
    const auto start = static_cast<std::int64_t>(Utility::GetTime());
    struct Case {
        const char* name;
        std::string status;
        std::optional<std::int64_t> version;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it through a double
    // would end in 992. 9223372036854775808 is 2^63, one more than the largest std::int64_t, and
    // must be refused, not wrapped to a negative version.
    const std::vector<Case> cases = {
        {"a version", R"({"version": 20260101})", 20260101},
        {"a 64-bit version", R"({"version": 9007199254740993})", 9007199254740993},
        {"not JSON", "<html/>", std::nullopt},
        {"no version", "{}", std::nullopt},
        {"a version past 64 bits", R"({"version": 1e40})", std::nullopt},
        {"a version past int64", R"({"version": 9223372036854775808})", std::nullopt},
        {"a text version", R"({"version": "7"})", std::nullopt},
        {"a document past the cap", R"({"version": 7, "pad": ")" + std::string(100000, 'x') + R"("})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager()._version = start;
        server_.SetFile("status.json", c.status);
        server_.ClearRequests();
        FetchStatus();
        EXPECT_EQ(Manager()._version, c.version.value_or(start));
        const auto requests = server_.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "status.json");
        EXPECT_EQ(requests[0].query.rfind("t=0", 0), 0u) << requests[0].query;
    }
    // The server that fails outright is ignored as well; manifests then carry the start time.
    server_.SetFault("status.json", {.status = 500});
    Manager()._version = start;
    FetchStatus();
    server_.ClearRequests();
    ASSERT_TRUE(DownloadAll().success);
    EXPECT_EQ(server_.Requests()[0].query, "t=" + std::to_string(start));
    EXPECT_GE(Manager()._version, start);

    // One that stalls halfway ends at its time-out, so the packs still come.
    server_.SetFile("status.json", R"({"version": 20260102})");
    server_.SetFault("status.json", {.stall = true});
    Manager()._version = start;
    FetchStatus();
    EXPECT_EQ(Manager()._version, start);
    EXPECT_TRUE(DownloadAll().success);
}

TEST_F(PatcherTest, PackNamesThatCouldLeaveTheDataFolderAreRefused) {
    // The last name is built with its length, because a plain literal would end at the NUL and
    // test the acceptable name "a".
    for (const std::string& name : std::vector<std::string>{"", "a/b", "a\\b", "..", "x..y", "/etc/passwd", std::string("a\0b", 3)}) {
        EXPECT_FALSE(AssetBundleManager::IsSafePackName(name)) << name;
        EXPECT_EQ(Manager().PrepareAssetBundle(name), nullptr);
    }
    EXPECT_TRUE(AssetBundleManager::IsSafePackName("Commons"));

    bool finished = false;
    // Starts as true, so that a false must have come from the callback. No frame is stepped before
    // the checks: the refusal is reported inside the call, and no request is sent.
    bool success = true;
    Manager().DownloadAndLoad("../Escaped", [&](bool ok, const std::string*) { finished = true, success = ok; }, {});
    EXPECT_TRUE(finished);
    EXPECT_FALSE(success);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(PatcherTest, APackCanBeFetchedAndLoadedOnDemand) {
    Serve("Extra", MakePack({{"Extra.txt", "more"}}));
    std::vector<float> progress;
    bool finished = false;
    bool success = false;
    Manager().DownloadAndLoad(
        "Extra", [&](bool ok, const std::string*) { finished = true, success = ok; },
        [&](float v) { progress.push_back(v); });
    ASSERT_TRUE(test_support::FramesUntil(engine_, [&] { return finished; }));
    EXPECT_TRUE(success);
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(Utility::LoadResource<std::string>("Extra.txt"), "more");
    EXPECT_FALSE(Manager().assetBundles[0].second->preload);
}

TEST_F(PatcherTest, APackThatCannotLoadClearsEveryPackSoTheNextStartFetchesAll) {
    ASSERT_TRUE(DownloadAll().success);
    fs::remove(PackFile("Units"));
    engine::LogCapture log;
    EXPECT_FALSE(LoadAll());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to load Units.pack"));
    EXPECT_FALSE(Manager().loadedAll);
    EXPECT_TRUE(Manager().assetBundles.empty());
    // Commons loaded before the failure and is unloaded with it.
    EXPECT_EQ(Manager().GetAsset("GameData.xml", AssetType::TextAsset), std::nullopt);
    for (const char* name : {"Commons", "Units", "Maps"}) EXPECT_EQ(Stored(name), "") << name;
    EXPECT_EQ(engine::Preferences(folder_ / "preferences.json").GetString("AssetHash_Commons", "<none>"), "");

    server_.ClearRequests();
    ASSERT_TRUE(DownloadAll().success);
    const std::vector<std::string> fetched = FetchedPaths();
    EXPECT_EQ(std::count_if(fetched.begin(), fetched.end(), [](const std::string& p) { return p.ends_with(".pack"); }),
              3);
    EXPECT_TRUE(LoadAll());
}

TEST_F(PatcherTest, ADevelopmentRunFetchesItsOwnFolderFromTheOrigin) {
    UpdateServer origin;
    Constants::SetDevelopmentRun(true);
    // The second endpoint is the usual server and the third the origin; giving them different
    // servers shows which one a development run picks. The six requests expected below are three
    // manifests and three packs.
    Constants::SetEndpoints(Constants::Endpoints{"127.0.0.1:1", server_.UrlPrefix(), origin.UrlPrefix()});
    EXPECT_EQ(AssetBundleManager::GetFolder(), "android_dev/");
    ASSERT_TRUE(DownloadAll().success);
    EXPECT_TRUE(server_.Requests().empty());
    ASSERT_EQ(origin.Requests().size(), 6u);
    EXPECT_EQ(origin.Requests()[0].path, "android_dev/Commons.json");
    Constants::SetDevelopmentRun(false);
}

}  // namespace
