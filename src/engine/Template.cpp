#include "engine/Template.h"

#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

using nlohmann::json;

const json kNothing = json::object();

const json& Member(const json& node, const char* key) {
    const auto found = node.find(key);
    return found == node.end() ? kNothing : *found;
}

std::string NodeName(const json& node) {
    const json& name = Member(node, "name");
    return name.is_string() ? name.get<std::string>() : "Object";
}

// What is wrong with a node and its children, or empty when nothing is.
std::string Problem(const json& node, const std::string& where) {
    if (!node.is_object()) return where + " is not an object";
    const auto has = [&](const char* key) { return node.contains(key); };
    if (has("name") && !node["name"].is_string()) return where + ": 'name' is not a string";
    if (has("active") && !node["active"].is_boolean()) return where + ": 'active' is not true or false";
    if (has("rect") && !node["rect"].is_object()) return where + ": 'rect' is not an object";
    if (has("components")) {
        if (!node["components"].is_array()) return where + ": 'components' is not an array";
        for (const json& component : node["components"]) {
            if (!component.is_object() || !Member(component, "type").is_string()) {
                return where + ": a component without a 'type'";
            }
            if (component.contains("fields") && !component["fields"].is_object()) {
                return where + ": the fields of '" + component["type"].get<std::string>() + "' are not an object";
            }
        }
    }
    if (has("children")) {
        if (!node["children"].is_array()) return where + ": 'children' is not an array";
        for (const json& child : node["children"]) {
            std::string problem = Problem(child, where + "/" + (child.is_object() ? NodeName(child) : "?"));
            if (!problem.empty()) return problem;
        }
    }
    return {};
}

// Reads (`apply`) or writes the rect transform through the same field list
// as components use.
void DescribeRect(Fields& fields, const RectTransform& rect, RectTransform* apply) {
    Vec2 anchorMin = rect.AnchorMin(), anchorMax = rect.AnchorMax(), pivot = rect.Pivot();
    Vec2 anchoredPosition = rect.AnchoredPosition(), sizeDelta = rect.SizeDelta();
    Vec3 scale = rect.LocalScale();
    float rotation = rect.Rotation();
    float z = rect.LocalPosition().z;
    fields.Field("anchorMin", anchorMin);
    fields.Field("anchorMax", anchorMax);
    fields.Field("pivot", pivot);
    fields.Field("anchoredPosition", anchoredPosition);
    fields.Field("sizeDelta", sizeDelta);
    fields.Field("scale", scale);
    fields.Field("rotation", rotation);
    fields.Field("z", z);
    if (!apply) return;
    apply->SetAnchors(anchorMin, anchorMax);
    apply->SetPivot(pivot);
    apply->SetSizeDelta(sizeDelta);
    apply->SetLocalScale(scale);
    apply->SetRotation(rotation);
    apply->SetLocalZ(z);
    apply->SetAnchoredPosition(anchoredPosition);
}

// One instantiation: builds the tree first, then sets every field once all
// the objects that references may point at exist.
class Builder {
public:
    Builder(const std::string& templateName, SceneObject& root) : templateName_(templateName), root_(root) {}

    void Build(const json& node, SceneObject& object) {
        const json& id = Member(node, "id");
        if (id.is_number_unsigned()) copies_[id.get<std::uint64_t>()] = &object;
        Fields rect(Member(node, "rect"), Resolver(), Context(object, "rect"));
        DescribeRect(rect, object.Transform(), &object.Transform());
        for (const json& description : Member(node, "components")) AddComponent(description, object);
        for (const json& child : Member(node, "children")) {
            SceneObject& made = SceneObject::Create(NodeName(child), &object);
            made.SetActive(Member(child, "active") != false);
            Build(child, made);
        }
    }

    void SetFields() {
        for (const Pending& pending : pending_) {
            Fields fields(*pending.fields, Resolver(), Context(pending.component->Owner(), pending.type));
            Guarded(Context(pending.component->Owner(), pending.type), [&] { pending.component->DescribeFields(fields); });
        }
    }

private:
    struct Pending {
        Component* component;
        const json* fields;
        std::string type;
    };

    void AddComponent(const json& description, SceneObject& object) {
        const std::string type = description["type"].get<std::string>();
        Component* component = ComponentTypes::Get().Add(object, type);
        if (!component) {
            Log::Error("Template '" + templateName_ + "': no component type '" + type + "' (on '" + object.Name() + "')");
            return;
        }
        component->SetEnabled(Member(description, "enabled") != false);
        pending_.push_back({component, &Member(description, "fields"), type});
    }

    Fields::Resolver Resolver() {
        return [this](const json& reference) -> SceneObject* {
            if (reference.is_string()) {
                const std::string path = reference.get<std::string>();
                return path == "." ? &root_ : root_.FindChild(path);
            }
            if (!reference.is_number_unsigned()) return nullptr;
            const std::uint64_t raw = reference.get<std::uint64_t>();
            if (const auto copy = copies_.find(raw); copy != copies_.end()) return copy->second;
            // A reference out of the copied tree keeps pointing where it did.
            return dynamic_cast<SceneObject*>(Object::Find(ObjectId::FromRaw(raw)));
        };
    }

    std::string Context(const SceneObject& object, const std::string& part) const {
        return "Template '" + templateName_ + "', " + part + " of '" + object.Name() + "'";
    }

    const std::string& templateName_;
    SceneObject& root_;
    std::vector<Pending> pending_;
    std::unordered_map<std::uint64_t, SceneObject*> copies_;
};

json Describe(const SceneObject& object, const std::function<bool(const Component&)>& leaveOut) {
    json node = {{"name", object.Name()}, {"active", object.ActiveSelf()}, {"id", object.Id().Raw()}};
    json rect = json::object();
    Fields rectFields(rect);
    DescribeRect(rectFields, object.Transform(), nullptr);
    node["rect"] = std::move(rect);
    json components = json::array();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        if (leaveOut && leaveOut(component)) continue;
        const std::string_view type = ComponentTypes::Get().NameOf(component);
        if (type.empty()) {
            Log::Warning("Template: a component of '" + object.Name() + "' is of no registered type; the copy goes without it");
            continue;
        }
        json fields = json::object();
        Fields writer(fields);
        Guarded("Copying " + std::string(type), [&] { component.DescribeFields(writer); });
        components.push_back({{"type", type}, {"enabled", component.Enabled()}, {"fields", std::move(fields)}});
    }
    node["components"] = std::move(components);
    json children = json::array();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) children.push_back(Describe(object.GetChild(i), leaveOut));
    node["children"] = std::move(children);
    return node;
}

}  // namespace

std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string name) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Log::Error("Template '" + name + "': not valid JSON");
        return nullptr;
    }
    if (const std::string problem = Problem(root, NodeName(root)); !problem.empty()) {
        Log::Error("Template '" + name + "': " + problem);
        return nullptr;
    }
    return std::shared_ptr<const Template>(new Template(std::move(name), std::move(root)));
}

std::shared_ptr<const Template> Template::Load(std::string_view name) {
    // Kept by file and checked against its size and time, so that a file
    // that changes (a test writing its own) is read again.
    struct Loaded {
        std::filesystem::file_time_type written;
        std::uintmax_t size;
        std::shared_ptr<const Template> parsed;
    };
    static std::map<std::filesystem::path, Loaded> loaded;
    const std::optional<std::filesystem::path> file = Resources::Find(name);
    if (!file) return nullptr;
    std::error_code error;
    const auto written = std::filesystem::last_write_time(*file, error);
    const auto size = std::filesystem::file_size(*file, error);
    if (const auto found = loaded.find(*file);
        found != loaded.end() && found->second.written == written && found->second.size == size) {
        return found->second.parsed;
    }
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return nullptr;
    std::shared_ptr<const Template> parsed = Parse(*text, std::string(name));
    if (parsed) loaded[*file] = {written, size, parsed};
    return parsed;
}

Template Template::Capture(const SceneObject& root, const std::function<bool(const Component&)>& leaveOut) {
    return Template(root.Name(), Describe(root, leaveOut));
}

SceneObject& Template::Instantiate(SceneObject* parent) const {
    SceneObject& root = SceneObject::Create(NodeName(root_), parent);
    // Inactive while it is built, so that no component starts its life
    // before every field of the tree is set.
    root.SetActive(false);
    Builder builder(name_, root);
    builder.Build(root_, root);
    builder.SetFields();
    root.SetActive(Member(root_, "active") != false);
    return root;
}

}  // namespace engine
