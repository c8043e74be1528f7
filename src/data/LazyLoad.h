#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/UtilityResources.h"
#include "engine/Template.h"
#include "engine/widgets/Sprite.h"

// How each kind of art is loaded: images as sprites, figure and effect
// templates as the engine's templates.
template <class T>
struct ArtLoader;

template <>
struct ArtLoader<engine::Sprite> {
    static std::shared_ptr<const engine::Sprite> Load(const std::string& path) {
        std::optional<engine::Sprite> sprite = Utility::LoadSprite(path);
        return sprite ? std::make_shared<const engine::Sprite>(std::move(*sprite)) : nullptr;
    }
};

template <>
struct ArtLoader<engine::Template> {
    static std::shared_ptr<const engine::Template> Load(const std::string& path) { return Utility::LoadTemplate(path); }
};

// A resource path of a definition whose asset is loaded when somebody first
// asks for it and then kept. A second path stands in for an asset that
// cannot be loaded: after a failed name the reference settles on what the
// fallback gave and never tries the name again.
template <class T>
class LazyLoad {
public:
    LazyLoad() = default;
    explicit LazyLoad(std::optional<std::string> name, std::optional<std::string> fallbackName = std::nullopt)
        : _name(std::move(name)), _fallbackName(std::move(fallbackName)) {}

    // The asset, loading it first when needed; none when there is nothing to load.
    std::shared_ptr<const T> Get() const {
        if (_obj || !_name || _name->empty()) return _obj;
        _obj = ArtLoader<T>::Load(*_name);
        if (!_obj) {
            _obj = _fallbackName ? ArtLoader<T>::Load(*_fallbackName) : nullptr;
            _name.reset();
        }
        return _obj;
    }

    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable std::optional<std::string> _name;
    std::optional<std::string> _fallbackName;
    mutable std::shared_ptr<const T> _obj;
};

// The two kinds of art the definitions name.
using SpriteRef = LazyLoad<engine::Sprite>;
using TemplateRef = LazyLoad<engine::Template>;
