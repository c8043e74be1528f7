/*
 * Turns JSON descriptions of object trees into live SceneObject trees, and live trees back into
 * such descriptions. Parse checks depth, syntax and shape before looking up the included
 * templates, and Load puts a per-file cache in front of it; the builder then reads nodes without
 * repeating those checks. Instantiate works in two passes: Builder first makes objects and
 * components, noting where each component's fields stand in the JSON, and then sets the fields, so
 * that references find their targets. An included template goes through both passes before the
 * including node's fields are set.
 */
#include "engine/Template.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/JsonLimits.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"

namespace engine {

struct Template::Tree {
    // Has to be in its final place, and stay unchanged, once `includes` is filled: that map is
    // keyed by the addresses of nodes in here.
    nlohmann::json root;
    // The template each including node stands for, found when the tree was
    // read; a node left out of here is built from its own keys.
    std::unordered_map<const nlohmann::json*, std::shared_ptr<const Template>> includes;
};

namespace {

using nlohmann::json;

// Stands in for an absent key: it is no string, boolean or number and iterates as empty, so
// callers need no separate test. It outlives every builder, which lets a Pending point at it.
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
    // Whatever passes here is read later without another check. 'id' and a component's 'enabled'
    // are not covered, so the builder tests those where it reads them.
    if (!node.is_object()) return where + " is not an object";
    const auto has = [&](const char* key) { return node.contains(key); };
    if (has("name") && !node["name"].is_string()) return where + ": 'name' is not a string";
    if (has("active") && !node["active"].is_boolean()) return where + ": 'active' is not true or false";
    if (has("rect") && !node["rect"].is_object()) return where + ": 'rect' is not an object";
    if (has("template") && !node["template"].is_string()) return where + ": 'template' is not a string";
    if (has("overrides")) {
        if (!node["overrides"].is_object()) return where + ": 'overrides' is not an object";
        for (const auto& [path, override] : node["overrides"].items()) {
            // An override is held to the rules of a whole node, although building reads only its
            // name, active flag, rect and components.
            std::string problem = Problem(override, where + ": override of '" + path + "'");
            if (!problem.empty()) return problem;
        }
    }
    if (has("components")) {
        if (!node["components"].is_array()) return where + ": 'components' is not an array";
        for (const json& component : node["components"]) {
            // Override and AddComponent index "type" on a const node, which is undefined in
            // nlohmann::json when the key is absent, so this check is what permits it.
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
            // The path grows with each level: a bad rect two levels down reads "Popup/Contents:
            // 'rect' is not an object", and a child that is no object shows as "Popup/?".
            std::string problem = Problem(child, where + "/" + (child.is_object() ? NodeName(child) : "?"));
            if (!problem.empty()) return problem;
        }
    }
    return {};
}

// Reads (`apply`) or writes the rect transform through the same field list
// as components use.
void DescribeRect(Fields& fields, const RectTransform& rect, RectTransform* apply) {
    // Starting from the current values means that keys the JSON leaves out are applied back
    // unchanged.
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
    // Set last, so the given position stands whatever the setters above do to it.
    apply->SetAnchoredPosition(anchoredPosition);
}

// Matches by address, not content: `node` must be the one inside `tree`, as a copy of it would
// find nothing. Null also covers an include that was refused or not found.
const Template* Included(const Template::Tree& tree, const json& node) {
    const auto found = tree.includes.find(&node);
    return found == tree.includes.end() ? nullptr : found->second.get();
}

// One instantiation: builds the tree first, then sets every field once all
// the objects that references may point at exist.
class Builder {
public:
    // The template a node was written in, which its references resolve in.
    struct Scope {
        // Plain references suffice: the instantiated template holds its tree, the tree's
        // `includes` hold the templates below it, and the builder lives no longer than the
        // Instantiate call.
        const Template& owner;
        const Template::Tree& tree;
        SceneObject& root;
    };

    // The node's own name wins, then that of the included root, followed through as many includes
    // as it takes, then "Object".
    static std::string NameOf(const Template::Tree& tree, const json& node) {
        if (const json& name = Member(node, "name"); name.is_string()) return name.get<std::string>();
        const Template* included = Included(tree, node);
        return included ? NameOf(included->Parsed(), included->Parsed().root) : "Object";
    }

    // Follows the same chain as NameOf, ending in true.
    static bool ActiveOf(const Template::Tree& tree, const json& node) {
        if (const json& active = Member(node, "active"); active.is_boolean()) return active.get<bool>();
        const Template* included = Included(tree, node);
        return !included || ActiveOf(included->Parsed(), included->Parsed().root);
    }

    // The caller has already given `object` its name and active flag, so only the contents are
    // made here. The included tree is built before the loop below, which puts the node's own
    // children after the included ones.
    void Build(const json& node, SceneObject& object, const Scope& scope) {
        const json& id = Member(node, "id");
        // Captured trees carry the ids of their originals; noting them here lets Resolver lead a
        // reference to the copy instead.
        if (id.is_number_unsigned()) copies_[id.get<std::uint64_t>()] = &object;
        if (const Template* included = Included(scope.tree, node)) {
            BuildIncluded(*included, node, object, scope);
        } else {
            Override(node, object, scope, {.mergeComponents = false});
        }
        for (const json& child : Member(node, "children")) {
            SceneObject& made = SceneObject::Create(NameOf(scope.tree, child), &object);
            made.SetActive(ActiveOf(scope.tree, child));
            Build(child, made, scope);
        }
    }

    // Sets the fields noted from the `first` on, in order.
    void SetFields(std::size_t first = 0) {
        for (std::size_t i = first; i < pending_.size(); ++i) {
            const Pending& pending = pending_[i];
            const std::string context = Context(pending.scope, pending.component->Owner(), pending.type);
            // References resolve from the root of the template the entry was written in, which may
            // differ from one entry to the next.
            Fields fields(*pending.fields, Resolver(pending.scope.root), context);
            Guarded(context, [&] { pending.component->DescribeFields(fields); });
        }
        while (pending_.size() > first) pending_.pop_back();
    }

private:
    // The included template's tree on `object`, then what the including node
    // changes in it.
    void BuildIncluded(const Template& included, const json& node, SceneObject& object, const Scope& scope) {
        // The included template's references are resolved as soon as its
        // tree stands, before the overrides here rename any of its parts.
        const std::size_t itsOwn = pending_.size();
        // The new scope makes `object` the root for the included template's references, while
        // `scope` keeps the including template's root.
        Build(included.Parsed().root, object, {included, included.Parsed(), object});
        // With 3 entries already waiting and 2 added by the included tree, this sets entries 3 and
        // 4 and removes them, leaving the first 3 for the outer call.
        SetFields(itsOwn);
        // These fields are only noted here and set by a later SetFields, after the included
        // template's own, so the including node's values win.
        Override(node, object, scope, {.mergeComponents = true});
        // nlohmann::json keeps keys sorted, so paths are taken in that order, and a rename counts
        // at once: after "Cards" is renamed, later paths have to use its new name. A node whose
        // include was left out never gets here, so its overrides are not applied.
        for (const auto& [path, override] : Member(node, "overrides").items()) {
            SceneObject* target = object.FindChild(path);
            if (!target) {
                Log::Error(Context(scope, object, "override") + ": nothing at '" + path + "' in '" + included.Name() + "'");
                continue;
            }
            if (const json& name = Member(override, "name"); name.is_string()) target->SetName(name.get<std::string>());
            if (const json& active = Member(override, "active"); active.is_boolean()) target->SetActive(active.get<bool>());
            Override(override, *target, scope, {.mergeComponents = true});
        }
    }

    // Holds a Scope, whose references rule out assignment; that is why SetFields shrinks the list
    // with pop_back, as vector::erase needs assignable elements.
    struct Pending {
        Component* component;
        const json* fields;
        std::string type;
        Scope scope;
    };

    struct OverrideOptions {
        // Component entries set the fields of the object's components of
        // their type, in order, instead of adding new ones.
        bool mergeComponents;
    };

    // The node's rect and components on an object; its rect keys replace
    // only those keys.
    void Override(const json& node, SceneObject& object, const Scope& scope, OverrideOptions options) {
        // The rect is applied at once because it holds no references to other objects; component
        // fields wait in `pending_`.
        Fields rect(Member(node, "rect"), Resolver(scope.root), Context(scope, object, "rect"));
        DescribeRect(rect, object.Transform(), &object.Transform());
        std::map<std::string, std::size_t, std::less<>> seen;
        for (const json& description : Member(node, "components")) {
            const std::string type = description["type"].get<std::string>();
            // `seen` counts the entries of each type so far. If the object has one such component
            // and the node three entries, the first entry merges with it, the second asks for
            // index 1, finds none and adds a component, and the third asks for index 2 and adds
            // another.
            Component* existing = options.mergeComponents ? NthOfType(object, type, seen[type]++) : nullptr;
            if (existing) {
                // Unlike in AddComponent, a missing "enabled" leaves the component as the included
                // template set it.
                if (const json& enabled = Member(description, "enabled"); enabled.is_boolean()) existing->SetEnabled(enabled.get<bool>());
                pending_.push_back({existing, &Member(description, "fields"), type, scope});
            } else {
                AddComponent(description, object, scope);
            }
        }
    }

    static Component* NthOfType(const SceneObject& object, std::string_view type, std::size_t n) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& component = object.GetComponentAt(i);
            // `n` goes down only on a match, since && stops before it otherwise: with n = 1 the
            // first match lowers it to 0 and the second is returned.
            if (ComponentTypes::Get().NameOf(component) == type && n-- == 0) return &component;
        }
        return nullptr;
    }

    void AddComponent(const json& description, SceneObject& object, const Scope& scope) {
        const std::string type = description["type"].get<std::string>();
        Component* component = ComponentTypes::Get().Add(object, type);
        if (!component) {
            Log::Error("Template '" + scope.owner.Name() + "': no component type '" + type + "' (on '" + object.Name() + "')");
            return;
        }
        // A missing key yields the empty object, which differs from false, so only a literal false
        // disables the component.
        component->SetEnabled(Member(description, "enabled") != false);
        pending_.push_back({component, &Member(description, "fields"), type, scope});
    }

    // The returned function refers to this builder and to `root`, so it must not be kept beyond
    // the instantiation.
    Fields::Resolver Resolver(SceneObject& root) {
        return [this, &root](const json& reference) -> SceneObject* {
            if (reference.is_string()) {
                const std::string path = reference.get<std::string>();
                return path == "." ? &root : root.FindChild(path);
            }
            if (!reference.is_number_unsigned()) return nullptr;
            const std::uint64_t raw = reference.get<std::uint64_t>();
            // Copies come first, so a reference between two captured objects links their copies,
            // not the originals.
            if (const auto copy = copies_.find(raw); copy != copies_.end()) return copy->second;
            // A reference out of the copied tree keeps pointing where it did.
            return dynamic_cast<SceneObject*>(Object::Find(ObjectId::FromRaw(raw)));
        };
    }

    static std::string Context(const Scope& scope, const SceneObject& object, const std::string& part) {
        return "Template '" + scope.owner.Name() + "', " + part + " of '" + object.Name() + "'";
    }

    // Used as a stack: entries of the include being built lie at the end, above those of the
    // templates around it.
    std::vector<Pending> pending_;
    // From the id of a captured object to its copy in this instantiation.
    std::unordered_map<std::uint64_t, SceneObject*> copies_;
};

// The templates being read on this thread, outermost first: the chain an
// include is reported with, and what tells an include that loops.
thread_local std::vector<std::string> reading;
// How many includes were refused for their place in a chain (a loop, too
// deep): a template read in such a chain is not kept, since read on its
// own it may be whole.
thread_local std::size_t refusedByChain = 0;

// Popping in the destructor keeps `reading` right on every way out of Parse; a copy would pop a
// second name, hence no copying.
struct ReadingTemplate {
    explicit ReadingTemplate(const std::string& name) { reading.push_back(name); }
    ~ReadingTemplate() { reading.pop_back(); }
    ReadingTemplate(const ReadingTemplate&) = delete;
    ReadingTemplate& operator=(const ReadingTemplate&) = delete;
};

// While A and B are being read, Chain("A") gives "A -> B -> A".
std::string Chain(std::string_view last) {
    std::string chain;
    for (const std::string& name : reading) chain += name + " -> ";
    return chain + std::string(last);
}

// Looks up every template the tree's nodes include, once.
void ResolveIncludes(Template::Tree& tree, const json& node) {
    if (const json& name = Member(node, "template"); name.is_string()) {
        const std::string included = name.get<std::string>();
        const std::string where = "Template '" + reading.back() + "': ";
        // The node has no entry in `includes` yet, so this is its own name or "Object", just as it
        // will be built.
        const std::string leftOut = "; '" + Builder::NameOf(tree, node) + "' is built without it";
        // Tested before the depth, so that a loop is reported as one and not as deep nesting.
        if (std::find(reading.begin(), reading.end(), included) != reading.end()) {
            Log::Error(where + "includes itself (" + Chain(included) + ")" + leftOut);
            ++refusedByChain;
        } else if (reading.size() >= Template::kMaxIncludeDepth) {
            Log::Error(where + "includes nested deeper than " + std::to_string(Template::kMaxIncludeDepth) + " (" +
                       Chain(included) + ")" + leftOut);
            ++refusedByChain;
        } else if (std::shared_ptr<const Template> found = Template::Load(included)) {
            tree.includes[&node] = std::move(found);
        } else {
            // Not counted in `refusedByChain`, because the place in the chain played no part in
            // it.
            Log::Error(where + "no template '" + included + "' to include (" + Chain(included) + ")" + leftOut);
        }
    }
    // Only children are followed: a "template" key inside an override has no effect.
    for (const json& child : Member(node, "children")) ResolveIncludes(tree, child);
}

json Describe(const SceneObject& object, const std::function<bool(const Component&)>& leaveOut) {
    // The id is that of the live object, which Build later maps to its copy.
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
    // Checking, building and copying a tree recurse once per level.
    if (!JsonDepthWithin(text, kMaxDepth)) {
        Log::Error("Template '" + name + "': nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of throwing.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Log::Error("Template '" + name + "': not valid JSON");
        return nullptr;
    }
    if (const std::string problem = Problem(root, NodeName(root)); !problem.empty()) {
        Log::Error("Template '" + name + "': " + problem);
        return nullptr;
    }
    auto tree = std::make_shared<Tree>();
    // Moved before ResolveIncludes runs, since the include map stores addresses of nodes in the
    // tree.
    tree->root = std::move(root);
    // Has to precede ResolveIncludes, which takes the current template's name from the end of
    // `reading`.
    const ReadingTemplate marked(name);
    ResolveIncludes(*tree, tree->root);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const Template>(new Template(std::move(name), std::move(tree)));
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
    // The error_code overloads report a failure without throwing; whether the text can be read is
    // left to LoadText.
    const auto written = std::filesystem::last_write_time(*file, error);
    const auto size = std::filesystem::file_size(*file, error);
    if (const auto found = loaded.find(*file);
        found != loaded.end() && found->second.written == written && found->second.size == size) {
        return found->second.parsed;
    }
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) return nullptr;
    const std::size_t refusedBefore = refusedByChain;
    std::shared_ptr<const Template> parsed = Parse(*text, std::string(name));
    // A refusal anywhere below raises the count. If A includes B and B includes A, loading A
    // refuses the inner A, so neither B nor A is kept, though the caller still gets the result.
    if (parsed && refusedByChain == refusedBefore) loaded[*file] = {written, size, parsed};
    return parsed;
}

Template Template::Capture(const SceneObject& root, const std::function<bool(const Component&)>& leaveOut) {
    auto tree = std::make_shared<Tree>();
    // `includes` stays empty: the live tree is written out in full, whichever templates its parts
    // came from.
    tree->root = Describe(root, leaveOut);
    return Template(root.Name(), std::move(tree));
}

SceneObject& Template::Instantiate(SceneObject* parent) const {
    SceneObject& root = SceneObject::Create(Builder::NameOf(*tree_, tree_->root), parent);
    // Inactive while it is built, so that no component starts its life
    // before every field of the tree is set.
    root.SetActive(false);
    // A new builder for each call, so ids noted for one copy never lead into another.
    Builder builder;
    builder.Build(tree_->root, root, {*this, *tree_, root});
    // Sets what is still waiting: the fields written in this template itself, those of included
    // ones being done already.
    builder.SetFields();
    // Comes after all fields are set; a root described as inactive stays inactive.
    root.SetActive(Builder::ActiveOf(*tree_, tree_->root));
    return root;
}

}  // namespace engine
