/*
 * Converts vectors and colours to and from flat JSON arrays through the free functions nlohmann's
 * library looks up for a type. Each reader fills a local buffer through ReadNumbers and assigns
 * its result last, so input that throws leaves the caller's value as it was.
 */
#include "engine/Json.h"

#include "engine/JsonLimits.h"

namespace engine {

namespace {

// The array's numbers, checking its length so that a short array is an
// error and not a read past its end.
void ReadNumbers(const nlohmann::json& json, std::size_t least, std::size_t most, float* out) {
    if (!json.is_array() || json.size() < least || json.size() > most) {
        throw nlohmann::json::type_error::create(
            302, "expected an array of " + std::to_string(least) + " to " + std::to_string(most) + " numbers", &json);
    }
    // A number beyond a float's range throws std::out_of_range here. Elements of out past the
    // array's length keep what the caller put there, which the colour reader relies on.
    for (std::size_t i = 0; i < json.size(); ++i) out[i] = CheckedNumber<float>(json[i]);
}

}  // namespace

void to_json(nlohmann::json& json, const Vec2& value) { json = {value.x, value.y}; }

void from_json(const nlohmann::json& json, Vec2& value) {
    float numbers[2];
    ReadNumbers(json, 2, 2, numbers);
    value = {numbers[0], numbers[1]};
}

void to_json(nlohmann::json& json, const Vec3& value) { json = {value.x, value.y, value.z}; }

void from_json(const nlohmann::json& json, Vec3& value) {
    float numbers[3];
    ReadNumbers(json, 3, 3, numbers);
    value = {numbers[0], numbers[1], numbers[2]};
}

void to_json(nlohmann::json& json, const Color& value) { json = {value.r, value.g, value.b, value.a}; }

void from_json(const nlohmann::json& json, Color& value) {
    // With three numbers allowed, [0.2, 0.4, 0.6] overwrites the first three and alpha stays 1.
    float numbers[4] = {1, 1, 1, 1};
    ReadNumbers(json, 3, 4, numbers);
    value = {numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace engine
