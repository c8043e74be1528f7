#pragma once

#include <functional>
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
    static std::shared_ptr<const engine::Sprite> Load(const std::string& path,
                                                      Utility::IfMissing ifMissing = Utility::IfMissing::Log) {
        std::optional<engine::Sprite> sprite = Utility::LoadSprite(path, ifMissing);
        return sprite ? std::make_shared<const engine::Sprite>(std::move(*sprite)) : nullptr;
    }
};

template <>
struct ArtLoader<engine::Template> {
    static std::shared_ptr<const engine::Template> Load(const std::string& path,
                                                        Utility::IfMissing ifMissing = Utility::IfMissing::Log) {
        return Utility::LoadTemplate(path, ifMissing);
    }
};

// A resource path of a definition whose asset is loaded when somebody first
// asks for it and then kept. A second path stands in for an asset that
// cannot be loaded: after a failed name the reference settles on what the
// fallback gave and never tries the name again. A stand-in does the same
// with made art: the name is then asked quietly, and the stand-in, given the
// missing name, makes the art and reports the miss as it sees fit.
//
// Records hold a dozen of these, most of them without a name: the names
// live apart from the reference, and only while nothing is loaded.
template <class T>
class LazyLoad {
public:
    using StandIn = std::function<std::shared_ptr<const T>(const std::string& missingName)>;

    LazyLoad() = default;
    explicit LazyLoad(std::optional<std::string> name, std::optional<std::string> fallbackName = std::nullopt) {
        // Without a name there is nothing to load, whatever the fallback.
        if (name && !name->empty()) names_ = std::make_unique<Names>(Names{std::move(*name), std::move(fallbackName), {}});
    }
    // Without a name the stand-in is never asked: nothing is missing.
    static LazyLoad WithStandIn(std::optional<std::string> name, StandIn standIn) {
        LazyLoad ref(std::move(name));
        if (ref.names_) ref.names_->standIn = std::move(standIn);
        return ref;
    }
    LazyLoad(const LazyLoad& other)
        : names_(other.names_ ? std::make_unique<Names>(*other.names_) : nullptr), obj_(other.obj_) {}
    LazyLoad& operator=(const LazyLoad& other) {
        if (this != &other) *this = LazyLoad(other);
        return *this;
    }
    LazyLoad(LazyLoad&&) noexcept = default;
    LazyLoad& operator=(LazyLoad&&) noexcept = default;

    // The asset, loading it first when needed; none when there is nothing to load.
    std::shared_ptr<const T> Get() const {
        if (obj_ || !names_) return obj_;
        if (names_->standIn) {
            obj_ = ArtLoader<T>::Load(names_->name, Utility::IfMissing::Quiet);
            if (!obj_) obj_ = names_->standIn(names_->name);
        } else {
            obj_ = ArtLoader<T>::Load(names_->name);
        }
        if (!obj_ && names_->fallbackName) obj_ = ArtLoader<T>::Load(*names_->fallbackName);
        names_.reset();
        return obj_;
    }

    explicit operator bool() const { return Get() != nullptr; }

private:
    struct Names {
        std::string name;
        std::optional<std::string> fallbackName;
        StandIn standIn;
    };

    // Until the first Get.
    mutable std::unique_ptr<Names> names_;
    mutable std::shared_ptr<const T> obj_;
};

// The two kinds of art the definitions name.
using SpriteRef = LazyLoad<engine::Sprite>;
using TemplateRef = LazyLoad<engine::Template>;
