#include "phone/chatController.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "hud/tools.h"
#include "phone/chatMessage.h"

#include <fmt/format.h>

void chatController::describe(engine::ClassBuilder<chatController>& c) {
    ENGINE_FIELDS(c, message, pMessage, chatStack);
}

void chatController::awake() {
    chatList.clear();
    if (engine::Object* stack = chatStack.get())
        for (engine::Object* list : stack->children()) chatList.emplace_back(list);
}

engine::Object* chatController::conversation(std::int32_t id) {
    engine::Object* list = id >= 0 && id < static_cast<std::int32_t>(chatList.size())
                               ? chatList[static_cast<std::size_t>(id)].get()
                               : nullptr;
    if (!list)
        engine::guardFailed(fmt::format("the chat has no conversation {}", id),
                            "give chatController.chatStack one conversation list per contact");
    return list;
}

namespace {
// A copy of `tmpl` named `name`, active, at the end of `list`, at its own local placement.
engine::Object* post(const engine::ObjectRef& tmpl, engine::Object* list, const char* name,
                     const char* field) {
    engine::Object* original = tmpl.get();
    if (!original) {
        engine::guardFailed(fmt::format("the chat posted nothing: chatController.{} is not set", field),
                            fmt::format("give it the template of the chat's {}", name));
        return nullptr;
    }
    engine::Object& copy = tools::placeCopy(*original, list);
    copy.setName(name);
    return &copy;
}

void write(engine::Object* bubble, const std::string& mess) {
    if (auto* text = bubble ? bubble->getComponent<chatMessage>() : nullptr) text->addMessage(mess);
}
} // namespace

void chatController::addMessage(std::int32_t id, const std::string& mess) {
    currentId = id;
    engine::Object* list = conversation(id);
    if (!list) return;
    engine::Object* bubble = post(message, list, "message", "message");
    if (!bubble) return;
    write(bubble, mess);
    gameObject().world().transcript().add("chat", list->name() + ": " + mess);
}

void chatController::playerMessage(const std::string& mess) {
    engine::Object* list = conversation(currentId);
    if (!list) return;
    engine::Object* row = post(pMessage, list, "playerMessage", "pMessage");
    if (!row) return;
    engine::Object* container = row->child(0);
    write(container ? container->child(0) : nullptr, mess);
    gameObject().world().transcript().add("chat", "you: " + mess);
}
