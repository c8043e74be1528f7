#pragma once

#include <string_view>

// The client version, sent to the servers as Utility::GetVersionInt of it (2601).
struct CurrentBundleVersion {
    static constexpr std::string_view version = "2.601";
};
