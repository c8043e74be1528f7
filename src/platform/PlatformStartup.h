#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>

// How the program chooses its platform services at start-up.
struct PlatformStartupOptions {
    // Development runs take the scripted fakes, from `fakesFile` when given,
    // else from "PlatformFakes.json" in the user data folder when there is
    // one; other runs the defaults of this machine.
    bool developmentRun = false;
    std::filesystem::path fakesFile;
    // The picture the picker answers with (--picked-image=PATH).
    std::string pickedImage;
    std::function<void()> quit;

    // Reads "--platform-fakes=PATH" and "--picked-image=PATH"; other arguments are left alone.
    void ReadArguments(std::span<char* const> arguments);
};

// Installs the services the options choose, with the recording analytics
// writing to the script's lines file when it names one.
void InstallPlatformServices(const PlatformStartupOptions& options);
