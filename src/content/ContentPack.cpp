#include "content/ContentPack.h"

#include <zip.h>

#include <stdexcept>
#include <string>

#include "app/core/UtilityText.h"
#include "engine/Log.h"

struct ContentPack::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip != nullptr) zip_discard(zip);
    }
};

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && Utility::EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::shared_ptr<ContentPack> ContentPack::Open(const std::filesystem::path& path) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        engine::Log::Warning("Content pack " + path.filename().string() + " cannot be opened: " +
                             zip_error_strerror(&details));
        zip_error_fini(&details);
        return nullptr;
    }
    auto archive = std::make_unique<Archive>();
    archive->zip = zip;
    return std::shared_ptr<ContentPack>(new ContentPack(std::move(archive)));
}

ContentPack::ContentPack(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {
    const zip_int64_t entries = zip_get_num_entries(archive_->zip, 0);
    for (zip_int64_t i = 0; i < entries && !holdsScenes_; ++i) {
        const char* name = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), 0);
        holdsScenes_ = name != nullptr && EndsWithIgnoringCase(name, ".scene");
    }
}

ContentPack::~ContentPack() = default;

std::optional<std::vector<std::uint8_t>> ContentPack::Load(std::string_view name, AssetType) const {
    const std::string wanted(name);
    const zip_int64_t index = zip_name_locate(archive_->zip, wanted.c_str(), ZIP_FL_NOCASE | ZIP_FL_NODIR);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        throw std::runtime_error("Content pack entry " + wanted + " has no size");
    }
    zip_file_t* file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) throw std::runtime_error("Content pack entry " + wanted + " cannot be opened");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    // The entry's checksum is checked when a read reaches its end.
    std::uint8_t past = 0;
    const zip_int64_t end = zip_fread(file, &past, 1);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(bytes.size()) || end != 0) {
        throw std::runtime_error("Content pack entry " + wanted + " cannot be read");
    }
    return bytes;
}
