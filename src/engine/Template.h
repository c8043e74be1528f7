#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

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
class Template {
public:
    // Null, logged, when `text` is not JSON describing an object tree.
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

private:
    Template(std::string name, nlohmann::json root) : name_(std::move(name)), root_(std::move(root)) {}

    std::string name_;
    nlohmann::json root_;
};

}  // namespace engine
