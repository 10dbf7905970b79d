/*
 * Keeps one conversation list per contact and posts into them by copying templates. awake builds
 * chatList in contact order, so one index serves the contact entry, its list and currentId.
 * showChat makes the list of currentId the visible one and the scroll view's content, and takes
 * the header from the fields contactInfo fills in contactsController. The posting methods fetch a
 * list through conversation, which logs a bad id, append a copy with post and finish with
 * scrollChat.
 */
#include "phone/chatController.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "hud/tools.h"
#include "phone/chatMessage.h"
#include "phone/contactInfo.h"
#include "phone/contactsController.h"

#include <fmt/format.h>

namespace {

std::vector<engine::Object*> liveChildren(const engine::Object& list) {
    std::vector<engine::Object*> out;
    // An object marked for destruction can still be among the children; leaving it out keeps a
    // removed prompt from counting as the last item.
    for (engine::Object* c : list.children())
        if (!c->isDestroying()) out.push_back(c);
    return out;
}

// A copy of `tmpl` named `name`, active, at the end of `list`, at its own local placement.
engine::Object* post(const engine::ObjectRef& tmpl, engine::Object& list, const char* name,
                     const char* field) {
    engine::Object* original = tmpl.get();
    if (!original) {
        engine::guardFailed(fmt::format("the chat posted nothing: chatController.{} is not set", field),
                            fmt::format("give it the template of the chat's {}", name));
        return nullptr;
    }
    engine::Object& copy = tools::placeCopy(*original, &list);
    copy.setName(name);
    return &copy;
}

// Older messages fade as a character's new one arrives; spacers keep their looks.
void dim(const engine::Object& list) {
    const auto items = liveChildren(list);
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::Object* item = items[i];
        if (item->name() == "spacer") continue;
        auto* image = item->getComponent<engine::ui::Image>();
        if (!image) continue;
        // Spacers keep their colour but still take up a position. With message A, message B and a
        // spacer, the spacer is 0 from the end, so B gets 0.7 and A 0.4.
        const std::size_t fromEnd = items.size() - 1 - i;
        const float alpha = fromEnd == 0 ? 0.85f : fromEnd == 1 ? 0.7f : 0.4f;
        image->color = {0.9f, 0.9f, 0.7f, alpha};
    }
}

// Left and top insets 0 from the parent's edges, keeping the current width and height.
void pinTopLeft(engine::Object& list) {
    auto& r = engine::ui::RectTransform::of(list);
    // The size is read before the anchors change, since with stretched anchors it depends on them.
    // Once both anchors meet in one point, sizeDelta is the size itself.
    const glm::vec2 size = r.size();
    r.anchorMin = r.anchorMax = {0, 1};
    r.sizeDelta = size;
    // The anchored position places the pivot, so it is offset by the pivot's share of the size: a
    // 300 by 200 list with pivot (0.5, 0.5) goes to (150, -100), which puts its corner on the
    // parent's.
    r.setAnchoredPosition({size.x * r.pivot.x, -size.y * (1 - r.pivot.y)});
}

std::string contactName(const engine::Object& entry) {
    // The authored name is read from the component, so the list gets the right name even if
    // contactInfo has not yet renamed its entry.
    if (auto* info = entry.getComponent<contactInfo>(); info && !info->name.empty()) return info->name;
    return entry.name();
}

} // namespace

void chatController::describe(engine::ClassBuilder<chatController>& c) {
    ENGINE_FIELDS(c, message, pMessage, clicker, spacer, chat, chatStack, pic, name, backdrop, contactList);
}

void chatController::awake() {
    // chatList is shared and indexed by contact; lists left from an earlier chat would shift every
    // id.
    chatList.clear();
    engine::Object* contacts = contactList.get();
    if (!contacts) return;
    engine::Object* tmpl = chat.get();
    engine::Object* stack = chatStack.get();
    if (!engine::guard(tmpl && stack,
                       "the chat has no conversation lists: chatController.chat or chatStack is not set",
                       "give the chat a conversation list template (chat) and the scroll view that holds the "
                       "lists (chatStack)"))
        return;
    for (engine::Object* entry : contacts->children()) {
        engine::Object& list = tools::placeCopy(*tmpl, stack);
        list.setName(contactName(*entry));
        chatList.emplace_back(&list);
    }
}

void chatController::onEnable() { showChat(); }

engine::Object* chatController::conversation(std::int32_t id) {
    engine::Object* list = id >= 0 && id < static_cast<std::int32_t>(chatList.size())
                               ? chatList[static_cast<std::size_t>(id)].get()
                               : nullptr;
    if (!list)
        engine::guardFailed(
            fmt::format("the chat has no conversation {}", id),
            "give chatController.contactList one contact per chat id, in the order of the chat "
            "characters");
    return list;
}

// Same range test as conversation, but without logging, so callers can ask whether there is a
// current list.
engine::Object* chatController::getCurrentChat() {
    return currentId >= 0 && currentId < static_cast<std::int32_t>(chatList.size())
               ? chatList[static_cast<std::size_t>(currentId)].get()
               : nullptr;
}

void chatController::setCharacter(std::int32_t id) {
    currentId = id;
    showChat();
}

void chatController::showChat() {
    engine::Object* list = conversation(currentId);
    if (!list) return;
    if (engine::Object* contacts = contactList.get())
        if (engine::Object* entry = contacts->child(static_cast<std::size_t>(currentId)))
            if (auto* info = entry->getComponent<contactInfo>()) info->updateController();
    if (auto* p = pic.get()) p->picture = contactsController::currentPic;
    if (auto* n = name.get()) n->text = contactsController::currentName;
    if (auto* b = backdrop.get()) b->picture = contactsController::currentBackdrop;
    for (const engine::ObjectRef& other : chatList)
        if (engine::Object* o = other.get()) o->setActive(false);
    if (engine::Object* stack = chatStack.get())
        if (auto* view = stack->getComponent<engine::ui::ScrollView>())
            view->content = &engine::ui::RectTransform::of(*list);
    list->setActive(true);
}

void chatController::addMessage(std::int32_t id, const std::string& mess) {
    // Checked before currentId changes, so a bad id leaves the current conversation as it was.
    if (!conversation(id)) return;
    if (id != currentId) {
        currentId = id;
        showChat();
    }
    engine::Object* list = conversation(currentId);
    // Dimmed before the new bubble is added, so the newest of the old messages gets 0.85 and the
    // new one keeps the template's colour.
    dim(*list);
    engine::Object* bubble = post(message, *list, "message", "message");
    if (!bubble) return;
    pinTopLeft(*list);
    if (auto* text = bubble->getComponent<chatMessage>()) text->addMessage(mess);
    scrollChat();
    gameObject().world().transcript().add("chat", list->name() + ": " + mess);
}

void chatController::playerMessage(const std::string& mess) {
    engine::Object* list = conversation(currentId);
    if (!list) return;
    engine::Object* row = post(pMessage, *list, "playerMessage", "pMessage");
    if (!row) return;
    if (engine::Object* container = row->child(0)) {
        auto& own = engine::ui::RectTransform::of(*container);
        const auto& listRect = engine::ui::RectTransform::of(*list);
        // The container takes its width and horizontal position from the list as it is now; its
        // vertical position is kept.
        own.sizeDelta.x = listRect.size().x;
        own.setAnchoredPosition({listRect.anchoredPosition().x, own.anchoredPosition().y});
        if (engine::Object* bubble = container->child(0))
            if (auto* text = bubble->getComponent<chatMessage>()) text->playerMessage(row, mess);
    }
    scrollChat();
    gameObject().world().transcript().add("chat", "you: " + mess);
}

void chatController::addContinue() {
    engine::Object* list = conversation(currentId);
    if (!list || !post(clicker, *list, "continue", "clicker")) return;
    scrollChat();
    gameObject().world().transcript().add("chat", "continue");
}

void chatController::removeContinue() {
    engine::Object* list = conversation(currentId);
    if (!list) return;
    const auto items = liveChildren(*list);
    // The prompt is not looked up by name: whatever is last goes, so call this while the prompt is
    // still the last item. The spacer is added even to an empty list.
    if (!items.empty()) items.back()->destroy();
    addSpacer();
}

void chatController::addSpacer() {
    engine::Object* list = conversation(currentId);
    if (!list || !post(spacer, *list, "spacer", "spacer")) return;
    scrollChat();
}

void chatController::scrollChat() {
    engine::Object* stack = chatStack.get();
    if (!stack) return;
    // The layout is brought up to date first; otherwise the scroll would stop at the bottom as it
    // was before the new item.
    engine::ui::refreshLayout(*stack);
    if (auto* view = stack->getComponent<engine::ui::ScrollView>()) view->scrollToBottom();
}
