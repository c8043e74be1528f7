#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/UtilityResources.h"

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
        _obj = Load(*_name);
        if (!_obj) {
            _obj = _fallbackName ? Load(*_fallbackName) : nullptr;
            _name.reset();
        }
        return _obj;
    }

    explicit operator bool() const { return Get() != nullptr; }

private:
    static std::shared_ptr<const T> Load(const std::string& path) {
        std::optional<Utility::Bytes> bytes = Utility::LoadResource<Utility::Bytes>(path);
        if (!bytes) return nullptr;
        auto asset = std::make_shared<T>();
        asset->name = path;
        asset->bytes = std::move(*bytes);
        return asset;
    }

    mutable std::optional<std::string> _name;
    std::optional<std::string> _fallbackName;
    mutable std::shared_ptr<const T> _obj;
};
