#pragma once
// An authored listener of a UI control: a named message sent to an object when the control
// fires (a button is clicked, a check box changes, an input field ends its edit). The message
// reaches every behaviour on the target that handles the name, exactly like
// Object::sendMessage, so an inactive target gets nothing.
//
// In a level file a call is a map:
//   onClick:
//     - {target: HUD, message: yesButtonEvent}
//     - {target: Phone/Apps, message: appClicked, argument: 2}
// `argument` is optional; it is read as a whole number, a number, true/false, or else text.
// Without one, a control that has a value (a check box's new state, a field's text) sends
// that value; a handler that takes no argument ignores it.
#include "engine/Fields.h"
#include "engine/Value.h"

#include <string>
#include <vector>

namespace engine {

struct MessageCall {
    ObjectRef target;
    std::string message;
    Value argument; // none: the control's own value, if it has one
};

// Sends each call in order; `value` is the control's value for calls without an argument.
void sendCalls(const std::vector<MessageCall>& calls, const Value& value = {});

template <> struct FieldTraits<MessageCall> {
    static constexpr bool hasRefs = true;
    static std::string typeName() { return "message call"; }
    static void remap(MessageCall& c, const RefRemap& m) { FieldTraits<ObjectRef>::remap(c.target, m); }
    static std::string show(const MessageCall& c);
    static bool read(MessageCall& c, const FieldSource& s, FieldErrors& e);
};

} // namespace engine
