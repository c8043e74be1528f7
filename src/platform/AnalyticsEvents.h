#pragma once

#include <string_view>

// The analytics events the game raises through PlatformManager::LogEvent and
// their parameter names, as the analytics reports know them (the spelling
// "Upgarde_Item" included: the reports are keyed on it). Values are the
// callers' texts; a value that reads as a number goes as one.
namespace AnalyticsEvents {

// Popups, with "Name" = the popup's class name.
inline constexpr std::string_view kPopupAdded = "Popup_Added";
inline constexpr std::string_view kPopupRemoved = "Popup_Removed";
// Sign-in, with "Login_Type" (the type number) and, from the settings, "Error".
inline constexpr std::string_view kAuthSuccess = "Auth_Success";
inline constexpr std::string_view kAuthFail = "Auth_Fail";
inline constexpr std::string_view kSocialAuthSuccess = "Social_Auth_Success";
inline constexpr std::string_view kSocialAuthConnectSuccess = "Social_Auth_Connect_Success";
inline constexpr std::string_view kSocialAuthReConnectSuccess = "Social_Auth_ReConnect_Success";
// With "Error".
inline constexpr std::string_view kSocialAuthSuccessFail = "Social_Auth_Success_Fail";
// With kSuccess = "1" or "0".
inline constexpr std::string_view kDownloadAssets = "Download_Assets";
// With "Mode".
inline constexpr std::string_view kGameBegin = "Game_Begin";
inline constexpr std::string_view kCreateRoom = "Create_Room";
// With "Mode", "Wave" or "IsWin", "IsBot", "PlayerRank", "OtherRank".
inline constexpr std::string_view kGameEnd = "Game_End";
// With "Item_Id".
inline constexpr std::string_view kBuyItem = "Buy_Item";
inline constexpr std::string_view kBuyCashItem = "Buy_Cash_Item";
inline constexpr std::string_view kAchievementReward = "Achievement_Reward";
inline constexpr std::string_view kUpgradeItem = "Upgarde_Item";
// With "Item_ID".
inline constexpr std::string_view kQuestCompleteReward = "Quest_Complete_Reward";
inline constexpr std::string_view kQuestFullCompleteReward = "Quest_Full_Complete_Reward";
// With "level" = level × 1000 + step.
inline constexpr std::string_view kTutorial = "Tutorial";
// Without parameters.
inline constexpr std::string_view kChangeName = "Change_Name";
inline constexpr std::string_view kResetData = "Reset_Data";
inline constexpr std::string_view kChooseFace = "Choose_Face";
inline constexpr std::string_view kResetDaily = "Reset_Daily";
inline constexpr std::string_view kOnFireOn = "OnFire_On";
inline constexpr std::string_view kOnFireOff = "OnFire_Off";

// The analytics service's standard names.
inline constexpr std::string_view kLevelUp = "level_up";
inline constexpr std::string_view kLevel = "level";
inline constexpr std::string_view kSuccess = "success";

}  // namespace AnalyticsEvents
