#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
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
// Records hold a dozen of these, most of them without a name: a reference
// is one pointer, empty until it has a name, and what only some names have
// (a fallback, a stand-in) lives apart again, only while nothing is loaded.
template <class T>
class LazyLoad {
public:
    using StandIn = std::function<std::shared_ptr<const T>(const std::string& missingName)>;

    LazyLoad() = default;
    explicit LazyLoad(std::optional<std::string> name, std::optional<std::string> fallbackName = std::nullopt) {
        // Without a name there is nothing to load, whatever the fallback.
        if (!name || name->empty()) return;
        state_.reset(State::Make(*name));
        if (fallbackName) state_->extra = std::make_unique<Extra>(Extra{std::move(fallbackName), {}});
    }
    // Without a name the stand-in is never asked: nothing is missing.
    static LazyLoad WithStandIn(std::optional<std::string> name, StandIn standIn) {
        LazyLoad ref(std::move(name));
        if (ref.state_ && standIn) ref.state_->extra = std::make_unique<Extra>(Extra{std::nullopt, std::move(standIn)});
        return ref;
    }
    LazyLoad(const LazyLoad& other) {
        if (!other.state_) return;
        state_.reset(State::Make(other.state_->name()));
        if (other.state_->extra) state_->extra = std::make_unique<Extra>(*other.state_->extra);
        state_->obj = other.state_->obj;
    }
    LazyLoad& operator=(const LazyLoad& other) {
        if (this != &other) *this = LazyLoad(other);
        return *this;
    }
    LazyLoad(LazyLoad&&) noexcept = default;
    LazyLoad& operator=(LazyLoad&&) noexcept = default;

    // The asset, loading it first when needed; none when there is nothing to load.
    std::shared_ptr<const T> Get() const {
        if (!state_ || state_->obj) return state_ ? state_->obj : nullptr;
        State& state = *state_;
        const std::string name(state.name());
        const Extra* extra = state.extra.get();
        std::shared_ptr<const T> obj;
        if (extra && extra->standIn) {
            obj = ArtLoader<T>::Load(name, Utility::IfMissing::Quiet);
            if (!obj) obj = extra->standIn(name);
        } else {
            obj = ArtLoader<T>::Load(name);
        }
        if (!obj && extra && extra->fallbackName) obj = ArtLoader<T>::Load(*extra->fallbackName);
        if (!obj) {
            // Nothing was loaded and nothing will be: the reference is empty again.
            state_.reset();
            return nullptr;
        }
        state.obj = std::move(obj);
        state.extra.reset();
        return state.obj;
    }

    explicit operator bool() const { return Get() != nullptr; }

private:
    struct Extra {
        std::optional<std::string> fallbackName;
        StandIn standIn;
    };
    // The name follows the state in the same allocation. The state lives
    // until the first Get, and on with the asset if one was loaded.
    struct State {
        static State* Make(std::string_view name) {
            void* room = ::operator new(sizeof(State) + name.size());
            State* state = new (room) State;
            std::memcpy(reinterpret_cast<char*>(state + 1), name.data(), name.size());
            state->nameSize = name.size();
            return state;
        }
        struct Delete {
            void operator()(State* state) const {
                state->~State();
                ::operator delete(state);
            }
        };
        std::string_view name() const { return {reinterpret_cast<const char*>(this + 1), nameSize}; }

        std::unique_ptr<Extra> extra;
        std::shared_ptr<const T> obj;
        std::size_t nameSize = 0;
    };

    mutable std::unique_ptr<State, typename State::Delete> state_;
};

// The two kinds of art the definitions name.
using SpriteRef = LazyLoad<engine::Sprite>;
using TemplateRef = LazyLoad<engine::Template>;
