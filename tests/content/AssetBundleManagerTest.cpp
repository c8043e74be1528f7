/*
 * Checks how AssetBundleManager looks files up over its loaded packs and how ContentPack refuses
 * damaged or oversized entries. The fixture writes real zip archives into a folder of its own for
 * each test, and Load hangs them on the manager in call order, which is the order lookups follow.
 * The later test forges the size fields of an archive and expects Load to throw. The entry cap is
 * static state, so the test that changes it puts it back.
 */
#include "content/AssetBundleManager.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "PackFiles.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace {

namespace fs = std::filesystem;

class AssetBundleManagerTest : public ::testing::Test {
protected:
    AssetBundleManagerTest() {
        folder_ = fs::temp_directory_path() /
                  ("content_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run leaves its folder behind, and stale packs must not reach this one.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~AssetBundleManagerTest() override { fs::remove_all(folder_); }

    // A pack file holding the files given, written with libzip itself.
    fs::path WritePack(const std::string& name, const std::map<std::string, std::string>& files) {
        const fs::path path = folder_ / (name + std::string(AssetBundleManager::kPackSuffix));
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const auto& [file, content] : files) {
            // The last argument 0 leaves the buffer with the caller: libzip reads it only at
            // zip_close, so files must outlive that call.
            zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
            const zip_int64_t index = zip_file_add(zip, file.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0);
            // Stored entries keep their bytes as they are, which lets the damage test find its
            // content in the archive.
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    // Packs answer in the order of these calls, because PrepareAssetBundle appends a name it has
    // not seen.
    void Load(const std::string& name, const std::map<std::string, std::string>& files) {
        AssetBundleManager::Get().PrepareAssetBundle(name)->assetBundle = ContentPack::Open(WritePack(name, files));
    }

    static std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }

    engine::Engine engine_;
    fs::path folder_;
};

TEST_F(AssetBundleManagerTest, TheFirstLoadedPackThatHoldsTheFileAnswersAndScenePacksAreSkipped) {
    // Units.xml is in two packs, once under a folder: lookup ignores folder and case, so Commons
    // wins. Maps holds a .scene entry, so even its Maps.xml stays hidden.
    Load("Commons", {{"Data/Units.xml", "<commons/>"}, {"Strings.xml", "<strings/>"}});
    Load("Units", {{"Units.xml", "<units/>"}, {"Items.xml", "<items/>"}});
    Load("Maps", {{"Maps.xml", "<maps/>"}, {"Scenes/Map_01.scene", "scene"}});
    AssetBundleManager& manager = AssetBundleManager::Get();

    EXPECT_EQ(Text(manager.GetAsset("Units.xml", AssetType::TextAsset)), "<commons/>");
    EXPECT_EQ(Text(manager.GetAsset("items.XML", AssetType::TextAsset)), "<items/>");
    EXPECT_EQ(Text(manager.GetAsset("Maps.xml", AssetType::TextAsset)), "<none>");
    EXPECT_EQ(Text(manager.GetAsset("GameData.xml", AssetType::TextAsset)), "<none>");

    // An unloaded pack keeps its place in the list but no longer answers, so Units.xml now comes
    // from index 1.
    manager.assetBundles[0].second->Unload();
    EXPECT_EQ(Text(manager.GetAsset("Units.xml", AssetType::TextAsset)), "<units/>");
    EXPECT_EQ(manager.PrepareAssetBundle("Units"), manager.assetBundles[1].second);
    EXPECT_EQ(manager.assetBundles[1].second->fileName, "Units.pack");
    EXPECT_EQ(&AssetBundleManager::Get(), &manager);
    EXPECT_TRUE(manager.Owner().IsKeptAcrossLoads());
}

TEST_F(AssetBundleManagerTest, AFileThatIsNoPackIsLoggedAndADamagedEntryFailsTheCaller) {
    const fs::path notAPack = folder_ / "Broken.pack";
    std::ofstream(notAPack) << "not a zip archive";
    engine::LogCapture log;
    EXPECT_EQ(ContentPack::Open(notAPack), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Broken.pack"));

    // The stored entry's bytes are flipped on disk, so its checksum fails.
    const std::string content(64, 'a');
    const fs::path path = WritePack("Damaged", {{"GameData.xml", content}});
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // One changed byte keeps the lengths and offsets valid: the pack still opens, and only reading
    // the entry fails.
    bytes[at + 10] = 'b';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    AssetBundleManager::Get().PrepareAssetBundle("Damaged")->assetBundle = ContentPack::Open(path);
    EXPECT_THROW(AssetBundleManager::Get().GetAsset("GameData.xml", AssetType::TextAsset), std::runtime_error);
}

}  // namespace

namespace {

// A pack whose only entry claims another size than it holds: the sizes in
// the local header and the central directory are both rewritten, so the
// archive stays consistent and only the claim is false.
std::string WithClaimedSize(std::string pack, std::uint32_t claimed) {
    // Zip numbers are little-endian: 0xFFFFFFF0 goes out as F0 FF FF FF.
    const auto put = [&pack](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) pack[at + i] = static_cast<char>(value >> (8 * i));
    };
    const std::size_t local = pack.find("PK\x03\x04");
    const std::size_t central = pack.find("PK\x01\x02");
    // The uncompressed size lies 22 bytes into the local header and 24 into the central one. Both
    // searches take the first match, so the pack must have a single entry whose data holds no such
    // signature.
    put(local + 22, claimed);
    put(central + 24, claimed);
    return pack;
}

TEST(ContentPackTest, AnEntryIsBoundByTheCapAndByWhatItsCompressedBytesCanHold) {
    const fs::path file = fs::temp_directory_path() / "content_pack_claims.pack";
    struct Case {
        const char* name;
        std::string pack;
        std::uint64_t cap;
        const char* why;
    };
    const std::string zeros(256 * 1024, '\0');
    // The first two cases set a cap of 1 TiB so that the cap cannot be what refuses them; the
    // third is honest about its 262144 bytes and breaks only the cap.
    const std::vector<Case> cases = {
        {"stored, 4 GiB claimed",
         WithClaimedSize(content_test::MakePack({{"GameData.xml", "x"}}, ZIP_CM_STORE), 0xFFFFFFF0u), 1ull << 40,
         "but stores 1"},
        {"deflated, more than deflate can hold",
         WithClaimedSize(content_test::MakePack({{"GameData.xml", zeros}}), 0xFFFFFFF0u), 1ull << 40,
         "compressed bytes can hold"},
        {"past the cap", content_test::MakePack({{"GameData.xml", zeros}}), 1024, "more than the cap of 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.pack;
        ContentPack::SetMaxEntryBytes(c.cap);
        const std::shared_ptr<ContentPack> pack = ContentPack::Open(file);
        ASSERT_NE(pack, nullptr);
        try {
            pack->Load("GameData.xml", AssetType::TextAsset);
            // ADD_FAILURE instead of FAIL lets the remaining cases run.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
    // Without this the cap of 1024 left by the last case would refuse the honest read below and
    // leak into later tests.
    ContentPack::SetMaxEntryBytes(64u * 1024 * 1024);
    // The tiny stored pack: 1 byte of data, a claim of 4 GiB, refused at once.
    EXPECT_LT(cases[0].pack.size(), 150u);

    // Honest entries of any size up to the cap read whole, in chunks.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content_test::MakePack({{"GameData.xml", zeros}});
    EXPECT_EQ(ContentPack::Open(file)->Load("GameData.xml", AssetType::TextAsset)->size(), zeros.size());
    fs::remove(file);
}

}  // namespace
