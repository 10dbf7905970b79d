/*
 * Sends a control's authored messages and converts them from and to text. Reading picks the
 * argument's type from its spelling, and sending puts the control's value in place of an argument
 * that was left out.
 */
#include "engine/ui/MessageCall.h"

#include "engine/Object.h"

#include <charconv>

namespace engine {

void sendCalls(const std::vector<MessageCall>& calls, const Value& value) {
    // A call may destroy or re-author the control; walk a copy.
    const auto copy = calls;
    // Calls whose target is gone are skipped; the rest still go out in order.
    for (const auto& c : copy)
        if (Object* o = c.target.get())
            o->sendMessage(c.message,
                           std::holds_alternative<std::monostate>(c.argument) ? value : c.argument);
}

std::string FieldTraits<MessageCall>::show(const MessageCall& c) {
    std::string arg;
    if (auto i = std::get_if<int>(&c.argument))
        arg = std::to_string(*i);
    else if (auto f = std::get_if<float>(&c.argument))
        arg = fmt::format("{}", *f);
    else if (auto b = std::get_if<bool>(&c.argument))
        arg = *b ? "true" : "false";
    else if (auto t = std::get_if<std::string>(&c.argument))
        arg = '"' + *t + '"';
    // Text arguments are quoted, so the text "2" shows differently from the number 2; a call
    // without an argument shows empty brackets.
    return FieldTraits<ObjectRef>::show(c.target) + "." + c.message + "(" + arg + ")";
}

bool FieldTraits<MessageCall>::read(MessageCall& c, const FieldSource& s, FieldErrors& e) {
    // Resetting first keeps an earlier argument from surviving when the new map has none.
    c = MessageCall{};
    if (s.kind() != FieldSource::Kind::Map) {
        detail::wrongType(s, "a map with target and message", e);
        return false;
    }
    auto target = s.member("target");
    auto message = s.member("message");
    if (!target || !message) {
        e.add(s, "a message call needs both target and message");
        return false;
    }
    bool ok = FieldTraits<ObjectRef>::read(c.target, *target, e);
    // The read stands before `&& ok`, so a bad target does not stop the message from being read
    // and its errors reported too.
    ok = FieldTraits<std::string>::read(c.message, *message, e) && ok;
    if (auto arg = s.member("argument"); arg && arg->kind() != FieldSource::Kind::Null) {
        if (arg->kind() != FieldSource::Kind::Scalar) {
            detail::wrongType(*arg, "a single value", e);
            return false;
        }
        const std::string t = arg->scalar();
        int i = 0;
        float f = 0;
        const char* end = t.data() + t.size();
        // A number must use up the whole scalar: "2" is an int, "2.5" stops the int parse at the
        // point and becomes a float, and "2 apples" stays text. A whole number too large for int
        // also falls through to float.
        if (auto [p, ec] = std::from_chars(t.data(), end, i); ec == std::errc() && p == end && !t.empty())
            c.argument = i;
        else if (auto [q, ec2] = std::from_chars(t.data(), end, f);
                 ec2 == std::errc() && q == end && !t.empty())
            c.argument = f;
        else if (t == "true" || t == "false")
            c.argument = t == "true";
        else
            c.argument = t;
    }
    return ok;
}

} // namespace engine
