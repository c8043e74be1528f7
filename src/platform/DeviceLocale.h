#pragma once

#include <string>
#include <string_view>

// The device's locale. On this platform it is what the POSIX locale
// variables say, LC_ALL first, then LC_MESSAGES, then LANG, in the form
// language[_TERRITORY][.codeset][@modifier] ("ko_KR.UTF-8"); the
// language-tag form with hyphens ("zh-Hant-TW") is read too.
namespace DeviceLocale {

// The locale text, empty when none is set.
std::string Current();

// The English name of the locale's language as the platform lists
// languages: "Korean", "English", "ChineseSimplified", "ChineseTraditional"
// (Chinese is told apart by script or territory), "Unknown" for a language
// outside the list. The C and POSIX locales, and no locale at all, speak
// English.
std::string LanguageName(std::string_view locale);

// The territory in upper case ("KR"), empty when the locale names none.
std::string CountryCode(std::string_view locale);

}  // namespace DeviceLocale
