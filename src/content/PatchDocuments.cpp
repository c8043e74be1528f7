/*
 * Parses the update server's JSON and takes out its checked fields. Both readers go through
 * ParseObject, which bounds nesting and insists on an object at the top. They fail differently:
 * the status reader turns a std::exception into no value, while the manifest reader throws with a
 * reason.
 */
#include "content/PatchDocuments.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace patch {

namespace {

// Nesting far below what a document of two fields needs is refused before
// the parser recurses into it.
constexpr int kMaxDepth = 16;

nlohmann::json ParseObject(std::string_view text) {
    const auto limitDepth = [](int level, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
            // The outermost container is level 0, so sixteen nested ones pass and the seventeenth
            // throws.
            if (level >= kMaxDepth) throw std::runtime_error("the document is nested too deeply");
        }
        return true;
    };
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), limitDepth);
    if (!document.is_object()) throw std::runtime_error("the document is no JSON object");
    return document;
}

bool IsDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> ReadStatusVersion(std::string_view text) {
    try {
        const nlohmann::json document = ParseObject(text);
        const auto version = document.find("version");
        if (version == document.end()) return std::nullopt;
        // Unsigned is tested first because is_number_integer also holds for unsigned values:
        // 9223372036854775808 would otherwise reach the signed get and wrap negative. A number
        // such as -5 takes the branch below.
        if (version->is_number_unsigned()) {
            const auto value = version->get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(value);
        }
        if (version->is_number_integer()) return version->get<std::int64_t>();
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Manifest ReadManifest(std::string_view text) {
    nlohmann::json document;
    try {
        document = ParseObject(text);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(error.what());
    }
    Manifest manifest;
    if (const auto md5 = document.find("md5"); md5 != document.end() && !md5->is_null()) {
        // The type test must come first: get on a non-string would throw the library's own
        // exception, outside the try above.
        if (!md5->is_string() || !IsDigest(md5->get<std::string>())) {
            throw std::runtime_error("\"md5\" is not 32 lower-case hexadecimal digits");
        }
        manifest.md5 = md5->get<std::string>();
    }
    if (const auto size = document.find("size"); size != document.end() && !size->is_null()) {
        // Refuses -1 and also 12.0, which parses as a float.
        if (!size->is_number_unsigned()) throw std::runtime_error("\"size\" is not a whole number of bytes");
        manifest.size = size->get<std::uint64_t>();
    }
    return manifest;
}

}  // namespace patch
