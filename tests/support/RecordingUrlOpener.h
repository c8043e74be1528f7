#pragma once

#include <string>
#include <vector>

#include "platform/PlatformServices.h"

namespace test_support {

// Opens nothing; keeps every URL it was handed, in order.
class RecordingUrlOpener final : public UrlOpener {
public:
    explicit RecordingUrlOpener(std::vector<std::string>& opened) : opened_(opened) {}
    bool Open(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened_;
};

}  // namespace test_support
