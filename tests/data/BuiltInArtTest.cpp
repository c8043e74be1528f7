#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempResources.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "engine/Faces.h"
#include "engine/Log.h"
#include "engine/Resources.h"

// Every picture, sound, effect and scene that the shipped data set and the
// templates name is a file under resources/, or one of the absences the
// game knows how to draw:
// - cards and heroes show the built-in face (engine/Faces.h), whose
//   pictogram must be there;
// - only cards shoot, so only their projectiles are pictures;
// - the two opening pictures (SpriteAni1, SpriteAni2) are shown as a box
//   opens, so only boxes need them;
// - the board draws a card's or a hero's face, never its unit's model, so
//   the units of cards and heroes need no model.
namespace {

class BuiltInArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resources = new BuiltInResources;
        engine::SetFaceProvider([](const engine::FaceSpec& spec) {
            pictograms->push_back(spec.pictogram);
            return std::make_shared<engine::Texture>(1, 1, engine::PixelFormat::RGBA32, std::vector<std::uint8_t>(4));
        });
        ResourceManager::Get().Reload();
    }
    static void TearDownTestSuite() {
        engine::SetFaceProvider(nullptr);
        delete resources;
    }
    static const ResourceManager& manager() { return ResourceManager::Get(); }

    // Loads one reference and reports every name it found nowhere, with the
    // record and field it comes from.
    template <class Ref>
    void ExpectLoads(const Ref& ref, const std::string& where) {
        log_.Clear();
        ref.Get();
        for (const engine::LogCapture::Line& line : log_.Lines()) {
            if (line.text.find("Failed to load") != std::string::npos) ADD_FAILURE() << where << ": " << line.text;
        }
    }
    static void ExpectSound(const std::string& name, const std::string& where) {
        if (name.empty()) return;
        const std::string stem = std::filesystem::path(name).stem().string();
        EXPECT_TRUE(engine::Resources::Find("Sounds/" + stem)) << where << " names the sound " << name;
    }

    static inline BuiltInResources* resources = nullptr;
    static inline std::vector<std::string>* pictograms = new std::vector<std::string>;
    engine::LogCapture log_;
};

TEST_F(BuiltInArtTest, EveryItemsPicturesEffectsAndSoundsAreThere) {
    for (const ResourceItem& item : manager().items) {
        const std::string where = "Items.xml " + std::to_string(item.id);
        for (const auto& [ref, field] : {std::pair{&item.sprite, "Sprite"}, {&item.spriteSmall, "SpriteSmall"},
                                         {&item.spritePortrait, "SpritePortrait"}, {&item.spriteThumb, "SpriteThumb"},
                                         {&item.spriteSkill, "SpriteSkill"}}) {
            ExpectLoads(*ref, where + " " + field);
        }
        if (item.type == ResourceItem::Type::GATCHA) {
            ExpectLoads(item.spriteAni1, where + " SpriteAni1");
            ExpectLoads(item.spriteAni2, where + " SpriteAni2");
        }
        ExpectLoads(item.prefab, where + " Prefab");
        ExpectLoads(item.nearPrefab, where + " NearPrefab");
        if (item.type != ResourceItem::Type::CARD) continue;
        ExpectLoads(item.spriteProjectile, where + " SpriteProjectile");
        ExpectLoads(item.shotPrefab, where + " ShotPrefab");
        ExpectSound(item.sound, where + " Sound");
        ExpectSound(item.spawnSound, where + " SpawnSound");
        ExpectSound(item.hitSound, where + " HitSound");
    }
    ASSERT_FALSE(pictograms->empty()) << "cards and heroes show faces";
    for (const std::string& pictogram : *pictograms) EXPECT_TRUE(engine::Resources::Find(pictogram)) << pictogram;
}

TEST_F(BuiltInArtTest, EveryUnitBuffAchievementAndMapNamesWhatIsThere) {
    for (const ResourceUnit& unit : manager().units) {
        const std::string where = "Units.xml " + std::to_string(unit.id);
        if (unit.cardID == 0) ExpectLoads(unit.prefab, where + " Prefab");
        ExpectLoads(unit.deadPrefab, where + " DeadPrefab");
        ExpectLoads(unit.sprite, where + " Sprite");
        ExpectLoads(unit.spriteIcon, where + " SpriteIcon");
        ExpectSound(unit.sound.value_or(""), where + " Sound");
        ExpectSound(unit.hitSound.value_or(""), where + " HitSound");
    }
    for (const ResourceBuff& buff : manager().buffs) {
        const std::string where = "Buffs.xml " + std::to_string(buff.id);
        ExpectLoads(buff.sprite, where + " Sprite");
        ExpectLoads(buff.prefab, where + " Prefab");
        ExpectLoads(buff.skillPrefab, where + " SkillPrefab");
        ExpectSound(buff.sound.value_or(""), where + " Sound");
    }
    for (const ResourceAchievement& achievement : manager().achievements) {
        ExpectLoads(achievement.sprite, "Achievements.xml " + std::to_string(achievement.id) + " Sprite");
    }
    for (const ResourceMap& map : manager().maps) {
        if (!map.fileName) continue;
        EXPECT_TRUE(engine::Resources::Find("Scenes/" + *map.fileName)) << "Maps.xml " << map.id << " " << *map.fileName;
    }
}

// A template names art by resource name: a sprite field, or any text that
// starts with one of the resource folders; sounds by their name alone.
// Fields named "img..." name an image object of the template, not art.
class TemplateNames {
public:
    void Walk(const nlohmann::json& value, const std::string& key, const std::string& where) {
        if (value.is_object()) {
            for (const auto& [child, inner] : value.items()) Walk(inner, child, where);
        } else if (value.is_array()) {
            if (key == "gameSounds") return Sounds(value, where);
            for (const nlohmann::json& inner : value) Walk(inner, key, where);
        } else if (value.is_string()) {
            const std::string text = value.get<std::string>();
            if (!text.empty() && (NamesArt(key) || InResourceFolder(text))) {
                EXPECT_TRUE(engine::Resources::Find(text)) << where << " " << key << ": " << text;
                ++checked;
            }
        }
    }
    int checked = 0;

private:
    static bool NamesArt(std::string key) {
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return key.find("sprite") != std::string::npos && !key.starts_with("img");
    }
    static bool InResourceFolder(const std::string& text) {
        for (const char* folder : {"Images/", "Materials/", "Sounds/", "Popups/", "UI/", "Scenes/"}) {
            if (text.starts_with(folder)) return true;
        }
        return false;
    }
    // [[type, id, "name"], ...]
    void Sounds(const nlohmann::json& table, const std::string& where) {
        for (const nlohmann::json& row : table) {
            if (row.is_array() && row.size() == 3 && row[2].is_string()) {
                EXPECT_TRUE(engine::Resources::Find("Sounds/" + row[2].get<std::string>())) << where << " " << row.dump();
                ++checked;
            }
        }
    }
};

TEST_F(BuiltInArtTest, EveryNameInTheTemplatesIsThere) {
    const std::filesystem::path root = engine::Resources::Root();
    TemplateNames names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), root);
        if (entry.path().extension() != ".json" || relative.begin()->string() == "EmbeddedResources") continue;
        std::ifstream file(entry.path());
        const nlohmann::json parsed = nlohmann::json::parse(file, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << relative;
        names.Walk(parsed, "", relative.generic_string());
    }
    EXPECT_GT(names.checked, 100);
}

}  // namespace
