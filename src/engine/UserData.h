#pragma once

#include <filesystem>

namespace engine {

// The folder where the program keeps this user's files (preferences,
// downloaded content): $XDG_DATA_HOME/client, else ~/.local/share/client.
// The program or a test may point it elsewhere.
class UserData {
public:
    static std::filesystem::path Folder();
    static void SetFolder(std::filesystem::path folder);
};

}  // namespace engine
