#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Component;
class SceneObject;

// A data file that describes an object tree with its components and their
// field values; instantiating it builds the tree. The format, JSON:
//
//   {"name": "Popup_Alert", "active": true,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//             "anchoredPosition": [0, 0], "sizeDelta": [0, 0],
//             "scale": [1, 1, 1], "rotation": 0, "z": 0},
//    "components": [{"type": "Popup_Alert", "enabled": true,
//                    "fields": {"cancelable": false, "contents": "Contents"}}],
//    "children": [{"name": "Contents"}]}
//
// Every key may be left out. Components are made through ComponentTypes by
// their type name and get their fields (Component::DescribeFields) before
// their first life-cycle call. An unknown type or a bad field value is
// logged and skipped; the rest of the tree is still built.
//
// A node may stand for another template, built in its place:
//
//   {"template": "UI/Panel_Deck", "name": "MyDeck", "active": false,
//    "rect": {"anchoredPosition": [0, -110]},
//    "components": [{"type": "Panel_Deck", "fields": {"txtLevel": "Contents/Level"}}],
//    "overrides": {"Cards": {"active": false}},
//    "children": [{"name": "Say"}]}
//
// Its own keys override the included root's: the name and active flag
// replace it, the rect keys given replace those keys, and each component
// entry sets the fields it names on the included root's component of that
// type (the second entry of a type the second such component), or adds the
// component when there is none. "overrides" does the same, with "name",
// "active", "rect" and "components", for the objects at paths inside the
// included tree. "children" are added after the included ones. References
// resolve in the file they are written in, against the tree as that file
// describes it: the included template's own against its root with its own
// names, the including node's against the including template's root with
// the names the overrides give. Included templates are looked up once, when the including one is
// read; one that is missing, malformed, includes itself on the way or
// nests deeper than kMaxIncludeDepth is logged with the chain of names and
// left out, and the node is built from its own keys alone.
class Template {
public:
    // The deepest JSON a template may be (each level of children takes two:
    // the child object and the array it stands in); real ones are below 20.
    static constexpr std::size_t kMaxDepth = 64;
    // The longest chain of templates including one another.
    static constexpr std::size_t kMaxIncludeDepth = 8;

    // Null, logged, when `text` is not JSON describing an object tree, or
    // nests deeper than kMaxDepth.
    static std::shared_ptr<const Template> Parse(std::string_view text, std::string name);
    // A built-in resource by name without extension, read once and kept
    // while its file stays the same; null when there is none, null and
    // logged when it is malformed.
    static std::shared_ptr<const Template> Load(std::string_view name);
    // The description of a live tree, references between its objects
    // included, for copying it.
    // Components for which `leaveOut` says so stay out of the copy.
    static Template Capture(const SceneObject& root, const std::function<bool(const Component&)>& leaveOut = {});

    const std::string& Name() const { return name_; }

    // A new tree, last child of `parent`, or a root object when null.
    SceneObject& Instantiate(SceneObject* parent = nullptr) const;

    // The parsed tree with the templates its nodes include (Template.cpp).
    struct Tree;
    const Tree& Parsed() const { return *tree_; }

private:
    Template(std::string name, std::shared_ptr<const Tree> tree) : name_(std::move(name)), tree_(std::move(tree)) {}

    std::string name_;
    std::shared_ptr<const Tree> tree_;
};

}  // namespace engine
