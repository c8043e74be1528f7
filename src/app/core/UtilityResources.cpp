/*
 * Loads data files, sprites and templates by path. Texts and bytes are first asked of the
 * installed ResourceSource, by file name alone, and then looked up among the built-in resources;
 * sprites and templates go straight to the built-in ones. Find is the shared last step: it turns
 * the path into a built-in name, runs the given loader and reports a miss unless told not to.
 */
#include "app/core/UtilityResources.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Utility {

namespace {

// Not owned: whoever installs a source must keep it alive until it is replaced. Nothing here locks
// it, so changing it while another thread loads is a data race.
ResourceSource* installedSource = nullptr;

constexpr std::string_view kEmbedded = "EmbeddedResources";

// The built-in resource name of a path: its folders and its file name
// without extension, under "EmbeddedResources". A plain path is cut as
// text, with the path parser's rules for the extension: from the last dot
// that is not the first character.
std::string EmbeddedName(std::string_view path) {
    if (!engine::Resources::IsPlain(path)) {
        const std::filesystem::path file(path);
        return (std::filesystem::path(kEmbedded) / file.parent_path() / file.stem()).generic_string();
    }
    const std::size_t slash = path.rfind('/');
    const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view file = path.substr(fileStart);
    const std::size_t dot = file.rfind('.');
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
    std::string name;
    name.reserve(kEmbedded.size() + path.size() + 1);
    // The folder part still ends in its slash, so "Data/items.csv" gives
    // "EmbeddedResources/Data/items".
    name.append(kEmbedded).append("/").append(path.substr(0, fileStart)).append(stem);
    return name;
}

std::optional<Bytes> FromSource(std::string_view path) {
    if (installedSource == nullptr) return std::nullopt;
    // Folders are dropped, so "a/items.csv" and "b/items.csv" are the same file to a source.
    return installedSource->FindDataFile(std::filesystem::path(path).filename().string());
}

template <class T, class Load>
std::optional<T> Find(std::string_view path, Load load, IfMissing ifMissing = IfMissing::Log) {
    // An empty path gives none without a warning.
    if (path.empty()) return std::nullopt;
    std::optional<T> found = load(EmbeddedName(path));
    if (!found && ifMissing == IfMissing::Log) ReportMissing(path);
    return found;
}

}  // namespace

void ReportMissing(std::string_view path) {
    engine::Log::Warning("Utility::LoadResource() Failed to load " + std::string(path));
}

ResourceSource* GetResourceSource() { return installedSource; }

// Null takes the source away and leaves LoadResource with the built-in resources.
void SetResourceSource(ResourceSource* source) { installedSource = source; }

template <>
std::optional<std::string> LoadResource<std::string>(std::string_view path) {
    if (path.empty()) return std::nullopt;
    // A file from the source hides the built-in one, and a miss here is not logged because the
    // built-in lookup still follows.
    if (std::optional<Bytes> bytes = FromSource(path)) {
        return engine::RemoveByteOrderMarks(std::string(bytes->begin(), bytes->end()));
    }
    return Find<std::string>(path, [](const std::string& name) { return engine::Resources::LoadText(name); });
}

template <>
std::optional<Bytes> LoadResource<Bytes>(std::string_view path) {
    if (path.empty()) return std::nullopt;
    if (std::optional<Bytes> bytes = FromSource(path)) return bytes;
    return Find<Bytes>(path, [](const std::string& name) { return engine::Resources::LoadBytes(name); });
}

std::optional<engine::Sprite> LoadSprite(std::string_view path, IfMissing ifMissing) {
    return Find<engine::Sprite>(
        path,
        [](const std::string& name) -> std::optional<engine::Sprite> {
            // The sprite holds no more than its name, so the resource is looked up here to let a
            // missing one be reported now.
            if (!engine::Resources::Find(name)) return std::nullopt;
            return engine::Sprite{name};
        },
        ifMissing);
}

std::shared_ptr<const engine::Template> LoadTemplate(std::string_view path, IfMissing ifMissing) {
    const auto found = Find<std::shared_ptr<const engine::Template>>(
        path, [](const std::string& name) -> std::optional<std::shared_ptr<const engine::Template>> {
            if (!engine::Resources::Find(name)) return std::nullopt;
            return engine::Template::Load(name);
        },
        ifMissing);
    // An empty path or a missing resource comes back as a null pointer, which callers must test
    // for.
    return found.value_or(nullptr);
}

}  // namespace Utility
