#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The fields of an HTTP form and the headers that go with it. A plain POST
// sends the text fields URL-encoded; an upload sends every field, files
// included, as multipart/form-data.
class WebForm {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Field {
        std::string name;
        std::string value;
    };
    struct File {
        std::string name;
        std::vector<std::uint8_t> data;
        std::string fileName;
        std::string mimeType;
    };

    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::vector<std::uint8_t> data, std::string fileName, std::string mimeType);

    const std::vector<Field>& fields() const { return fields_; }
    const std::vector<File>& files() const { return files_; }

    // Every byte but the unreserved characters of RFC 3986 percent-encoded.
    static std::string PercentEncode(const std::string& text);

    // "name=value&..." with both parts percent-encoded.
    std::string Encoded() const;

    // Sent with the form by an upload.
    Headers headers;

private:
    std::vector<Field> fields_;
    std::vector<File> files_;
};
