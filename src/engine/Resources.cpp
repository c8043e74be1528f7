#include "engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <system_error>

#include "engine/Log.h"

namespace engine {

namespace {

std::filesystem::path& RootPath() {
    static std::filesystem::path root = "resources";
    return root;
}

// The files of one folder by stem, each the lexically first path of its
// stem, so that the answer does not depend on the order the file system
// lists them in.
// Looked up by views of the names, so that a lookup makes no string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using Listing = std::unordered_map<std::string, std::filesystem::path, NameHash, std::equal_to<>>;

Listing ListFolder(const std::filesystem::path& folder) {
    Listing files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const auto [at, added] = files.try_emplace(entry.path().stem().native(), entry.path());
        if (!added && entry.path() < at->second) at->second = entry.path();
    }
    return files;
}

// The listings of the live FolderIndex of this thread, by folder.
struct Index {
    std::filesystem::path root;
    std::unordered_map<std::string, Listing, NameHash, std::equal_to<>> folders;
};
thread_local std::unique_ptr<Index> currentIndex;

std::optional<std::filesystem::path> FindInIndex(Index& index, std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
    const std::string_view stem = slash == std::string_view::npos ? name : name.substr(slash + 1);
    auto found = index.folders.find(folder);
    if (found == index.folders.end()) {
        const std::filesystem::path path = folder.empty() ? index.root : index.root / folder;
        found = index.folders.emplace(std::string(folder), ListFolder(path)).first;
    }
    const auto file = found->second.find(stem);
    if (file == found->second.end()) return std::nullopt;
    return file->second;
}

// The whole file a name stands for, in one read of its size: data files
// run to megabytes, and a byte-wise stream copy of them took longer than
// parsing them.
template <class Buffer>
std::optional<Buffer> ReadWhole(std::string_view name) {
    const std::optional<std::filesystem::path> path = Resources::Find(name);
    if (!path) return std::nullopt;
    std::ifstream file(*path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < 0 || !file.seekg(0)) {
        Log::Error("Resources: cannot read " + path->string());
        return std::nullopt;
    }
    Buffer bytes(static_cast<std::size_t>(size), 0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    // A file that shrank while it was read keeps what was there.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        Log::Error("Resources: cannot read " + path->string());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) { RootPath() = std::move(root); }

const std::filesystem::path& Resources::Root() { return RootPath(); }

bool Resources::IsPlain(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

Resources::FolderIndex::FolderIndex() : outermost_(currentIndex == nullptr) {
    if (outermost_) currentIndex = std::make_unique<Index>(Index{RootPath(), {}});
}

Resources::FolderIndex::~FolderIndex() {
    if (outermost_) currentIndex.reset();
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // An index made for another root does not answer for this one.
    if (currentIndex && IsPlain(name) && currentIndex->root.native() == RootPath().native()) {
        return FindInIndex(*currentIndex, name);
    }
    const std::filesystem::path relative(name);
    // A name never climbs out of the resource folder, nor replaces it with
    // a root of its own.
    if (relative.has_root_path()) return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    const std::filesystem::path wanted = RootPath() / relative;
    std::error_code error;
    const std::filesystem::path folder = wanted.parent_path();
    const std::filesystem::path stem = wanted.filename();
    std::optional<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.path().stem() != stem) continue;
        // Several files of one name: the lexically first wins, so the answer
        // does not depend on the order the file system lists them in.
        if (!found || entry.path() < *found) found = entry.path();
    }
    return found;
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(std::string_view name) {
    return ReadWhole<std::vector<unsigned char>>(name);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    std::optional<std::string> text = ReadWhole<std::string>(name);
    if (!text) return std::nullopt;
    return RemoveByteOrderMarks(std::move(*text));
}

std::string RemoveByteOrderMarks(std::string text) {
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.find(kMark) == std::string::npos) return text;
    std::string result;
    result.reserve(text.size());
    std::string_view rest = text;
    for (std::size_t at = rest.find(kMark); at != std::string_view::npos; at = rest.find(kMark)) {
        result.append(rest.substr(0, at));
        rest.remove_prefix(at + kMark.size());
    }
    result.append(rest);
    return result;
}

}  // namespace engine
