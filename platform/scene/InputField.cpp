/*
 * Holds the text of an entry field and passes changes on to the label, the placeholder and the
 * listeners. Typed and code-made edits alike end in Assign, which reports whether the text really
 * changed. Focus is recorded both here and in the event system, so BeginEdit and EndEdit update
 * the two together.
 */
#include "platform/scene/InputField.h"

#include <algorithm>
#include <utility>

#include "platform/scene/EventSystem.h"
#include "platform/scene/Label.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Utf8.h"

namespace Zarvek::Platform {

bool InputField::Assign(std::string text) {
    // Cutting comes before comparing, so typing F into a full five-character field holding ABCDE
    // gives ABCDE again and notifies nobody.
    if (_characterLimit > 0) {
        text.resize(Utf8::PrefixBytes(text, static_cast<std::size_t>(_characterLimit)));
    }
    if (text == _text) {
        return false;
    }
    _text = std::move(text);
    UpdateVisuals();
    return true;
}

void InputField::Changed() {
    // Listeners get a snapshot: one of them may set the text again while others still run.
    const std::string snapshot = _text;
    _onValueChanged.Invoke(snapshot);
}

void InputField::SetText(std::string text) {
    if (Assign(std::move(text))) {
        Changed();
    }
}

void InputField::SetTextWithoutNotify(std::string text) {
    Assign(std::move(text));
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(limit, 0);
    // Setting the same text again cuts it to the new limit; listeners hear of it only if something
    // was lost.
    SetText(_text);
}

void InputField::SetTextComponent(Label* label) {
    _textLabel = Handle<Label>(label);
    UpdateVisuals();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = Handle<Graphic>(placeholder);
    UpdateVisuals();
}

void InputField::UpdateVisuals() {
    if (Label* label = _textLabel.Get()) {
        label->SetText(_text);
    }
    if (Graphic* placeholder = _placeholder.Get()) {
        placeholder->SetEnabled(_text.empty());
    }
}

void InputField::Append(std::string_view typed) {
    if (!_focused) {
        return;
    }
    std::string text = _text;
    for (char c : typed) {
        // Testing single bytes cannot split a character, as UTF-8 never uses these values inside a
        // longer sequence.
        if (c != '\n' && c != '\r') {
            text.push_back(c);
        }
    }
    SetText(std::move(text));
}

void InputField::Backspace() {
    if (!_focused || _text.empty()) {
        return;
    }
    std::string text = _text;
    Utf8::RemoveLastCodePoint(text);
    SetText(std::move(text));
}

void InputField::BeginEdit() {
    if (_focused || !IsActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    _focused = true;
    if (EventSystem* events = GetScene().Events()) {
        events->SetFocusedField(this);
    }
}

void InputField::EndEdit() {
    if (!_focused) {
        return;
    }
    // Cleared before anything else is called, so a nested EndEdit returns at once and the
    // listeners run once.
    _focused = false;
    // Another field may already hold the focus, which must then stay with it.
    if (EventSystem* events = GetScene().Events(); events && events->FocusedField() == this) {
        events->SetFocusedField(nullptr);
    }
    const std::string snapshot = _text;
    _onEndEdit.Invoke(snapshot);
}

void InputField::Submit() {
    if (!_focused) {
        return;
    }
    EndEdit();
    // Copied after EndEdit, whose listeners may have changed the text.
    const std::string snapshot = _text;
    _onSubmit.Invoke(snapshot);
}

void InputField::OnPointerClick(const PointerEvent&) {
    BeginEdit();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    EndEdit();
}

} // namespace Zarvek::Platform
