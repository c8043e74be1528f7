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
// and the placeholder shows while it is empty.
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

    // A tap gives the field focus.
    void OnPointerClick(const PointerEvent& event) override;

    void DescribeFields(Fields& fields) override;

protected:
    void OnCreate() override;

private:
    bool Accepts(std::string_view character, std::size_t position) const;
    void Show();

    std::string text_;
    int characterLimit_ = 0;
};

}  // namespace engine
