/*
 * Measures nesting by running nlohmann's event parser over the text with a handler that counts
 * open containers. Scalar and key events just let the parse go on; a container start past the
 * limit returns false, which ends it. The flag left in the handler is the answer.
 */
#include "engine/JsonLimits.h"

namespace engine {

namespace {

// Stops the parse at the first level past the limit.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DepthCheck(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool tooDeep = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Enter() {
        // With a limit of 2, the third bracket of "[[[" makes the depth 3 and sets the flag. No
        // later entry can reset it, as the parse stops there.
        tooDeep = ++depth_ > maxDepth_;
        return !tooDeep;
    }
    bool Leave() {
        --depth_;
        return true;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
};

}  // namespace

bool JsonDepthWithin(std::string_view text, std::size_t maxDepth) {
    DepthCheck check(maxDepth);
    // The parser's own result is false for malformed text as well as for deep text, so only
    // tooDeep is consulted.
    nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, false);
    return !check.tooDeep;
}

}  // namespace engine
