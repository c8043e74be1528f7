#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The built-in resources shipped beside the program (the resources/ folder).
// A resource is named by its path without extension, "Popups/Popup_Alert" for
// "resources/Popups/Popup_Alert.json", so callers never depend on file types.
class Resources {
public:
    // The folder the names are resolved in; the program sets it at start,
    // tests point it at the source tree.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The file a name stands for, or none when no file of that name exists.
    static std::optional<std::filesystem::path> Find(std::string_view name);

    // Whether a name or path is of plain parts: no root, no empty part, no
    // "." or "..". Most names are, and their folders and file name can be
    // cut from the text as the path parser would cut them.
    static bool IsPlain(std::string_view name);

    // While one is alive, Find on its thread lists each folder once and
    // answers from the listing: for a batch of lookups over files that do
    // not change meanwhile (a definition load looks for the art of
    // thousands of records in the same few folders). Scopes nest; the
    // outermost one's listings serve them all, and Find scans again once it
    // is gone.
    class FolderIndex {
    public:
        FolderIndex();
        ~FolderIndex();
        FolderIndex(const FolderIndex&) = delete;
        FolderIndex& operator=(const FolderIndex&) = delete;

    private:
        bool outermost_;
    };

    static std::optional<std::vector<unsigned char>> LoadBytes(std::string_view name);

    // The text of a resource with every byte-order mark removed, wherever it
    // stands: files edited on many tools carry them at the start and in the
    // middle of concatenated texts.
    static std::optional<std::string> LoadText(std::string_view name);
};

// Removes every UTF-8 byte-order mark (EF BB BF) from the text.
std::string RemoveByteOrderMarks(std::string text);

}  // namespace engine
