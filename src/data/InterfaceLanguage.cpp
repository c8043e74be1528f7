/*
 * Keeps the language in a function-local static, so it is constructed before its first use.
 */
#include "data/InterfaceLanguage.h"

namespace {

std::string& Current() {
    static std::string language = "English";
    return language;
}

}  // namespace

const std::string& InterfaceLanguage::Get() { return Current(); }

void InterfaceLanguage::Set(std::string language) { Current() = std::move(language); }
