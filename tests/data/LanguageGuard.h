#pragma once

#include <string>

#include "data/InterfaceLanguage.h"

// Sets the interface language for one test and puts the previous one back.
class LanguageGuard {
public:
    explicit LanguageGuard(std::string language) : previous_(InterfaceLanguage::Get()) {
        InterfaceLanguage::Set(std::move(language));
    }
    ~LanguageGuard() { InterfaceLanguage::Set(previous_); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    std::string previous_;
};
