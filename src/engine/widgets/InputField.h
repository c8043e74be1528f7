#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/Signal.h"

namespace engine {

class Fields;
class Label;

// A one-line text entry. Whatever reaches the text, typed or set by code,
// passes the content rule and the character limit; the text label shows it
// and the placeholder shows while it is empty. A tap gives it focus (unless
// a canvas group above it is not interactable); while it has focus it takes
// the keyboard's text, shows what an input method is composing after the
// text, deletes with Backspace, and ends editing on Return or on a tap
// elsewhere.
class InputField : public Component, public PointerClickHandler {
public:
    enum class ContentType {
        Standard,
        // Digits, with one minus sign allowed in front.
        IntegerNumber,
    };

    Handle<Label> textComponent;
    Handle<Label> placeholder;
    ContentType contentType = ContentType::Standard;

    // Raised with the text when editing ends.
    Signal<const std::string&> onEndEdit;

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    // In characters (code points, not bytes); 0 is no limit. Lowering it cuts the text.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    // What the keyboard sends while the field has focus: each character is
    // appended when the rules allow it.
    void Type(std::string_view typed);
    // Focus leaves the field (done key, tap elsewhere): editing ends.
    void EndEdit();
    // The last character goes.
    void DeleteBackward();
    bool IsEditing() const { return editing_; }

    // A tap gives the field focus.
    void OnPointerClick(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    bool Accepts(std::string_view character, std::size_t position) const;
    void Show();

    // Focus was lost without EndEdit (another control took it).
    void Unfocused();

    std::string text_;
    std::string composition_;
    int characterLimit_ = 0;
    bool editing_ = false;
};

}  // namespace engine
