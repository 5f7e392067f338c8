#pragma once

#include <string>
#include <string_view>

#include "platform/scene/CallbackList.h"
#include "platform/scene/Handle.h"
#include "platform/scene/IPointerClickHandler.h"
#include "platform/scene/Selectable.h"

namespace Zarvek::Platform {

class Graphic;
class Label;

// A one-line text entry. A click focuses it; while focused, typed and pasted text is
// appended up to the character limit (characters, not bytes; 0 = none; line breaks are
// dropped), backspace removes one character, and Enter or a pointer going down elsewhere
// ends editing. Its text shows in the text label, the placeholder graphic shows while the
// text is empty. Enter also runs the submit listeners, after the end of editing (a form
// sends what was typed). Value-changed listeners run on every change, also one made by code; a
// listener may set the text again (the lobby upper-cases codes this way). The lobby's
// code entry is one.
class InputField : public Selectable, public IPointerClickHandler {
public:
    explicit InputField(Node& node) : Selectable(node) {}

    const std::string& Text() const { return _text; }
    // Cut to the character limit.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);

    Label* TextComponent() const { return _textLabel.Get(); }
    void SetTextComponent(Label* label);
    Graphic* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    CallbackList<const std::string&>& OnValueChanged() { return _onValueChanged; }
    CallbackList<const std::string&>& OnEndEdit() { return _onEndEdit; }
    CallbackList<const std::string&>& OnSubmit() { return _onSubmit; }

    bool IsFocused() const { return _focused; }
    void BeginEdit();
    void EndEdit();
    // Enter while focused: ends editing, then runs the submit listeners with the text.
    void Submit();
    // Editing input, routed here by the event system while the field is focused.
    void Append(std::string_view typed);
    void Backspace();

    void OnPointerClick(const PointerEvent& event) override;

protected:
    void OnDisable() override;

private:
    bool Assign(std::string text);
    void Changed();
    void UpdateVisuals();

    std::string _text;
    int _characterLimit = 0;
    bool _focused = false;
    Handle<Label> _textLabel;
    Handle<Graphic> _placeholder;
    CallbackList<const std::string&> _onValueChanged;
    CallbackList<const std::string&> _onEndEdit;
    CallbackList<const std::string&> _onSubmit;
};

} // namespace Zarvek::Platform
