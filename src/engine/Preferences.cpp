#include "engine/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/JsonLimits.h"
#include "engine/Log.h"
#include "engine/UserData.h"

namespace engine {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string SystemError() { return std::strerror(errno); }

// A float stored as the double of its shortest decimal form, so that the
// file shows 0.1 and not 0.10000000149011612, and reads back exactly.
double ShortestDouble(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double result = value;
    std::from_chars(text, end, result);
    return result;
}

bool WriteAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t step = ::write(descriptor, text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) return false;
        written += static_cast<std::size_t>(step);
    }
    return true;
}

// Flushes a rename to the disk; a failure here loses nothing already written.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

Preferences& Preferences::Get() {
    static Preferences preferences(UserData::Folder() / "preferences.json");
    return preferences;
}

Preferences::Preferences(std::filesystem::path file)
    : file_(std::move(file)), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    Read();
}

Preferences::~Preferences() = default;

void Preferences::Open(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    Read();
}

std::filesystem::path Preferences::Path() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void Preferences::Read() {
    *values_ = nlohmann::json::object();
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    if (status.type() == std::filesystem::file_type::not_found) return;  // nothing saved yet
    std::ifstream in(file_, std::ios::binary);
    if (status.type() != std::filesystem::file_type::regular || !in) {
        Log::Error("Preferences: cannot read " + Quoted(file_) + "; starting empty");
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The store only ever writes one level of values; a file nested deeper
    // than a little room for change is not ours, and every save of it would
    // recurse as deep as it goes.
    const bool tooDeep = !JsonDepthWithin(text, kMaxDepth);
    nlohmann::json parsed = tooDeep ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        std::filesystem::path aside = file_;
        aside += ".corrupt";
        std::filesystem::rename(file_, aside, error);
        Log::Error("Preferences: " + Quoted(file_) + " is corrupt; kept as " + Quoted(aside) + ", starting empty");
        return;
    }
    *values_ = std::move(parsed);
}

const nlohmann::json* Preferences::Find(std::string_view key) const {
    const auto found = values_->find(std::string(key));
    return found == values_->end() ? nullptr : &*found;
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number_integer()) return fallback;
    try {
        return CheckedNumber<int>(*value);
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number_float()) return fallback;
    // A double beyond a float's range has no float to convert to.
    try {
        return CheckedNumber<float>(*value);
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* value = Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

void Preferences::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    (*values_)[std::string(key)] = value;
}

void Preferences::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    (*values_)[std::string(key)] = ShortestDouble(value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    (*values_)[std::string(key)] = std::string(value);
}

bool Preferences::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return Find(key) != nullptr;
}

void Preferences::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    values_->erase(std::string(key));
}

void Preferences::DeleteAll() {
    std::lock_guard lock(mutex_);
    *values_ = nlohmann::json::object();
}

bool Preferences::Save() {
    std::lock_guard lock(mutex_);
    // Invalid UTF-8 in a string is replaced rather than refused, so one bad
    // value never keeps the others from being saved.
    const std::string text = values_->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::filesystem::path folder = file_.parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        Log::Error("Preferences: cannot write " + Quoted(temporary) + ": " + SystemError());
        return false;
    }
    // The file may have been left by an earlier run with a wider mode.
    bool written = ::fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, text) && ::fsync(descriptor) == 0;
    const std::string failure = written ? "" : SystemError();
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        Log::Error("Preferences: cannot save " + Quoted(file_) + ": " + (failure.empty() ? SystemError() : failure));
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder.empty() ? "." : folder);
    return true;
}

}  // namespace engine
