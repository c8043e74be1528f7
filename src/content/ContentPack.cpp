/*
 * Reads single entries out of a zip archive, checking the sizes it claims before unpacking
 * anything. Open hands the zip handle to an Archive that closes it, and the constructor scans the
 * names for scenes. Each Load then finds an entry, has CheckEntrySize hold its claims against the
 * cap and the file's length, and reads it in chunks. An entry that is not there gives an empty
 * optional, while one that is refused or damaged throws std::runtime_error.
 */
#include "content/ContentPack.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/Log.h"

struct ContentPack::Archive {
    zip_t* zip = nullptr;
    // zip_discard closes the archive without writing anything back, which suits a pack that is
    // only read.
    ~Archive() {
        if (zip != nullptr) zip_discard(zip);
    }
};

namespace {

// Atomic, so that the cap can be set on one thread while another reads it.
std::atomic<std::uint64_t> maxEntryBytes{64u * 1024u * 1024u};

// Deflate cannot expand a byte to more than 1032 (RFC 1951 limits a match
// to 258 bytes per 2 bits); a little slack covers the stream's framing.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 64;
// Entries are read this much at a time, so the buffer grows only with bytes
// that really came.
constexpr std::size_t kReadChunk = 64 * 1024;

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Must come before the substr: with a shorter text the unsigned subtraction would wrap round.
    if (text.size() < suffix.size()) return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::shared_ptr<ContentPack> ContentPack::Open(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, so an archive that contradicts
    // itself fails here and not at a later Load.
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
    std::error_code sizeError;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    // A length that cannot be read counts as 0, and CheckEntrySize then refuses any entry with
    // compressed bytes.
    return std::shared_ptr<ContentPack>(new ContentPack(std::move(archive), sizeError ? 0 : fileSize));
}

std::uint64_t ContentPack::MaxEntryBytes() { return maxEntryBytes.load(); }

void ContentPack::SetMaxEntryBytes(std::uint64_t bytes) { maxEntryBytes.store(bytes); }

ContentPack::ContentPack(std::unique_ptr<Archive> archive, std::uint64_t fileSize)
    : archive_(std::move(archive)), fileSize_(fileSize) {
    const zip_int64_t entries = zip_get_num_entries(archive_->zip, 0);
    // One scene entry marks the whole pack, so the scan stops at the first.
    for (zip_int64_t i = 0; i < entries && !holdsScenes_; ++i) {
        const char* name = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), 0);
        holdsScenes_ = name != nullptr && EndsWithIgnoringCase(name, ".scene");
    }
}

// Defined here because destroying archive_ needs the complete Archive type.
ContentPack::~ContentPack() = default;

// The order matters: once compressedSize is known to fit in the file, the product in the last test
// stays far from overflow. A deflated entry of 10 compressed bytes may claim up to 10 * 1032 + 64
// = 10384 bytes, and 10385 is refused.
void ContentPack::CheckEntrySize(const std::string& name, std::uint64_t size, std::uint64_t compressedSize,
                                 std::uint16_t method) const {
    const auto refuse = [&](const std::string& why) {
        throw std::runtime_error("Content pack entry " + name + " claims " + std::to_string(size) + " bytes, " + why);
    };
    if (size > MaxEntryBytes()) refuse("more than the cap of " + std::to_string(MaxEntryBytes()));
    if (compressedSize > fileSize_) refuse("and its compressed bytes pass the archive's end");
    if (method == ZIP_CM_STORE && size != compressedSize) refuse("but stores " + std::to_string(compressedSize));
    if (method == ZIP_CM_DEFLATE && size > compressedSize * kDeflateMaxRatio + kDeflateSlack) {
        refuse("more than " + std::to_string(compressedSize) + " compressed bytes can hold");
    }
}

std::optional<std::vector<std::uint8_t>> ContentPack::Load(std::string_view name, AssetType) const {
    const std::string wanted(name);
    // Case and folders inside the archive are ignored, so "units.txt" finds "Data/Units.txt".
    const zip_int64_t index = zip_name_locate(archive_->zip, wanted.c_str(), ZIP_FL_NOCASE | ZIP_FL_NODIR);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    // libzip marks in valid which fields it filled in; the size checks would mean nothing on
    // fields it left unset.
    if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & needed) != needed) {
        throw std::runtime_error("Content pack entry " + wanted + " has no size");
    }
    CheckEntrySize(wanted, stat.size, stat.comp_size, stat.comp_method);

    zip_file_t* file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) throw std::runtime_error("Content pack entry " + wanted + " cannot be opened");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stat.size, kReadChunk)));
    bool failed = false;
    // One byte past the claimed size is asked for, so that an entry longer
    // than it says is caught; the checksum is checked when a read reaches
    // the entry's end.
    while (!failed) {
        // At this point bytes.size() is at most stat.size, so at least one byte is asked for. For
        // an entry of 100 bytes the loop asks for 101 and gets 100, then asks for 1 and gets 0,
        // which ends it.
        const std::uint64_t wantedBytes = std::min<std::uint64_t>(kReadChunk, stat.size + 1 - bytes.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + wantedBytes);
        const zip_int64_t read = zip_fread(file, bytes.data() + at, wantedBytes);
        if (read < 0) {
            failed = true;
            break;
        }
        bytes.resize(at + static_cast<std::size_t>(read));
        if (bytes.size() > stat.size) failed = true;
        if (read == 0) break;
    }
    // A failed read only sets the flag, so the entry is closed before the throw. An entry that
    // ends early is caught by the size comparison.
    zip_fclose(file);
    if (failed || bytes.size() != stat.size) {
        throw std::runtime_error("Content pack entry " + wanted + " cannot be read");
    }
    return bytes;
}
