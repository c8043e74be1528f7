/*
 * Implements the device, URL and picture services with plain Linux calls and files, together with
 * the UUID helpers. The device id ties the parts together: UniqueID accepts a stored line only if
 * IsUuid does, and otherwise makes one with NewUuid and tries to save it. Failures to save the id
 * or start the opener are logged and leave the caller with a usable result, either an id for this
 * run or false.
 */
#include "platform/LinuxServices.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/UserData.h"

extern char** environ;

std::string NewUuid() {
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t random = source();
        // Each 32-bit draw fills four bytes, lowest first, so four draws make the sixteen.
        for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(random >> (8 * j));
    }
    // The mask keeps the low four random bits and the top four become the version: 0xAB turns into
    // 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes are placed by byte index, two digits to a byte, which puts them at text positions
        // 8, 13, 18 and 23, where IsUuid expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

bool IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Digits of either case pass, and the version and variant bits are not checked.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// --- Device ------------------------------------------------------------------

LinuxDevice::LinuxDevice(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string LinuxDevice::Model() const {
    std::ifstream firmware("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (std::getline(firmware, model) && !model.empty()) return model;
    utsname system{};
    return uname(&system) == 0 ? std::string(system.machine) : std::string("unknown");
}

std::string LinuxDevice::OperatingSystem() const {
    utsname system{};
    if (uname(&system) != 0) return "Linux";
    return std::string(system.sysname) + " " + system.release;
}

std::string LinuxDevice::UniqueID() {
    if (!id_.empty()) return id_;
    const std::filesystem::path folder = folder_.empty() ? engine::UserData::Folder() : folder_;
    const std::filesystem::path file = folder / "DeviceID";
    {
        std::ifstream in(file);
        std::string stored;
        // A missing file leaves the stream failed, so a first run makes its id without the warning
        // below.
        if (in && std::getline(in, stored) && IsUuid(stored)) return id_ = stored;
        if (in) engine::Log::Warning("Device: " + file.string() + " holds no device id; a new one replaces it");
    }
    id_ = NewUuid();
    std::error_code error;
    // A failure here needs no check of its own: opening the file in that folder then fails as well
    // and ends in the warning below.
    std::filesystem::create_directories(folder, error);
    // Written aside and renamed, so that a crash never leaves half an id behind.
    const std::filesystem::path written = folder / "DeviceID.new";
    std::ofstream out(written, std::ios::trunc);
    out << id_ << '\n';
    // Closing flushes the buffered text, so a write error such as a full disk shows in the stream
    // state before the rename is decided on.
    out.close();
    if (out) std::filesystem::rename(written, file, error);
    if (!out || error) {
        engine::Log::Warning("Device: cannot keep the device id in " + file.string() +
                             "; it lasts for this run only");
    }
    return id_;
}

// --- URLs ------------------------------------------------------------------------

bool SpawnUrlOpener::Open(const std::string& url) {
    std::vector<char*> arguments{const_cast<char*>(options_.program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(failed).
    const int failed = posix_spawnp(&child, options_.program.c_str(), nullptr, nullptr, arguments.data(), environ);
    if (failed != 0) {
        engine::Log::Warning("OpenURL: cannot start " + options_.program + ": " + std::strerror(failed));
        return false;
    }
    if (!options_.waitForExit) {
        // Reaped aside, so that the opener never lingers as a zombie.
        std::thread([child] {
            int status = 0;
            // A signal can interrupt the wait before the child ends; only that case is retried.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // Being killed by a signal counts as failure, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- Pictures ------------------------------------------------------------------------

void FileImagePicker::Pick(std::function<void(const std::string& filePath)> picked) {
    // With no path set, the callback is dropped and never runs, so callers must not wait for an
    // answer.
    if (filePath_.empty()) {
        engine::Log::Info("PickImage: no picture to pick on this device; start with --picked-image=PATH");
        return;
    }
    // The task holds its own copy of the path, so a later SetFilePath does not change a pick
    // already posted.
    engine::MainThreadQueue::Get().Post([picked = std::move(picked), path = filePath_] { picked(path); });
}
