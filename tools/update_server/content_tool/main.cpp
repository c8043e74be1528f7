// Makes the update server's content from the built-in data files:
//   update_server_content EMBEDDED_DIR OUT_DIR
// OUT_DIR/status.json and, in both OUT_DIR/android/ and OUT_DIR/android_dev/,
// the packs Commons, Units and Maps with their manifests ({"md5", "size"}).
// Entries carry a fixed time, so the same files make the same packs.
#include <zip.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/UtilityDigest.h"

namespace {

namespace fs = std::filesystem;

// A pack's file name without extension and its entries, which are looked up in the embedded folder
// and keep the same names in the archive.
struct PackContent {
    const char* name;
    std::vector<const char*> files;
};

const std::vector<PackContent> kPacks = {
    {"Commons", {"GameData.xml", "Strings.xml", "BannedKeywords.txt"}},
    {"Units", {"Units.xml", "Items.xml", "Buffs.xml", "Achievements.xml"}},
    {"Maps", {"Maps.xml"}},
};

constexpr time_t kEntryTime = 1767225600;  // 2026-01-01

// Throws when the file cannot be opened, which main turns into a message and exit code 1.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WritePack(const fs::path& embedded, const PackContent& pack, const fs::path& file) {
    std::vector<std::string> contents;
    // libzip keeps pointers into these strings until zip_close. Without the reserve a growing
    // vector would move them, and a short string's characters, stored inside the string object,
    // would change address.
    contents.reserve(pack.files.size());
    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive, so entries of an earlier run do not survive.
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) throw std::runtime_error("cannot write " + file.string());
    for (const char* name : pack.files) {
        contents.push_back(Read(embedded / name));
        // The final 0 leaves the buffer's ownership with contents, so libzip does not free it.
        zip_source_t* source = zip_source_buffer(zip, contents.back().data(), contents.back().size(), 0);
        const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error(std::string("cannot add ") + name);
        // Without a fixed time the entries would carry the time of the run, and the MD5 would
        // change although the files had not.
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), kEntryTime, 0);
    }
    // The data is read and the archive written only here, so contents must outlive this call and a
    // failure may surface this late.
    if (zip_close(zip) != 0) throw std::runtime_error("cannot finish " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: update_server_content EMBEDDED_DIR OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path embedded = argv[1];
        const fs::path out = argv[2];
        for (const char* folder : {"android", "android_dev"}) {
            fs::create_directories(out / folder);
            for (const PackContent& pack : kPacks) {
                const fs::path file = out / folder / (std::string(pack.name) + ".pack");
                WritePack(embedded, pack, file);
                // Has to follow WritePack, since digest and size are taken from the finished pack
                // on disk. The nested braces become a JSON object because each inner list is a
                // pair that begins with a string.
                const nlohmann::json manifest = {{"md5", Utility::MD5FromFile(file).value_or("")},
                                                 {"size", fs::file_size(file)}};
                // The temporary stream closes at the end of the statement, which flushes the
                // manifest to disk.
                std::ofstream(out / folder / (std::string(pack.name) + ".json")) << manifest.dump();
            }
        }
        std::ofstream(out / "status.json") << nlohmann::json{{"version", 1}}.dump();
    } catch (const std::exception& error) {
        std::cerr << "update_server_content: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
