#include "data/SmartXmlNode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>

#include "data/CaseInsensitive.h"
#include "data/DataFormatError.h"

namespace {

// The last text or CDATA piece directly inside the element, "" for none.
std::string_view LastText(pugi::xml_node element) {
    std::string_view text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text = child.value();
    }
    return text;
}

// The element with everything inside it. Records are bounded in depth
// before they are read, so the recursion is too.
std::shared_ptr<TXMLElement> MakeElement(pugi::xml_node node) {
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) ++count;
    std::vector<TXMLAttribute> attributes;
    attributes.reserve(count);
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        attributes.push_back({attribute.name(), attribute.value()});
    }
    auto element = std::make_shared<TXMLElement>(node.name(), std::string(LastText(node)), std::move(attributes));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) element->AddChildren(MakeElement(child));
    }
    return element;
}

// A childless child of a document handed to a visit: its name and text
// copied and its attributes viewed, all in storage that is reused, so that
// the lookups (reward lines ask for eleven) scan views, not the document.
class ChildElement final : public TXMLElement {
public:
    void Fill(std::string_view childName, std::string_view childText, pugi::xml_node node) {
        name = childName;
        text = childText;
        views_.clear();
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            views_.emplace_back(attribute.name(), attribute.value());
        }
    }

    std::optional<std::string_view> FindAttribute(std::string_view key) const override {
        for (const auto& [attributeName, value] : views_) {
            if (CaseInsensitive::Equal{}(attributeName, key)) return value;
        }
        return std::nullopt;
    }

    void FindAttributes(std::span<const std::string_view> names,
                        std::span<std::optional<std::string_view>> values) const override {
        for (const auto& [attributeName, value] : views_) TakeAttribute(attributeName, value, names, values);
    }

private:
    std::vector<std::pair<std::string_view, std::string_view>> views_;
};

}  // namespace

SmartXmlNode::SmartXmlNode(XmlStreamReader& reader) : line(reader.line()) {
    // Taken before the attributes are looked at: a self-closing record has
    // no children whatever attributes it carries.
    const bool selfClosing = reader.isEmptyElement();
    ownAttributes_ = reader.attributes();
    for (const TXMLAttribute& attribute : ownAttributes_) {
        if (attribute.name == "ID") id = attribute.text;
        attributes_.push_back({attribute.name, attribute.text});
    }
    if (!selfClosing) ReadChildren(reader);
}

namespace {

// The child lists of records gone, kept for the next records of the thread:
// a load makes thousands of records one after another (and a few nested
// ones), each with its list for as long as it is read.
template <class List>
std::vector<List>& SpareLists() {
    thread_local std::vector<List> spare;
    return spare;
}

}  // namespace

SmartXmlNode::~SmartXmlNode() {
    auto& spare = SpareLists<std::vector<Child>>();
    if (children_.capacity() == 0 || spare.size() >= 8) return;
    children_.clear();
    spare.push_back(std::move(children_));
}

SmartXmlNode::SmartXmlNode(pugi::xml_node_struct* record, long line) : line(line), record_(record) {
    const pugi::xml_node node(record);
    if (auto& spare = SpareLists<std::vector<Child>>(); !spare.empty()) {
        children_ = std::move(spare.back());
        spare.pop_back();
    } else {
        // Room for the children of a typical record at once.
        children_.reserve(32);
    }
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (std::string_view(attribute.name()) == "ID") {
            id = attribute.value();
            break;
        }
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // The last text piece and whether there are elements, in one pass.
        std::string_view text;
        bool hasElements = false;
        for (pugi::xml_node inner = child.first_child(); inner; inner = inner.next_sibling()) {
            const pugi::xml_node_type type = inner.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) text = inner.value();
            if (type == pugi::node_element) hasElements = true;
        }
        AddChild({child.name(), text, hasElements, child.internal_object(), nullptr});
    }
}

void SmartXmlNode::ReadChildren(XmlStreamReader& reader) {
    std::vector<TXMLElement*> open;
    while (reader.Read()) {
        switch (reader.nodeType()) {
            case XmlStreamReader::NodeType::Element: {
                auto element = std::make_shared<TXMLElement>(reader.name(), std::string(), reader.attributes());
                TXMLElement* raw = element.get();
                if (open.empty()) {
                    AddChild({raw->name, {}, false, nullptr, std::move(element)});
                } else {
                    open.back()->AddChildren(std::move(element));
                }
                if (!reader.isEmptyElement()) open.push_back(raw);
                // Element trees are freed recursively, so a record nested
                // without bound would exhaust the stack; real records nest
                // three deep.
                if (open.size() > kMaxDepth) {
                    throw DataFormatError("elements nested deeper than " + std::to_string(kMaxDepth) + " at line " +
                                          std::to_string(reader.line()));
                }
                break;
            }
            case XmlStreamReader::NodeType::Text:
            case XmlStreamReader::NodeType::CData:
                if (!open.empty()) open.back()->text = reader.value();
                break;
            case XmlStreamReader::NodeType::EndElement:
                if (open.empty()) return;
                open.pop_back();
                break;
            default:
                break;
        }
    }
}

void SmartXmlNode::AddChild(Child child) {
    const std::uint32_t signature = Signature(child.name);
    if (children_.size() < kSigned) signatures_[children_.size()] = signature;
    const std::array<std::uint64_t, 2> bits = SeenBits(signature);
    namesSeen_[0] |= bits[0];
    namesSeen_[1] |= bits[1];
    children_.push_back(std::move(child));
}

// Records have a few dozen children at most: a scan that compares
// signatures first beats building an index for each record.
const SmartXmlNode::Child* SmartXmlNode::Find(std::string_view key) const {
    // A field is looked for twice in a row (is it there, then its text):
    // the child found last answers for any key equal to its name, as it is
    // the first of that name.
    if (lastFound_ && CaseInsensitive::Equal{}(lastFound_->name, key)) return lastFound_;
    const std::uint32_t signature = Signature(key);
    if (!MayHave(signature)) return nullptr;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (MayBe(i, signature) && CaseInsensitive::Equal{}(children_[i].name, key)) return lastFound_ = &children_[i];
    }
    return nullptr;
}

const ElementPtr& SmartXmlNode::ElementOf(const Child& child) const {
    if (!child.element) child.element = MakeElement(pugi::xml_node(child.node));
    return child.element;
}

std::optional<std::string> SmartXmlNode::GetChildText(std::string_view key, std::optional<std::string> fallback) const {
    const Child* child = Find(key);
    if (!child) return fallback;
    return ExpandLineBreaks(child->element ? std::string_view(child->element->text) : child->text);
}

ElementList SmartXmlNode::GetChildren() const {
    ElementList all;
    all.reserve(children_.size());
    std::vector<bool> taken(children_.size(), false);
    for (std::size_t first = 0; first < children_.size(); ++first) {
        if (taken[first]) continue;
        for (std::size_t same = first; same < children_.size(); ++same) {
            if (taken[same] || !CaseInsensitive::Equal{}(children_[same].name, children_[first].name)) continue;
            taken[same] = true;
            all.push_back(ElementOf(children_[same]));
        }
    }
    return all;
}

ElementList SmartXmlNode::GetChildren(std::string_view key) const {
    ElementList found;
    for (const Child& child : children_) {
        if (CaseInsensitive::Equal{}(child.name, key)) found.push_back(ElementOf(child));
    }
    return found;
}

ElementPtr SmartXmlNode::GetChild(std::string_view key) const {
    const Child* child = Find(key);
    return child ? ElementOf(*child) : nullptr;
}

bool SmartXmlNode::HasChild(std::string_view key) const { return Find(key) != nullptr; }

void SmartXmlNode::ForEachChild(std::string_view key, const std::function<void(const TXMLElement&)>& visit) const {
    // One element of the thread for every childless child, its texts
    // overwritten in place: no allocation once it has grown. A
    // visit that asks again while it is handed over gets one of its own.
    thread_local ChildElement shared;
    thread_local bool sharedBusy = false;
    std::unique_ptr<ChildElement> own;
    ChildElement* scratch = nullptr;
    const std::uint32_t signature = Signature(key);
    if (!MayHave(signature)) return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const Child& child = children_[i];
        if (!MayBe(i, signature) || !CaseInsensitive::Equal{}(child.name, key)) continue;
        if (child.element) {
            visit(*child.element);
            continue;
        }
        if (child.hasElements) {
            // A record of its own over the child's nodes, with the child's
            // name and text: it answers as an element would, looking no
            // deeper than it is asked to.
            SmartXmlNode nested(child.node, line);
            nested.name = child.name;
            nested.text = child.text;
            visit(nested);
            continue;
        }
        if (!scratch) {
            if (sharedBusy) {
                own = std::make_unique<ChildElement>();
                scratch = own.get();
            } else {
                sharedBusy = true;
                scratch = &shared;
            }
        }
        scratch->Fill(child.name, child.text, pugi::xml_node(child.node));
        try {
            visit(*scratch);
        } catch (...) {
            if (scratch == &shared) sharedBusy = false;
            throw;
        }
    }
    if (scratch == &shared) sharedBusy = false;
}

std::optional<std::string_view> SmartXmlNode::FindAttribute(std::string_view key) const {
    if (record_) {
        for (pugi::xml_attribute attribute = pugi::xml_node(record_).first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (CaseInsensitive::Equal{}(attribute.name(), key)) return std::string_view(attribute.value());
        }
        return std::nullopt;
    }
    for (const Attribute& attribute : attributes_) {
        if (CaseInsensitive::Equal{}(attribute.name, key)) return attribute.text;
    }
    return std::nullopt;
}

void SmartXmlNode::FindAttributes(std::span<const std::string_view> names,
                                  std::span<std::optional<std::string_view>> values) const {
    if (record_) {
        for (pugi::xml_attribute attribute = pugi::xml_node(record_).first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            TakeAttribute(attribute.name(), attribute.value(), names, values);
        }
        return;
    }
    for (const Attribute& attribute : attributes_) TakeAttribute(attribute.name, attribute.text, names, values);
}

void SmartXmlNode::ForEachChildAttributes(
    std::string_view key, std::span<const std::string_view> names,
    const std::function<void(std::span<const std::optional<std::string_view>>)>& visit) const {
    const std::uint32_t signature = Signature(key);
    if (!MayHave(signature)) return;
    // Lines hold a dozen attributes at most; longer lists get room of their own.
    constexpr std::size_t kOnStack = 16;
    std::array<std::optional<std::string_view>, kOnStack> onStack;
    std::vector<std::optional<std::string_view>> onHeap;
    std::span<std::optional<std::string_view>> values(onStack.data(), std::min(names.size(), kOnStack));
    if (names.size() > kOnStack) {
        onHeap.resize(names.size());
        values = onHeap;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!MayBe(i, signature) || !CaseInsensitive::Equal{}(children_[i].name, key)) continue;
        std::fill(values.begin(), values.end(), std::nullopt);
        ChildAttributes(i, names, values);
        visit(values);
    }
}

std::optional<std::string_view> SmartXmlNode::FindChildText(std::string_view key) const {
    const Child* child = Find(key);
    if (!child) return std::nullopt;
    return child->element ? std::string_view(child->element->text) : child->text;
}

std::string_view SmartXmlNode::ChildText(std::size_t at) const {
    const Child& child = children_[at];
    return child.node ? child.text : std::string_view(child.element->text);
}

void SmartXmlNode::ChildAttributes(std::size_t at, std::span<const std::string_view> names,
                                   std::span<std::optional<std::string_view>> values) const {
    const Child& child = children_[at];
    if (child.node) {
        for (pugi::xml_attribute attribute = pugi::xml_node(child.node).first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            TakeAttribute(attribute.name(), attribute.value(), names, values);
        }
        return;
    }
    for (const TXMLAttribute& attribute : child.element->attributes) TakeAttribute(attribute.name, attribute.text, names, values);
}
