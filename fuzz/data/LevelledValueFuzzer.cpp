// The children of one record read as the levelled values "Damage" of both
// numeric kinds, asked for levels and grades around the keys the data can
// hold. A bad table must be logged and answer, never hang or grow past its
// bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "data/ConditionValue.h"
#include "data/DataFormatError.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"

namespace {

template <class T>
void Ask(const SmartXmlNode& record) {
    const ConditionValue<T> table(record, "Damage", T{});
    for (const int grade : {-1, 0, 1, 2, 3}) {
        for (const int level : {-5, 0, 1, 2, 3, 10, 999, 1000, 2147483647}) table.Get(level, grade);
    }
    fuzz_support::Check(static_cast<std::size_t>(table.count()) <= ConditionValue<T>::kMaxEntries,
                        "a table past its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    const std::string text = "<Root><R ID=\"1\">" + std::string(fuzz_support::Text(data, size)) + "</R></Root>";
    try {
        XmlStreamReader reader(text);
        reader.Read();
        while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
        }
        if (reader.nodeType() != XmlStreamReader::NodeType::Element) return 0;
        const SmartXmlNode record(reader);
        try {
            Ask<std::int32_t>(record);
        } catch (const DataFormatError&) {
        }
        try {
            Ask<float>(record);
        } catch (const DataFormatError&) {
        }
    } catch (const DataFormatError&) {
    }
    return 0;
}
