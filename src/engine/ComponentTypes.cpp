/*
 * Links registered names and C++ types both ways: a name finds the factory that builds a component
 * onto an object, and a component's type finds its name.
 */
#include "engine/ComponentTypes.h"

#include "engine/SceneObject.h"

namespace engine {

ComponentTypes& ComponentTypes::Get() {
    static ComponentTypes types;
    return types;
}

void ComponentTypes::Add(std::string name, std::type_index type, Factory factory) {
    names_[type] = name;
    factories_[std::move(name)] = std::move(factory);
}

Component* ComponentTypes::Add(SceneObject& object, std::string_view name) const {
    const auto found = factories_.find(name);
    if (found == factories_.end()) return nullptr;
    return &object.AddComponent(found->second());
}

std::string_view ComponentTypes::NameOf(const Component& component) const {
    // typeid gives the object's actual class, so a derived class needs an entry of its own;
    // without one the name comes back empty.
    const auto found = names_.find(typeid(component));
    return found == names_.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace engine
