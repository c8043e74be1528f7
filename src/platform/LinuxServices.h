#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformServices.h"

// The services this machine really has.

// A random (version 4) UUID in its 36-character text form.
std::string NewUuid();
// Whether the text is a UUID in that form.
bool IsUuid(std::string_view text);

// The device: the model the firmware names (else the processor
// architecture), the kernel's name and release, and an id made once and kept
// in the data folder, so that it is the same on every run and says nothing
// of the machine.
class LinuxDevice final : public DeviceService {
public:
    // The id lives in `folder`/"DeviceID"; the user data folder when empty.
    explicit LinuxDevice(std::filesystem::path folder = {});

    std::string Model() const override;
    std::string OperatingSystem() const override;
    // Read from its file, else made and written there; a file that holds no
    // UUID is replaced (logged). Kept for the process once read.
    std::string UniqueID() override;

private:
    std::filesystem::path folder_;
    std::string id_;
};

// Opens URLs with a desktop opener program started directly (posix_spawn,
// searched on PATH), the URL its one argument: no shell ever reads it.
class SpawnUrlOpener final : public UrlOpener {
public:
    struct Options {
        std::string program = "xdg-open";
        // Tests wait for the program to end; the game never does.
        bool waitForExit = false;
    };

    SpawnUrlOpener() = default;
    explicit SpawnUrlOpener(Options options) : options_(std::move(options)) {}

    // False when the program could not be started (or, when waiting, did not succeed).
    bool Open(const std::string& url) override;

private:
    Options options_;
};

// The "picker" of a desktop run: the file given on the command line
// (--picked-image=PATH) or set by a test; without one, picking is logged and
// answers nothing.
class FileImagePicker final : public ImagePicker {
public:
    explicit FileImagePicker(std::string filePath = {}) : filePath_(std::move(filePath)) {}

    void SetFilePath(std::string filePath) { filePath_ = std::move(filePath); }
    void Pick(std::function<void(const std::string& filePath)> picked) override;

private:
    std::string filePath_;
};
