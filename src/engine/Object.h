#pragma once

#include <concepts>
#include <cstdint>
#include <functional>

namespace engine {

// Tells a live object from a destroyed one: a slot in the table of live
// objects and the generation of that slot. Ids are never reused, so an id
// kept past its object's end simply finds nothing.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    std::uint64_t Raw() const { return (std::uint64_t{generation} << 32) | index; }
    static ObjectId FromRaw(std::uint64_t raw) {
        return {static_cast<std::uint32_t>(raw), static_cast<std::uint32_t>(raw >> 32)};
    }
    friend bool operator==(ObjectId, ObjectId) = default;
};

// Anything whose life the engine tracks: scene objects and components. Each
// one holds an id from creation until its memory goes (for scene objects and
// components, at the end of the frame in which they were destroyed).
// Main thread only.
class Object {
public:
    ObjectId Id() const { return id_; }

    // The live object with that id, or none.
    static Object* Find(ObjectId id);
    // How many objects live, for tests and benchmarks.
    static std::size_t LiveCount();

protected:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    ObjectId id_;
};

// A weak reference: it finds its object while that lives and nothing after,
// so lists of popups, listeners and routines never hold a dangling pointer.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) : id_(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    Handle(T& object) : Handle(&object) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    T* Get() const { return static_cast<T*>(Object::Find(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectId Id() const { return id_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    std::size_t operator()(engine::ObjectId id) const noexcept { return std::hash<std::uint64_t>{}(id.Raw()); }
};
