#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"

namespace engine {

class SceneObject;

// The component types that templates and clones can make, by name. Each
// area registers its own types at start-up; a type must be default
// constructible and lists its fields in Component::DescribeFields.
// Main thread only.
class ComponentTypes {
public:
    static ComponentTypes& Get();

    template <class T>
    void Register(std::string name);

    // Adds a new component of the named type to `object`; null when no type
    // has that name.
    Component* Add(SceneObject& object, std::string_view name) const;
    // The registered name of the component's type; empty when unregistered.
    std::string_view NameOf(const Component& component) const;

private:
    using Factory = std::function<std::unique_ptr<Component>()>;
    void Add(std::string name, std::type_index type, Factory factory);

    std::map<std::string, Factory, std::less<>> factories_;
    std::unordered_map<std::type_index, std::string> names_;
};

template <class T>
void ComponentTypes::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    Add(std::move(name), typeid(T), [] { return std::make_unique<T>(); });
}

}  // namespace engine
