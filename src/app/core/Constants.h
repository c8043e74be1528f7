#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Values built into the client.
class Constants {
public:
    // Whether this is a development run: the one switch behind every
    // development aid ("Debug.xml" overrides, loopback endpoints, the origin
    // pack server). It is read once from the environment variable
    // CLIENT_DEVELOPMENT_RUN ("1" or "true") unless set before.
    static bool IsDevelopmentRun();
    static void SetDevelopmentRun(bool developmentRun);

    // The server endpoints, settings: loopback in development runs, the
    // public servers otherwise, unless a run puts its own in.
    struct Endpoints {
        // The default world server, host and port joined by a colon.
        std::string serverHost;
        // Absolute URLs ending in a slash.
        std::string updateUrlPrefix;
        std::string updateOriginUrlPrefix;
    };
    static std::string SERVER_HOST();
    static std::string UPDATE_URL_PREFIX();
    static std::string UPDATE_ORIGIN_URL_PREFIX();
    // None goes back to the built-in endpoints.
    static void SetEndpoints(std::optional<Endpoints> endpoints);

    // The most bytes one zlib stream may inflate to, a setting.
    static std::size_t DecompressLimit();
    static void SetDecompressLimit(std::size_t bytes);

    static constexpr bool IGNORE_ASSETBUNDLE = false;
    static constexpr std::string_view SUBSET = "";
    static constexpr int QUICK_JOIN_ROOM_ID = -5000;
    static constexpr int SHOP_ROOM_ID = -6000;
    static constexpr int CLAN_ROOM_ID = -6001;
    static constexpr int MAX_ITEM_LEVEL = 7;
    static constexpr int MAX_CHARACTER_LEVEL = 10;
    static constexpr int MAX_GRADE = 5;

    // Names of entries in the preferences store.
    struct Key {
        static constexpr std::string_view LAST_CHANNEL = "LAST_CHANNEL";
        static constexpr std::string_view BGM = "BGM";
        static constexpr std::string_view FX = "FX";
        static constexpr std::string_view LOGIN_TYPE = "LOGIN_TYPE";
        static constexpr std::string_view SNS_ID = "SNS_ID";
        static constexpr std::string_view SNS_NAME = "SNS_NAME";
        static constexpr std::string_view GUEST_SNS_ID = "GUEST_SNS_ID";
        // Stored under another text than its name, as installed clients have it.
        static constexpr std::string_view SELECTED_SERVER_ID = "SELECTED_SERVER_HOST";
        static constexpr std::string_view LOBBY_BUBBLE_LEVEL = "LOBBY_BUBBLE_LEVEL";
        static constexpr std::string_view PLAY_COUNTER = "PLAY_COUNTER";
        static constexpr std::string_view SHOW_RATE_APP_ALERT = "SHOW_RATE_APP_ALERT";
        static constexpr std::string_view HIDE_TEAM_HELPS = "HIDE_TEAM_HELPS";
    };

    // The teams that units and rooms are tagged with.
    struct TeamTag {
        static constexpr std::uint32_t NETURAL = 4294967295u;
        static constexpr std::uint32_t INDIVIDUAL = 0;
        static constexpr std::uint32_t RED = 1;
        static constexpr std::uint32_t BLUE = 2;
    };

    struct Grade {
        static constexpr int NORMAL = 0;
        static constexpr int RARE = 1;
        static constexpr int EPIC = 2;
        static constexpr int UNIQUE = 3;
        static constexpr int LEGENDARY = 4;
        static constexpr int MYTH = 5;
        static constexpr int LAST = 5;
    };

    // Names of engine layers.
    struct Layers {
        static constexpr std::string_view PLATFORMS = "Platforms";
        static constexpr std::string_view PLAYERS = "Players";
        static constexpr std::string_view PLAYERS_HIT = "Players_Hit";
        static constexpr std::string_view MAP_EVENTS = "Map_Events";
        static constexpr std::string_view DANGERS = "Dangers";
    };
};
