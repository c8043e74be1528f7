#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// A text field that almost every record leaves at the same default (the
// sounds of items): one pointer, empty while the record keeps the default,
// which all records share. It reads as the std::string it stands for.
template <const char* Default>
class DefaultedText {
public:
    DefaultedText() = default;
    DefaultedText(std::string text) : own_(std::make_unique<std::string>(std::move(text))) {}
    DefaultedText(const DefaultedText& other) : own_(other.own_ ? std::make_unique<std::string>(*other.own_) : nullptr) {}
    DefaultedText(DefaultedText&&) noexcept = default;
    DefaultedText& operator=(const DefaultedText& other) {
        if (this != &other) *this = DefaultedText(other);
        return *this;
    }
    DefaultedText& operator=(DefaultedText&&) noexcept = default;

    const std::string& get() const { return own_ ? *own_ : Shared(); }
    operator const std::string&() const { return get(); }
    const std::string& operator*() const { return get(); }
    const std::string* operator->() const { return &get(); }

    friend bool operator==(const DefaultedText& a, const DefaultedText& b) { return a.get() == b.get(); }
    friend bool operator==(const DefaultedText& a, std::string_view b) { return a.get() == b; }
    friend std::ostream& operator<<(std::ostream& out, const DefaultedText& text) { return out << '"' << text.get() << '"'; }

private:
    // Never destroyed, so that no record outlives it at exit.
    static const std::string& Shared() {
        static const std::string* const shared = new std::string(Default);
        return *shared;
    }

    std::unique_ptr<std::string> own_;
};
