#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// An optional text in one pointer, for the record fields that most records
// leave out: thousands of records hold a dozen each, and an
// std::optional<std::string> takes 40 bytes whether it holds text or not.
// It reads, compares and assigns like the std::optional<std::string> it
// stands for, and converts to one where a caller wants that.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    OptionalText(const char* text) : text_(std::make_unique<std::string>(text)) {}
    OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
    OptionalText(std::optional<std::string> text) {
        if (text) text_ = std::make_unique<std::string>(std::move(*text));
    }
    OptionalText(const OptionalText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& other) {
        if (this != &other) *this = OptionalText(other);
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // Like std::optional's, undefined without a text.
    const std::string& operator*() const { return *text_; }
    std::string& operator*() { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    std::string* operator->() { return text_.get(); }
    // Throws std::bad_optional_access without a text.
    const std::string& value() const {
        if (!text_) throw std::bad_optional_access();
        return *text_;
    }
    template <class Fallback>
    std::string value_or(Fallback&& fallback) const {
        return text_ ? *text_ : std::string(std::forward<Fallback>(fallback));
    }
    void reset() { text_.reset(); }

    operator std::optional<std::string>() const { return text_ ? std::optional(*text_) : std::nullopt; }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a.text_ && b.text_ ? *a.text_ == *b.text_ : a.text_ == b.text_;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.text_; }
    friend bool operator==(const OptionalText& a, const char* b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, const std::string& b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, std::string_view b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
        return b ? a == *b : !a.text_;
    }
    // For test reports: the text in quotes, or nullopt.
    friend std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
        return text ? out << '"' << *text << '"' : out << "nullopt";
    }

private:
    std::unique_ptr<std::string> text_;
};
