/*
 * Edits a UTF-8 text one whole character at a time. Typed text and text set by code both end in
 * Type, which applies the content rule and the limit and then calls Show to refresh the label and
 * placeholder. OnUpdate drives it while the owner is the current selection, and the ways of losing
 * focus lead to EndEdit, which raises onEndEdit.
 */
#include "engine/widgets/InputField.h"

#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Selection.h"

namespace engine {

namespace {

// The length of the UTF-8 sequence that starts with `lead`; a stray
// continuation byte counts as one character of its own.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

template <class Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size();) {
        // A sequence cut off at the end of the text is shortened to the bytes left, so the visit
        // stays in bounds.
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        visit(text.substr(i, length));
        i += length;
    }
}

// Where the last character of a UTF-8 text starts.
std::size_t LastCharacterStart(std::string_view text) {
    std::size_t start = 0;
    ForEachCharacter(text, [&](std::string_view character) { start = static_cast<std::size_t>(character.data() - text.data()); });
    return start;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    ForEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

}  // namespace

void InputField::OnCreate() { Show(); }

// The text is cleared before the new one is read, so `text` must not be a view into text_.
void InputField::SetText(std::string_view text) {
    text_.clear();
    Type(text);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    // Retyping applies the new limit; the copy is needed because SetText clears text_ first.
    SetText(std::string(text_));
}

void InputField::Type(std::string_view typed) {
    std::size_t count = CharacterCount(text_);
    // A refused character is skipped and the rest still tried: for an integer, "1a2" gives "12".
    ForEachCharacter(typed, [&](std::string_view character) {
        if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) return;
        if (!Accepts(character, count)) return;
        text_ += character;
        ++count;
    });
    Show();
}

bool InputField::Accepts(std::string_view character, std::size_t position) const {
    if (contentType == ContentType::Standard) return true;
    // A multi-byte character becomes '\0', which fails both tests below.
    const char c = character.size() == 1 ? character[0] : '\0';
    return (c >= '0' && c <= '9') || (c == '-' && position == 0);
}

void InputField::DeleteBackward() {
    if (text_.empty()) return;
    text_.erase(LastCharacterStart(text_));
    Show();
}

void InputField::EndEdit() {
    // Cleared before the selection is, so a later Unfocused does not end the same edit twice.
    editing_ = false;
    composition_.clear();
    if (Selection::Current() == &Owner()) Selection::Clear();
    Show();
    onEndEdit.Raise(text_);
}

void InputField::Unfocused() {
    if (editing_) EndEdit();
}

void InputField::OnPointerClick(const PointerEvent&) {
    if (CanvasGroup::AllowsInteraction(Owner())) Selection::Select(&Owner());
}

void InputField::OnUpdate() {
    // The selection may have moved elsewhere since the last frame; an edit still open is ended
    // here.
    if (Selection::Current() != &Owner()) return Unfocused();
    Input& input = Input::Get();
    if (input.PointerWentDownOutside(Owner())) return EndEdit();
    editing_ = true;
    input.ClaimTextInput();
    if (!input.TypedText().empty()) Type(input.TypedText());
    if (input.KeyDown(Key::Backspace)) DeleteBackward();
    if (composition_ != input.Composition()) {
        composition_ = input.Composition();
        Show();
    }
    // Handled last, so text typed in the same frame is part of what EndEdit reports.
    if (input.KeyDown(Key::Return)) EndEdit();
}

void InputField::OnDisable() { Unfocused(); }

void InputField::Show() {
    if (Label* label = textComponent.Get()) label->text = text_ + composition_;
    // Text still being composed hides the placeholder too, though it is not yet in text_.
    if (SceneObject* shown = placeholder ? &placeholder->Owner() : nullptr) shown->SetActive(text_.empty() && composition_.empty());
}

void InputField::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("textComponent", textComponent);
    fields.Field("placeholder", placeholder);
    fields.Field("contentType", contentType);
    int limit = characterLimit_;
    fields.Field("characterLimit", limit);
    std::string text = text_;
    fields.Field("text", text);
    // Set before SetText, so a text read together with a new limit is cut to that limit.
    characterLimit_ = std::max(0, limit);
    if (text != text_) SetText(text);
}

}  // namespace engine
