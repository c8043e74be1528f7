// A web service answer through the answer handler, as a request hands it the
// body. The callback runs exactly once, with the object and a status of 0 or
// more, or with no object and a status below 0.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "app/web/WebService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    for (const bool verbose : {false, true}) {
        int calls = 0;
        WebService::HandleAnswer(
            "/rank", fuzz_support::Text(data, size),
            [&calls](const nlohmann::json* object, int status, std::optional<std::string>) {
                ++calls;
                fuzz_support::Check(object ? status >= 0 && object->is_object() : status < 0, "object and status disagree");
            },
            verbose);
        fuzz_support::Check(calls == 1, "the callback did not run exactly once");
    }
    return 0;
}
