#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The fields of a received record that its class does not declare: complete
// fields (header and value) in arrival order, written back unchanged after the
// declared fields. The envelope carries its message body here.
struct ExtensionData {
    std::vector<uint8_t> bytes;
};

// Base of every message and record class. The virtual destructor gives each
// object its run-time class, which the writers check and the type keys use.
class WireObject {
public:
    WireObject() = default;
    virtual ~WireObject() = default;
    // The measured size belongs to one write of this object; it does not move.
    WireObject(WireObject&& other) noexcept : extensionObject(std::move(other.extensionObject)) {}
    WireObject& operator=(WireObject&& other) noexcept {
        extensionObject = std::move(other.extensionObject);
        return *this;
    }

    // The object's kept fields; null unless they exist or createIfMissing is set.
    ExtensionData* GetExtensionObject(bool createIfMissing) {
        if (!extensionObject && createIfMissing) {
            extensionObject = std::make_unique<ExtensionData>();
        }
        return extensionObject.get();
    }
    const ExtensionData* GetExtensionObject() const { return extensionObject.get(); }

    // The size of the object's fields as the last size pass of a write found
    // it; the same write puts it in front of the record. Atomic (relaxed,
    // plain loads and stores) so that two threads may write one shared
    // object: both measure the same size.
    size_t MeasuredSize() const { return measuredSize_.load(std::memory_order_relaxed); }
    void SetMeasuredSize(size_t size) const { measuredSize_.store(size, std::memory_order_relaxed); }

    std::unique_ptr<ExtensionData> extensionObject;

private:
    mutable std::atomic<size_t> measuredSize_{0};
};
