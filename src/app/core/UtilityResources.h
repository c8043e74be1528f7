#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Template.h"
#include "engine/widgets/Sprite.h"

// Loading the game's resources by their file path, extension included
// ("Units.xml", "Units/Items/item_1000.png"). A data file is asked of the
// installed resource source first (the loaded content packs), by its file
// name alone; then it is taken from the built-in resources under the folder
// "EmbeddedResources", where its folders are kept and its extension is
// dropped ("EmbeddedResources/Units").
namespace Utility {

using Bytes = std::vector<unsigned char>;

// Where data files come from before the built-in ones. The content packs sit
// above this library, so their manager installs itself as the source when it
// comes to life, as the hub installs the popup host; with none installed
// only the built-in resources answer. Main thread only.
class ResourceSource {
public:
    // The bytes of the data file of that name (extension included, no
    // folders), none when the source has no such file. A source that cannot
    // read a file it holds throws, and the error travels to the caller.
    virtual std::optional<Bytes> FindDataFile(std::string_view fileName) = 0;

protected:
    ~ResourceSource() = default;
};

// The installed source, or null; null uninstalls it.
ResourceSource* GetResourceSource();
void SetResourceSource(ResourceSource* source);

// An empty path gives none without a word; a path found nowhere is logged as
// "Utility::LoadResource() Failed to load " + path and gives none.
// Supported: std::string (the text, every byte-order mark removed wherever it
// stands) and Bytes (unchanged).
template <class T>
std::optional<T> LoadResource(std::string_view path);

template <>
std::optional<std::string> LoadResource<std::string>(std::string_view path);

template <>
std::optional<Bytes> LoadResource<Bytes>(std::string_view path);

// Whether a path found nowhere is logged: a caller with a stand-in for the
// missing art asks quietly and reports the miss itself when it has none.
enum class IfMissing { Log, Quiet };

// The art of the same lookup: an image as the sprite that shows it, a
// template of scene objects as the engine reads it. None, logged like any
// resource found nowhere unless asked quietly, when there is no such file.
std::optional<engine::Sprite> LoadSprite(std::string_view path, IfMissing ifMissing = IfMissing::Log);
std::shared_ptr<const engine::Template> LoadTemplate(std::string_view path, IfMissing ifMissing = IfMissing::Log);

// The warning of a resource found nowhere, for callers that asked quietly.
void ReportMissing(std::string_view path);

}  // namespace Utility
