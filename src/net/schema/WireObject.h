#pragma once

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
    WireObject(WireObject&&) noexcept = default;
    WireObject& operator=(WireObject&&) noexcept = default;

    // The object's kept fields; null unless they exist or createIfMissing is set.
    ExtensionData* GetExtensionObject(bool createIfMissing) {
        if (!extensionObject && createIfMissing) {
            extensionObject = std::make_unique<ExtensionData>();
        }
        return extensionObject.get();
    }
    const ExtensionData* GetExtensionObject() const { return extensionObject.get(); }

    std::unique_ptr<ExtensionData> extensionObject;
};
