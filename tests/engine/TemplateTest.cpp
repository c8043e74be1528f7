/*
 * Parses JSON templates and checks the object trees built from them, along with cloning, loading
 * from resources and including one template in another. Parse checks the structure and returns
 * null with a logged reason, while faults met during building are logged and the rest of the tree
 * is still made. Components receive their values through DescribeFields, and references written as
 * paths are resolved before OnCreate runs. The include cases write their own files to a temporary
 * resources folder and follow overrides from the included file outwards to the including one.
 */
#include "engine/Template.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "EngineFixture.h"
#include "engine/Color.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {
namespace {

// Besides holding text, this is the target for references that name an object but want one of its
// components.
class Label : public Component {
public:
    void DescribeFields(Fields& fields) override { fields.Field("text", text); }
    std::string text;
};

// Templates give the value as a number, so 1 stands for Fancy.
enum class Kind { Plain, Fancy };

// A component with one field of each kind, noting what it saw when created.
class Panel : public Component {
public:
    // The names given here are the keys looked up under "fields" in the JSON, so renaming one
    // breaks the templates that use it.
    void DescribeFields(Fields& fields) override {
        fields.Field("count", count);
        fields.Field("title", title);
        fields.Field("animated", animated);
        fields.Field("offset", offset);
        fields.Field("tint", tint);
        fields.Field("kind", kind);
        fields.Field("contents", contents);
        fields.Field("label", label);
        fields.Field("tabs", tabs);
    }
    // Keeps what was known at this moment. A title with contents proves that values and references
    // were both in place before creation, which reading the fields afterwards could not show.
    void OnCreate() override { titleAtCreation = title + (contents ? " with contents" : ""); }

    int count = 0;
    std::string title;
    bool animated = false;
    Vec2 offset;
    Color tint;
    Kind kind = Kind::Plain;
    // Written in a template as a path from the root of that template. It stays empty for null or
    // when the path leads nowhere.
    Handle<SceneObject> contents;
    Handle<Label> label;
    std::vector<Handle<SceneObject>> tabs;
    std::string titleAtCreation;
};

// Left out of the registrations in SetUp, so cloning has no way to make another one.
class Unregistered : public Component {};

// The component on the root refers to children that appear later in the text, so its paths can be
// resolved once the whole tree exists. In `tabs`, a dot means the root itself and null leaves an
// empty entry.
constexpr const char* kPopup = R"({
  "name": "Popup",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0.5, 0.5]},
  "components": [{"type": "Panel", "fields": {
      "count": 3, "title": "Alert", "animated": true, "offset": [4, 5], "tint": [1, 0, 0], "kind": 1,
      "contents": "Contents", "label": "Contents/Title", "tabs": [".", "Contents/Title", null]}}],
  "children": [
    {"name": "Contents", "rect": {"anchoredPosition": [0, 10], "sizeDelta": [300, 200], "rotation": 5, "z": -1},
     "children": [{"name": "Title", "components": [{"type": "Label", "fields": {"text": "Hello"}}]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Panel"}]},
    {"name": "Off", "components": [{"type": "Panel", "enabled": false}]}
  ]
})";

class TemplateTest : public testing::EngineTest {
protected:
    void SetUp() override {
        // Templates find component classes by these strings, so registration has to come before
        // Instantiate.
        ComponentTypes::Get().Register<Panel>("Panel");
        ComponentTypes::Get().Register<Label>("Label");
    }
};

TEST_F(TemplateTest, InstantiatesATreeWithItsComponentsFieldsAndReferencesBeforeTheirCreation) {
    auto popup = Template::Parse(kPopup, "Popups/Popup");
    ASSERT_TRUE(popup);
    SceneObject& parent = SceneObject::Create("Layer");
    SceneObject& root = popup->Instantiate(&parent);

    EXPECT_EQ(root.Parent(), &parent);
    EXPECT_EQ(root.Name(), "Popup");
    Panel* panel = root.GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    // Both halves count: the title was read and the `contents` path was resolved before OnCreate.
    EXPECT_EQ(panel->titleAtCreation, "Alert with contents");
    EXPECT_EQ(panel->count, 3);
    EXPECT_TRUE(panel->animated);
    EXPECT_EQ(panel->offset, (Vec2{4, 5}));
    // The template gives three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(panel->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(panel->kind, Kind::Fancy);
    SceneObject* contents = root.FindChild("Contents");
    EXPECT_EQ(panel->contents.Get(), contents);
    // The path names the object Title, and the handle receives the Label found on it because that
    // is the handle's type.
    EXPECT_EQ(panel->label.Get(), root.FindChild("Contents/Title")->GetComponent<Label>());
    EXPECT_EQ(panel->label->text, "Hello");
    ASSERT_EQ(panel->tabs.size(), 3u);
    EXPECT_EQ(panel->tabs[0].Get(), &root);
    // Null takes up a place in the list, which is why the size above is 3 and not 2.
    EXPECT_FALSE(panel->tabs[2]);

    EXPECT_EQ(contents->Transform().SizeDelta(), (Vec2{300, 200}));
    EXPECT_EQ(contents->Transform().AnchoredPosition(), (Vec2{0, 10}));
    EXPECT_EQ(contents->Transform().Rotation(), 5);
    EXPECT_EQ(contents->Transform().LocalPosition().z, -1);
    // The root is anchored to all four edges with a zero size delta, so it takes exactly its
    // parent's size.
    EXPECT_EQ(root.Transform().Size(), parent.Transform().Size());

    SceneObject* hidden = root.FindChild("Hidden");
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_EQ(hidden->GetComponent<Panel>()->titleAtCreation, "");  // never created while inactive
    EXPECT_FALSE(root.FindChild("Off")->GetComponent<Panel>()->Enabled());
}

TEST_F(TemplateTest, UnknownTypesBadValuesAndDanglingPathsAreLoggedAndTheRestIsBuilt) {
    LogCapture log;
    // The good title stands between the bad values, so keeping it shows that a fault costs its own
    // field and not those around it.
    auto broken = Template::Parse(R"({"name": "Broken", "components": [
        {"type": "Missing"},
        {"type": "Panel", "fields": {"count": "three", "offset": [1], "title": "Kept", "contents": "Nowhere"}}]})",
                                  "Broken");
    ASSERT_TRUE(broken);
    SceneObject& root = broken->Instantiate();
    Panel* panel = root.GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    // A refused value leaves the member as the class initialised it.
    EXPECT_EQ(panel->count, 0);
    EXPECT_EQ(panel->offset, (Vec2{}));
    EXPECT_EQ(panel->title, "Kept");
    EXPECT_FALSE(panel->contents);
    // The missing type is dropped on its own; the Panel listed after it was still added.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Template 'Broken': no component type 'Missing' (on 'Broken')"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Template 'Broken', Panel of 'Broken': field 'count'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "field 'offset'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing fitting at 'Nowhere'"));
}

TEST_F(TemplateTest, NumbersOutOfTheirFieldsRangeAreLoggedAndSkipped) {
    // The counts lie outside the range of int, from -2147483648 to 2147483647. The third is the
    // largest unsigned 64-bit number, which a plain cast could turn into -1. The values in
    // `offset` and `tint` exceed what a float can hold, about 3.4e38.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"count": 1e10})", "field 'count'"},
        {R"({"count": -2147483649})", "field 'count'"},
        {R"({"count": 18446744073709551615})", "field 'count'"},
        {R"({"kind": 1e300})", "field 'kind'"},
        {R"({"offset": [1e300, 0]})", "field 'offset'"},
        {R"({"tint": [0, 0, -1e39]})", "field 'tint'"},
    };
    for (const auto& [fields, reason] : cases) {
        LogCapture log;
        auto parsed = Template::Parse(std::string(R"({"components": [{"type": "Panel", "fields": )") + fields + "}]}", "Big");
        ASSERT_TRUE(parsed) << fields;
        Panel* panel = parsed->Instantiate().GetComponent<Panel>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->count, 0) << fields;
        EXPECT_EQ(panel->kind, Kind::Plain) << fields;
        // One bad number spoils the whole vector: in [1e300, 0] the valid 0 is not stored by
        // itself.
        EXPECT_EQ(panel->offset, (Vec2{})) << fields;
        EXPECT_TRUE(log.Contains(LogLevel::Error, reason)) << fields;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "out of range")) << fields;
    }
    // In range, a fraction is dropped as before.
    auto parsed = Template::Parse(R"({"components": [{"type": "Panel", "fields": {"count": 2147483647.5}}]})", "Edge");
    // The fraction goes before the range matters: 2147483647.5 becomes 2147483647, the largest
    // int. Comparing the raw number with that limit would refuse it.
    EXPECT_EQ(parsed->Instantiate().GetComponent<Panel>()->count, 2147483647);
}

TEST_F(TemplateTest, ATemplateNestedPastTheBoundIsRefusedWithoutRecursingThroughIt) {
    // Wraps an empty object in the given number of levels. Each level opens an object and an
    // array, so n levels nest 2n + 1 deep.
    auto nested = [](std::size_t levels) {
        std::string text;
        for (std::size_t i = 0; i < levels; ++i) text += R"({"children": [)";
        text += "{}";
        for (std::size_t i = 0; i < levels; ++i) text += "]}";
        return text;
    };
    // The first count is large enough to exhaust the stack if the text were followed recursively.
    // The second is just past the bound: if the bound were 64, 32 levels would nest 65 deep.
    for (const std::size_t levels : {std::size_t{100000}, Template::kMaxDepth / 2}) {
        LogCapture log;
        EXPECT_EQ(Template::Parse(nested(levels), "Deep"), nullptr) << levels;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "nested deeper than")) << levels;
    }
    // One level fewer is accepted: with the same example, 31 levels nest 63 deep.
    EXPECT_NE(Template::Parse(nested(Template::kMaxDepth / 2 - 1), "Deep"), nullptr);
}

TEST_F(TemplateTest, MalformedTemplatesAreRefusedWithTheReason) {
    // These are faults of structure, which refuse the template as a whole, unlike a bad field
    // value. The sixth case also shows that the message gives the path to the faulty node.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"name\": ", "not valid JSON"},
        {"[]", "is not an object"},
        {R"({"name": 5})", "'name' is not a string"},
        {R"({"components": [{"fields": {}}]})", "a component without a 'type'"},
        {R"({"components": [{"type": "Panel", "fields": []}]})", "the fields of 'Panel' are not an object"},
        {R"({"name": "Root", "children": [{"name": "Child", "children": 3}]})", "Root/Child: 'children' is not an array"},
        {R"({"active": "yes"})", "'active' is not true or false"},
    };
    for (const auto& [text, reason] : cases) {
        LogCapture log;
        EXPECT_EQ(Template::Parse(text, "Bad"), nullptr) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, reason)) << text;
    }
}

TEST_F(TemplateTest, AClonePointsIntoItselfKeepsOutsideReferencesAndSkipsUnregisteredTypes) {
    SceneObject& outside = SceneObject::Create("Outside");
    SceneObject& original = Template::Parse(kPopup, "Popup")->Instantiate();
    Panel& panel = *original.GetComponent<Panel>();
    // A fourth entry that leads out of the tree. Cloning has to keep this one as it is, while
    // redirecting those that point inside.
    panel.tabs.push_back(outside);
    panel.title = "Changed at run time";
    original.AddComponent<Unregistered>();
    // Cloned while inactive, the copy is not created at once. This separates filling in its fields
    // from running OnCreate.
    original.SetActive(false);

    LogCapture log;
    // `outside` serves twice, as the parent of the copy and as the target of the outside
    // reference.
    SceneObject& copy = SceneObject::Clone(original, &outside);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "a component of 'Popup' is of no registered type"));
    EXPECT_EQ(copy.Parent(), &outside);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(copy.GetComponent<Unregistered>(), nullptr);
    Panel* copied = copy.GetComponent<Panel>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->titleAtCreation, "");  // inactive: not created yet
    copy.SetActive(true);
    // The copy takes the value the original had when cloned, not the one in the template, and
    // activation then runs OnCreate with the references already in place.
    EXPECT_EQ(copied->titleAtCreation, "Changed at run time with contents");
    // The handle leads to the copy's own child and not to the original's.
    EXPECT_EQ(copied->contents.Get(), copy.FindChild("Contents"));
    EXPECT_EQ(copied->label.Get(), copy.FindChild("Contents/Title")->GetComponent<Label>());
    EXPECT_EQ(copied->label->text, "Hello");
    ASSERT_EQ(copied->tabs.size(), 4u);
    EXPECT_EQ(copied->tabs[0].Get(), &copy);
    // The entry added at run time still leads to the object outside.
    EXPECT_EQ(copied->tabs[3].Get(), &outside);
    EXPECT_EQ(copy.FindChild("Contents")->Transform().Rotation(), 5);
    EXPECT_FALSE(copy.FindChild("Hidden")->ActiveSelf());
    // Redirecting the copy's references must leave the original's as they were.
    EXPECT_EQ(panel.contents.Get(), original.FindChild("Contents"));
}

TEST_F(TemplateTest, LoadsFromTheBuiltInResourcesOnceAndKnowsWhenThereIsNone) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("template-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Popups");
    // The three leading bytes are a UTF-8 byte order mark, which the loader has to accept before
    // the JSON. The unnamed stream is closed when the statement ends, so the file is complete
    // before it is loaded.
    std::ofstream(root / "Popups" / "Popup_Test.json") << "\xEF\xBB\xBF" << kPopup;
    // The root is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const std::filesystem::path previous = Resources::Root();
    Resources::SetRoot(root);

    auto first = Template::Load("Popups/Popup_Test");
    ASSERT_TRUE(first);
    // Equal pointers mean that the second load returned the same template and did not parse the
    // file again.
    EXPECT_EQ(first, Template::Load("Popups/Popup_Test"));
    EXPECT_EQ(first->Name(), "Popups/Popup_Test");
    EXPECT_EQ(Template::Load("Popups/Popup_Missing"), nullptr);

    std::ofstream(root / "Popups" / "Popup_Test.json") << R"({"name": "Rewritten"})";
    // The earlier template is still held by `first`, yet the changed file is read again and not
    // answered from that one.
    auto rewritten = Template::Load("Popups/Popup_Test");
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->Instantiate().Name(), "Rewritten");

    Resources::SetRoot(previous);
    std::filesystem::remove_all(root);
}

// Template files written into a resources folder of the test's own.
class IncludeTest : public TemplateTest {
protected:
    void SetUp() override {
        // The base class registers Panel and Label, which the written templates name.
        TemplateTest::SetUp();
        // Has to come before the first Write, because opening a file stream does not create
        // missing folders.
        std::filesystem::create_directories(root_ / "UI");
        previous_ = Resources::Root();
        Resources::SetRoot(root_);
        // The panel that the cases include: its own references resolve in it.
        Write("UI/Deck", R"({"name": "Deck", "rect": {"sizeDelta": [640, 360], "anchoredPosition": [5, 6]},
            "components": [{"type": "Panel", "fields": {"title": "Deck", "count": 1, "contents": "Cards", "label": "Cards/Name"}},
                           {"type": "Label", "fields": {"text": "first"}}, {"type": "Label", "fields": {"text": "second"}}],
            "children": [{"name": "Cards", "rect": {"sizeDelta": [600, 140]},
                          "children": [{"name": "Name", "components": [{"type": "Label", "fields": {"text": "card"}}]}]}]})");
    }
    void TearDown() override {
        Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }

    // The temporary stream closes at the end of the statement, so a template can be loaded
    // straight after this call.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / (name + ".json")) << text; }

    // `node` placed as the one child "Holder" of a popup; that child back.
    SceneObject& BuildHolding(const std::string& node) {
        // Paths in the pasted node start at Popup, the root of the including template. That is why
        // the cases write "Holder/Deck/..." and "Outside".
        auto popup = Template::Parse(R"({"name": "Popup", "children": [{"name": "Holder", "children": [)" + node +
                                         R"(]}, {"name": "Outside", "components": [{"type": "Label"}]}]})",
                                     "Popups/Popup");
        // EXPECT is used because the ASSERT forms return without a value and do not compile in a
        // function that returns a reference.
        EXPECT_TRUE(popup);
        // The objects belong to the engine, so the reference stays good after the local template
        // is gone.
        return popup->Instantiate().GetChild(0);
    }

    // Initialised with the object, so the path is ready when SetUp makes the folder.
    const std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("template-include-" + std::to_string(::getpid()));
    std::filesystem::path previous_;
};

TEST_F(IncludeTest, AnIncludedTemplateIsBuiltInPlaceWithTheIncludingNodesOverrides) {
    // The node text is what stands inside Holder, and the check receives what was built from it
    // together with Holder itself.
    struct Case {
        const char* node;
        std::function<void(SceneObject& included, SceneObject& holder)> check;
    };
    const Case cases[] = {
        {R"({"template": "UI/Deck"})",
         [](SceneObject& deck, SceneObject&) {
             EXPECT_EQ(deck.Name(), "Deck");
             EXPECT_EQ(deck.Transform().SizeDelta(), (Vec2{640, 360}));
             Panel& panel = *deck.GetComponent<Panel>();
             EXPECT_EQ(panel.titleAtCreation, "Deck with contents");
             EXPECT_EQ(panel.contents.Get(), deck.FindChild("Cards"));  // its own paths, from its own root
             EXPECT_EQ(panel.label->text, "card");
         }},
        {R"({"template": "UI/Deck", "name": "MyDeck", "active": false})",
         [](SceneObject& deck, SceneObject& holder) {
             // The including node's name replaces Deck, so lookups from outside have to use the
             // new one.
             EXPECT_EQ(holder.FindChild("MyDeck"), &deck);
             EXPECT_FALSE(deck.ActiveSelf());
         }},
        {R"({"template": "UI/Deck", "rect": {"anchoredPosition": [0, -110]}})",
         [](SceneObject& deck, SceneObject&) {
             EXPECT_EQ(deck.Transform().AnchoredPosition(), (Vec2{0, -110}));
             EXPECT_EQ(deck.Transform().SizeDelta(), (Vec2{640, 360}));  // the keys not given stay
         }},
        {R"({"template": "UI/Deck", "components": [
              {"type": "Panel", "fields": {"title": "Mine", "label": "Holder/Deck/Cards/Name", "contents": "Outside"}},
              {"type": "Label", "enabled": false}, {"type": "Label", "fields": {"text": "changed"}},
              {"type": "Label", "fields": {"text": "added"}}]})",
         [](SceneObject& deck, SceneObject& holder) {
             // An entry of the including node is matched to an existing component of the same type
             // and changes it, instead of adding a second Panel.
             ASSERT_EQ(deck.GetComponents<Panel>().size(), 1u);
             Panel& panel = *deck.GetComponent<Panel>();
             EXPECT_EQ(panel.title, "Mine");
             EXPECT_EQ(panel.count, 1);  // a field not given stays
             // The including node's paths resolve from the including template's root.
             EXPECT_EQ(panel.contents.Get(), holder.Parent()->FindChild("Outside"));
             // The full path runs through Holder and Deck, and ends at the same Label that the
             // included file reaches with "Cards/Name".
             EXPECT_EQ(panel.label.Get(), deck.FindChild("Cards/Name")->GetComponent<Label>());
             const auto labels = deck.GetComponents<Label>();
             // Several of one type are matched in order. The first entry disables "first" and
             // keeps its text, the second turns "second" into "changed", and the third finds no
             // partner and is added.
             ASSERT_EQ(labels.size(), 3u);
             EXPECT_FALSE(labels[0]->Enabled());
             EXPECT_EQ(labels[0]->text, "first");
             EXPECT_EQ(labels[1]->text, "changed");
             EXPECT_EQ(labels[2]->text, "added");
         }},
        {R"({"template": "UI/Deck", "overrides": {"Cards/Name": {"name": "Title", "active": false, "rect": {"z": 2},
              "components": [{"type": "Label", "fields": {"text": "renamed"}}]}},
              "components": [{"type": "Panel", "fields": {"contents": "Holder/Deck/Cards/Title"}}]})",
         [](SceneObject& deck, SceneObject&) {
             // The override is addressed by the old name, Cards/Name, and renames the object it
             // finds there.
             SceneObject* title = deck.FindChild("Cards/Title");
             ASSERT_NE(title, nullptr);
             // Each file's paths name the parts as that file knows them.
             EXPECT_EQ(deck.GetComponent<Panel>()->contents.Get(), title);
             // The included file's own path still says "Cards/Name" and has to reach the object
             // although it is now called Title.
             EXPECT_EQ(deck.GetComponent<Panel>()->label.Get(), title->GetComponent<Label>());
             EXPECT_FALSE(title->ActiveSelf());
             EXPECT_EQ(title->Transform().LocalPosition().z, 2);
             EXPECT_EQ(title->GetComponent<Label>()->text, "renamed");
         }},
        {R"({"template": "UI/Deck", "children": [{"name": "Say", "components": [{"type": "Label", "fields": {"text": "hi"}}]}]})",
         [](SceneObject& deck, SceneObject&) {
             // Children given by the including node follow those of the included template and do
             // not replace them.
             ASSERT_EQ(deck.ChildCount(), 2u);
             EXPECT_EQ(deck.GetChild(0).Name(), "Cards");
             EXPECT_EQ(deck.GetChild(1).Name(), "Say");
             EXPECT_EQ(deck.GetChild(1).GetComponent<Label>()->text, "hi");
         }},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.node);
        LogCapture log;
        SceneObject& holder = BuildHolding(example.node);
        // The included root takes the node's own place, with no extra object in between.
        ASSERT_EQ(holder.ChildCount(), 1u);
        example.check(holder.GetChild(0), holder);
        // The message prints the first captured line, and the test for emptiness keeps front()
        // from being called on an empty list.
        EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << (log.Lines().empty() ? "" : log.Lines().front().text);
    }
}

TEST_F(IncludeTest, IncludesNestAndTheOuterOverrideWins) {
    // The middle layer: it changes both title and count of the Panel that comes from UI/Deck.
    Write("UI/Row", R"({"name": "Row", "children": [{"template": "UI/Deck", "name": "Left",
        "components": [{"type": "Panel", "fields": {"title": "Row's", "count": 2}}]}]})");
    // Here the root node itself includes a template, and its override reaches through UI/Row to
    // the object that file calls Left.
    Write("UI/Table", R"({"name": "Table", "template": "UI/Row", "overrides": {"Left": {"components": [
        {"type": "Panel", "fields": {"title": "Table's"}}]}}})");
    LogCapture log;
    auto table = Template::Load("UI/Table");
    ASSERT_TRUE(table);
    SceneObject& root = table->Instantiate();
    EXPECT_EQ(root.Name(), "Table");
    // A missing Left gives null here, which the next assertion reports instead of the test
    // crashing.
    Panel* panel = root.FindChild("Left") ? root.FindChild("Left")->GetComponent<Panel>() : nullptr;
    ASSERT_NE(panel, nullptr);
    // The title goes from "Deck" to "Row's" to "Table's", so the outermost file has the last word,
    // and it does so before OnCreate.
    EXPECT_EQ(panel->titleAtCreation, "Table's with contents");
    // The outer override does not mention the count, so the 2 from UI/Row stays over the 1 from
    // UI/Deck.
    EXPECT_EQ(panel->count, 2);
    // Two includes deep, "Cards" is still resolved from the root of the deck, now named Left.
    EXPECT_EQ(panel->contents.Get(), root.FindChild("Left/Cards"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(IncludeTest, ABrokenIncludeIsLoggedWithItsChainAndTheRestIsBuilt) {
    // A and B include each other, so the loop closes on the third step and not on the first.
    Write("UI/A", R"({"name": "A", "children": [{"template": "UI/B"}]})");
    Write("UI/B", R"({"name": "B", "children": [{"template": "UI/A", "name": "Back"}]})");
    Write("UI/Self", R"({"name": "Self", "children": [{"template": "UI/Self", "name": "Again"}]})");
    // This file exists but is refused by Parse, since its name is a number. The including side
    // reports it in the same way as a missing one.
    Write("UI/Bad", R"({"name": 3})");
    // Writes Chain0 to Chain8 when the bound is 8, one more than may be nested. The include past
    // the bound therefore names a file that exists, and the error is about depth, not about a
    // missing template.
    for (int i = 0; i <= static_cast<int>(Template::kMaxIncludeDepth); ++i) {
        Write("UI/Chain" + std::to_string(i), R"({"children": [{"template": "UI/Chain)" + std::to_string(i + 1) + R"("}]})");
    }
    // Each expected text includes the chain of files from the outermost template to the failing
    // include, so a message without it fails the case.
    const struct {
        const char* node;
        const char* error;
    } cases[] = {
        {R"({"template": "UI/Missing", "name": "Gap"})",
         "no template 'UI/Missing' to include (Popups/Popup -> UI/Missing); 'Gap' is built without it"},
        {R"({"template": "UI/Bad", "name": "Gap"})", "no template 'UI/Bad' to include (Popups/Popup -> UI/Bad)"},
        {R"({"template": "UI/A", "name": "Gap"})", "includes itself (Popups/Popup -> UI/A -> UI/B -> UI/A); 'Back' is built without it"},
        {R"({"template": "UI/Self", "name": "Gap"})", "includes itself (Popups/Popup -> UI/Self -> UI/Self)"},
        {R"({"template": "UI/Chain0", "name": "Gap"})", "includes nested deeper than 8 (Popups/Popup -> UI/Chain0 -> UI/Chain1"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.node);
        LogCapture log;
        SceneObject& holder = BuildHolding(example.node);
        EXPECT_TRUE(log.Contains(LogLevel::Error, example.error));
        ASSERT_NE(holder.FindChild("Gap"), nullptr);  // the node itself, with what it says of its own
        // The sibling after Holder is still built, so the failure stays within its node.
        EXPECT_NE(holder.Parent()->FindChild("Outside"), nullptr);
    }
    // A template that includes itself is still one tree when loaded.
    LogCapture log;
    // Loaded directly, the chain begins with UI/Self, so its first include already closes the
    // loop.
    auto self = Template::Load("UI/Self");
    ASSERT_TRUE(self);
    SceneObject& root = self->Instantiate();
    EXPECT_NE(root.FindChild("Again"), nullptr);
    // Again exists as a plain node, but nothing was expanded beneath it.
    EXPECT_EQ(root.FindChild("Again")->ChildCount(), 0u);
}

TEST_F(IncludeTest, AnOverrideOfAPathTheIncludedTreeLacksIsLoggedAndSkipped) {
    LogCapture log;
    // The good override comes second, so its effect shows that the failed one did not end the
    // work.
    SceneObject& holder = BuildHolding(R"({"template": "UI/Deck", "overrides": {"Nowhere": {"active": false}, "Cards": {"active": false}}})");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nothing at 'Nowhere' in 'UI/Deck'"));
    EXPECT_FALSE(holder.FindChild("Deck/Cards")->ActiveSelf());
    LogCapture malformed;
    // An override that is not an object is a fault of structure and refuses the template, even
    // though this node includes nothing.
    EXPECT_EQ(Template::Parse(R"({"overrides": {"Cards": 3}})", "Bad"), nullptr);
    EXPECT_EQ(Template::Parse(R"({"template": 3})", "Bad"), nullptr);
    EXPECT_TRUE(malformed.Contains(LogLevel::Error, "override of 'Cards' is not an object"));
    EXPECT_TRUE(malformed.Contains(LogLevel::Error, "'template' is not a string"));
}

}  // namespace
}  // namespace engine
