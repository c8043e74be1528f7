/*
 * Does the JSON work behind Fields. The constructor used decides the direction for good: one sets
 * input_, the other output_, and the Read and Write methods each need their own pointer set.
 * References are looked up by name, passed through Resolve and turned into handles by the header's
 * templates. The instantiations at the end supply the plain-value code that other files link
 * against.
 */
#include "engine/Fields.h"

#include <cstdint>
#include <stdexcept>

#include "engine/Color.h"
#include "engine/FieldValue.h"
#include "engine/Log.h"
#include "engine/Math.h"

namespace engine {

// Only the address of `values` is kept, so the JSON must outlive this object.
Fields::Fields(const nlohmann::json& values, Resolver resolve, std::string context)
    : input_(&values), resolve_(std::move(resolve)), context_(std::move(context)) {}

Fields::Fields(nlohmann::json& values) : output_(&values) {}

const nlohmann::json* Fields::Value(std::string_view name) const {
    // Input that is no object counts as having no fields, so the caller's values stay. A null that
    // is present is returned, not treated as absent.
    if (!input_->is_object()) return nullptr;
    const auto found = input_->find(std::string(name));
    return found == input_->end() ? nullptr : &*found;
}

void Fields::ReportBadValue(std::string_view name, const std::exception& error) const {
    Log::Error(context_ + ": field '" + std::string(name) + "': " + error.what());
}

void Fields::ReportMissingReference(const std::string& path) const {
    Log::Error(context_ + ": nothing fitting at '" + path + "'");
}

Fields::Reference Fields::Resolve(const nlohmann::json& reference) const {
    Reference read;
    // A null reference never reaches the resolver; it reads as an empty one and so clears the
    // field, where an absent field is left alone.
    if (!reference.is_null()) read.object = resolve_(reference);
    // The path is kept for strings alone, so Found logs a template path that leads nowhere but
    // stays silent about a null or an id.
    if (reference.is_string()) read.path = reference.get<std::string>();
    return read;
}

std::optional<Fields::Reference> Fields::ReadReference(std::string_view name) const {
    const nlohmann::json* json = Value(name);
    if (!json) return std::nullopt;
    return Resolve(*json);
}

std::optional<std::vector<Fields::Reference>> Fields::ReadReferences(std::string_view name) const {
    const nlohmann::json* json = Value(name);
    if (!json) return std::nullopt;
    if (!json->is_array()) {
        ReportBadValue(name, std::invalid_argument("expected an array of references"));
        return std::nullopt;
    }
    std::vector<Reference> read;
    // Null entries keep their place: ["a", null, "b"] gives three references, the second empty.
    for (const nlohmann::json& reference : *json) read.push_back(Resolve(reference));
    return read;
}

namespace {

nlohmann::json ReferenceTo(const SceneObject* target) {
    // Becomes a JSON null, which Resolve reads back as empty, so a copy also takes over a cleared
    // reference.
    if (!target) return nullptr;
    return target->Id().Raw();
}

}  // namespace

void Fields::WriteReference(std::string_view name, const SceneObject* target) {
    (*output_)[std::string(name)] = ReferenceTo(target);
}

void Fields::WriteReferences(std::string_view name, const std::vector<const SceneObject*>& targets) {
    nlohmann::json list = nlohmann::json::array();
    for (const SceneObject* target : targets) list.push_back(ReferenceTo(target));
    (*output_)[std::string(name)] = std::move(list);
}

// The plain values components describe; a type of its own is instantiated
// where its JSON form is defined.
template void Fields::Field<bool>(std::string_view, bool&);
// Enums arrive as their underlying type, so the narrow integers are needed too. long and long long
// are distinct types even at equal width. A field of a type instantiated nowhere fails at link
// time.
template void Fields::Field<int>(std::string_view, int&);
template void Fields::Field<unsigned>(std::string_view, unsigned&);
template void Fields::Field<long>(std::string_view, long&);
template void Fields::Field<unsigned long>(std::string_view, unsigned long&);
template void Fields::Field<long long>(std::string_view, long long&);
template void Fields::Field<unsigned long long>(std::string_view, unsigned long long&);
template void Fields::Field<short>(std::string_view, short&);
template void Fields::Field<unsigned short>(std::string_view, unsigned short&);
template void Fields::Field<signed char>(std::string_view, signed char&);
template void Fields::Field<unsigned char>(std::string_view, unsigned char&);
template void Fields::Field<float>(std::string_view, float&);
template void Fields::Field<double>(std::string_view, double&);
template void Fields::Field<std::string>(std::string_view, std::string&);
template void Fields::Field<Vec2>(std::string_view, Vec2&);
template void Fields::Field<Vec3>(std::string_view, Vec3&);
template void Fields::Field<Color>(std::string_view, Color&);
template void Fields::Field<std::vector<int>>(std::string_view, std::vector<int>&);
template void Fields::Field<std::vector<float>>(std::string_view, std::vector<float>&);
template void Fields::Field<std::vector<std::string>>(std::string_view, std::vector<std::string>&);
template void Fields::Field<std::vector<Vec2>>(std::string_view, std::vector<Vec2>&);
template void Fields::Field<std::vector<Vec3>>(std::string_view, std::vector<Vec3>&);
template void Fields::Field<std::vector<Color>>(std::string_view, std::vector<Color>&);

}  // namespace engine
