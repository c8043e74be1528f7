#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A default name that differs from record to record only in the record's
// id, written between a prefix and a suffix ("Units/Items/item_" 12 ".png").
// Patterns live as long as the program and are numbered as they are made,
// so that a reference can name one with its id in a single word.
class NamePattern {
public:
    NamePattern(std::string prefix, std::string suffix) : prefix_(std::move(prefix)), suffix_(std::move(suffix)) {
        std::lock_guard lock(Mutex());
        number_ = static_cast<std::uint32_t>(All().size());
        All().push_back(this);
    }
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    std::string With(std::int32_t id) const { return prefix_ + std::to_string(id) + suffix_; }
    std::uint32_t number() const { return number_; }

    static const NamePattern& Numbered(std::uint32_t number) {
        std::lock_guard lock(Mutex());
        return *All()[number];
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<const NamePattern*>& All() {
        static std::vector<const NamePattern*> all;
        return all;
    }

    std::string prefix_;
    std::string suffix_;
    std::uint32_t number_ = 0;
};

// A resource path of a definition whose asset is loaded when somebody first
// asks for it and then kept. A second path stands in for an asset that
// cannot be loaded: after a failed name the reference settles on what the
// fallback gave and never tries the name again. A stand-in does the same
// with made art: the name is then asked quietly, and the stand-in, given the
// missing name, makes the art and reports the miss as it sees fit.
//
// Records hold a dozen of these, most of them without a name: a reference
// is one word, empty until it has a name, and what only some names have (a
// fallback, a stand-in) lives apart again, only while nothing is loaded. A
// constant name (the same default for every record) is not copied at all,
// and a name made from a pattern and an id is made only when it is loaded.
template <class T>
class LazyLoad {
public:
    using StandIn = std::function<std::shared_ptr<const T>(const std::string& missingName)>;

    LazyLoad() = default;
    explicit LazyLoad(std::optional<std::string> name, std::optional<std::string> fallbackName = std::nullopt) {
        // Without a name there is nothing to load, whatever the fallback.
        if (!name || name->empty()) return;
        State* state = Own(State::Make(*name));
        if (fallbackName) state->extra = std::make_unique<Extra>(Extra{std::move(fallbackName), {}});
    }
    // Without a name the stand-in is never asked: nothing is missing, and
    // nothing of it is kept.
    static LazyLoad WithStandIn(std::optional<std::string> name, const StandIn& standIn) {
        LazyLoad ref(std::move(name));
        if (State* state = ref.state(); state && standIn) state->extra = std::make_unique<Extra>(Extra{std::nullopt, standIn});
        return ref;
    }
    // A name that outlives every reference to it, such as a constant; an
    // empty one names nothing.
    static LazyLoad Constant(const std::string& name) {
        LazyLoad ref;
        if (!name.empty()) ref.ref_ = reinterpret_cast<std::uintptr_t>(&name) | kConstantBit;
        return ref;
    }
    // The pattern's name for `id`, which must outlive every reference to it.
    static LazyLoad Derived(const NamePattern& pattern, std::int32_t id) {
        if constexpr (sizeof(std::uintptr_t) >= 8) {
            LazyLoad ref;
            ref.ref_ = (std::uintptr_t{static_cast<std::uint32_t>(id)} << 32) |
                       (std::uintptr_t{pattern.number()} << kTagBits) | kDerivedBit;
            return ref;
        } else {
            return LazyLoad(pattern.With(id));
        }
    }
    LazyLoad(const LazyLoad& other) {
        const State* theirs = other.state();
        if (!theirs) {
            ref_ = other.ref_;
            return;
        }
        State* state = Own(State::Make(theirs->name()));
        if (theirs->extra) state->extra = std::make_unique<Extra>(*theirs->extra);
        state->obj = theirs->obj;
    }
    LazyLoad& operator=(const LazyLoad& other) {
        if (this != &other) *this = LazyLoad(other);
        return *this;
    }
    LazyLoad(LazyLoad&& other) noexcept : ref_(std::exchange(other.ref_, 0)) {}
    LazyLoad& operator=(LazyLoad&& other) noexcept {
        if (this != &other) {
            Release();
            ref_ = std::exchange(other.ref_, 0);
        }
        return *this;
    }
    ~LazyLoad() { Release(); }

    // The asset, loading it first when needed; none when there is nothing to load.
    std::shared_ptr<const T> Get() const {
        if (ref_ & kDerivedBit) {
            const std::uintptr_t word = ref_;
            const NamePattern& pattern = NamePattern::Numbered(static_cast<std::uint32_t>((word & 0xFFFFFFFFu) >> kTagBits));
            return LoadOnce(pattern.With(static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 32))));
        }
        if (const std::string* constant = ConstantName()) return LoadOnce(*constant);
        State* found = state();
        if (!found || found->obj) return found ? found->obj : nullptr;
        State& state = *found;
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
            Release();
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
            if (!name.empty()) std::memcpy(reinterpret_cast<char*>(state + 1), name.data(), name.size());
            state->nameSize = name.size();
            return state;
        }
        std::string_view name() const { return {reinterpret_cast<const char*>(this + 1), nameSize}; }

        std::unique_ptr<Extra> extra;
        std::shared_ptr<const T> obj;
        std::size_t nameSize = 0;
    };

    // Marks a constant name, or a pattern's number and an id; states and
    // strings are aligned, so the low bits are free.
    static constexpr std::uintptr_t kConstantBit = 1;
    static constexpr std::uintptr_t kDerivedBit = 2;
    static constexpr int kTagBits = 2;

    // A name without a state of its own: loaded once, kept if there was
    // anything, else the reference is empty again.
    std::shared_ptr<const T> LoadOnce(const std::string& name) const {
        std::shared_ptr<const T> obj = ArtLoader<T>::Load(name);
        ref_ = 0;
        if (obj) Own(State::Make({}))->obj = obj;
        return obj;
    }

    State* state() const { return ref_ & (kConstantBit | kDerivedBit) ? nullptr : reinterpret_cast<State*>(ref_); }
    const std::string* ConstantName() const {
        return ref_ & kConstantBit ? reinterpret_cast<const std::string*>(ref_ & ~kConstantBit) : nullptr;
    }
    State* Own(State* state) const {
        ref_ = reinterpret_cast<std::uintptr_t>(state);
        return state;
    }
    void Release() const {
        if (State* owned = state()) {
            owned->~State();
            ::operator delete(owned);
        }
        ref_ = 0;
    }

    // Nothing (0), an owned State, a constant name with kConstantBit set, or
    // an id and a pattern's number with kDerivedBit set.
    mutable std::uintptr_t ref_ = 0;
};

// The two kinds of art the definitions name.
using SpriteRef = LazyLoad<engine::Sprite>;
using TemplateRef = LazyLoad<engine::Template>;
