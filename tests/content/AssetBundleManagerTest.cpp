#include "content/AssetBundleManager.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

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
            zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
            const zip_int64_t index = zip_file_add(zip, file.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0);
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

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
    Load("Commons", {{"Data/Units.xml", "<commons/>"}, {"Strings.xml", "<strings/>"}});
    Load("Units", {{"Units.xml", "<units/>"}, {"Items.xml", "<items/>"}});
    Load("Maps", {{"Maps.xml", "<maps/>"}, {"Scenes/Map_01.scene", "scene"}});
    AssetBundleManager& manager = AssetBundleManager::Get();

    EXPECT_EQ(Text(manager.GetAsset("Units.xml", AssetType::TextAsset)), "<commons/>");
    EXPECT_EQ(Text(manager.GetAsset("items.XML", AssetType::TextAsset)), "<items/>");
    EXPECT_EQ(Text(manager.GetAsset("Maps.xml", AssetType::TextAsset)), "<none>");
    EXPECT_EQ(Text(manager.GetAsset("GameData.xml", AssetType::TextAsset)), "<none>");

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
    bytes[at + 10] = 'b';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    AssetBundleManager::Get().PrepareAssetBundle("Damaged")->assetBundle = ContentPack::Open(path);
    EXPECT_THROW(AssetBundleManager::Get().GetAsset("GameData.xml", AssetType::TextAsset), std::runtime_error);
}

}  // namespace
