#pragma once
// A one-line text input field. Selecting it (pressing it, or Selectable::select) starts an
// edit; while it is being edited, each frame's typed text (Input::typedText) is added, the key
// "backspace" removes the last character and "return" or "enter" ends the edit (key names in
// any letter case); moving the selection away ends it too. Ending an edit tells the onEndEdit listeners with
// the text.
//
// `characterLimit` (0: none) counts characters, not bytes. `contentType` filters what is
// typed: IntegerNumber keeps digits and a leading minus sign, DecimalNumber also one ".",
// Password keeps everything but shows it masked. The field writes what it shows into
// `textComponent` and hides `placeholder` while there is text.
#include "engine/ui/Selectable.h"

#include <string>

namespace engine::ui {

class Text;

enum class ContentType { Standard, Password, IntegerNumber, DecimalNumber };

class InputField : public Selectable {
    ENGINE_BEHAVIOUR(InputField)
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    std::vector<MessageCall> endEditCalls; // authored as "onEndEdit"; they get the text
    // Code listeners.
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    static void describe(ClassBuilder<InputField>& c);

    const std::string& text() const { return m_text; }
    // Replaces the text (cut to the limit) and tells the onValueChanged listeners if it changed.
    void setText(const std::string& text);
    bool isFocused() const { return m_focused; }
    // The text as the field shows it (masked for passwords).
    std::string shownText() const;

    void onSelect() override;
    void onDeselect() override;
    void onEnable() override;
    void update() override;

private:
    void show();
    void endEdit();
    std::string filter(const std::string& typed, const std::string& base) const;

    std::string m_text; // authored as "text"
    bool m_focused = false;
};

ENGINE_ENUM_NAMES(ContentType, Standard, Password, IntegerNumber, DecimalNumber)

} // namespace engine::ui
