#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/FieldBinder.h"
#include "data/SmartXmlNode.h"
#include "data/Tag.h"

// What every definition record has: its id, its localised name and
// description, and the tags with a fixed meaning to the client.
class ResourceBase {
public:
    std::int32_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    TagSet tags;

    bool ContainsTag(Tag tag) const { return tags.contains(tag); }

    // The bindable fields of the base, for the field list of each record type.
    template <class Record>
    static std::vector<typename FieldBinder<Record>::Field> BaseFields() {
        return {BindField<Record>("id", &ResourceBase::id), BindField<Record>("name", &ResourceBase::name),
                BindField<Record>("desc", &ResourceBase::desc)};
    }

protected:
    ResourceBase() = default;
    ~ResourceBase() = default;

    // The common start of every record constructor, over the record's
    // declared defaults: the id attribute (raising DataFormatError when it
    // does not parse), the field binder, then id, name, description and tags.
    template <class Record>
    static void Read(Record& record, const FieldBinder<Record>& fields, const SmartXmlNode& node) {
        const std::int32_t recordId = SmartXmlNodeExtensions::GetAttributeInt(node, "ID", 0);
        record.tags.clear();
        fields.ParseSmart(record, node);
        record.ReadBase(recordId, node);
    }

private:
    void ReadBase(std::int32_t recordId, const SmartXmlNode& node);
};
