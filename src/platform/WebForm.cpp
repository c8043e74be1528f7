/*
 * Collects the text fields and files of a form and encodes the text fields as a URL-encoded body;
 * files are only stored, for an upload to read.
 */
#include "platform/WebForm.h"

#include <curl/curl.h>

#include <memory>

std::string WebForm::PercentEncode(const std::string& text) {
    // libcurl allocates the result, so it must go back through curl_free. A null result becomes an
    // empty string.
    const std::unique_ptr<char, decltype(&curl_free)> encoded(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    return encoded ? std::string(encoded.get()) : std::string();
}

void WebForm::AddField(std::string name, std::string value) {
    fields_.push_back({std::move(name), std::move(value)});
}

void WebForm::AddBinaryData(std::string name, std::vector<std::uint8_t> data, std::string fileName,
                            std::string mimeType) {
    files_.push_back({std::move(name), std::move(data), std::move(fileName), std::move(mimeType)});
}

std::string WebForm::Encoded() const {
    std::string encoded;
    for (const Field& field : fields_) {
        // Each pair adds at least its "=", so the text is empty only before the first one: a = "1
        // 2" and b = "x&y" give a=1%202&b=x%26y.
        if (!encoded.empty()) encoded += '&';
        encoded += PercentEncode(field.name) + "=" + PercentEncode(field.value);
    }
    return encoded;
}
