/*
 * Fills one entry of the contact list from its authored fields and passes them on to the contact
 * card and the chat. The static fields of contactsController are the link: updateController
 * overwrites them with this contact, so it has to run before anything reads them. openChat selects
 * the conversation by contactId, then has the phone shell open the chat.
 */
#include "phone/contactInfo.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/PanelAnimation.h"
#include "phone/appManager.h"
#include "phone/chatController.h"
#include "phone/contactsController.h"

#include <fmt/format.h>

namespace {
// Finds a component on the entry's child at a fixed position. A missing one is logged and gives
// null, so the caller skips that part and still fills the others.
template <class T> T* part(engine::Object& entry, std::size_t index, const char* kind) {
    engine::Object* child = entry.child(index);
    T* found = child ? child->getComponent<T>() : nullptr;
    if (!found)
        engine::guardFailed(fmt::format("contact entry {} shows no {}: its child {} has no {}", entry.path(),
                                        index == 2   ? "name"
                                        : index == 3 ? "job"
                                                     : "picture",
                                        index, kind),
                            "lay the entry out as the contact list expects: child 2 a Text (the name), "
                            "child 3 a Text (the job), child 4 an Image (the picture)");
    return found;
}
} // namespace

void contactInfo::describe(engine::ClassBuilder<contactInfo>& c) {
    ENGINE_FIELDS(c, pic, name, job, bio, background);
    ENGINE_MESSAGES(c, showInfo, openChat);
}

void contactInfo::awake() {
    updateController();
    takeNameAndId();
}

void contactInfo::takeNameAndId() {
    engine::Object& entry = gameObject();
    if (auto* text = part<engine::ui::Text>(entry, 2, "Text")) text->text = name;
    // An entry without an authored name keeps its object name, which the chat also falls back on
    // for its list.
    if (!name.empty()) entry.setName(name);
    if (auto* text = part<engine::ui::Text>(entry, 3, "Text")) text->text = job;
    if (auto* image = part<engine::ui::Image>(entry, 4, "Image")) image->picture = pic;
    // The position among the siblings is the chat id, because the chat builds its lists in the
    // same order; reordering the entries afterwards would break the match.
    contactId = entry.siblingIndex();
}

void contactInfo::updateController() {
    contactsController::currentPic = pic;
    contactsController::currentName = name;
    contactsController::currentJob = job;
    contactsController::currentBio = bio;
    contactsController::currentBackdrop = background;
}

void contactInfo::showInfo() {
    updateController();
    if (engine::Object* card = contactsController::infoWin.get()) {
        card->setActive(true);
        appManager::shows("contact card: " + name);
    }
}

void contactInfo::openChat() {
    // Set before the chat opens, because its onEnable shows whichever conversation currentId
    // names.
    chatController::currentId = contactId;
    startRoutine(startChat());
}

engine::Routine contactInfo::startChat() {
    if (engine::Object* panel = appManager::currentApp.get()) engine::ui::setVisible(*panel, false);
    // Gives the current panel time to slide away; 0.5 s is also the initial appManager::wipeSpeed.
    // After that, id 2 opens the chat.
    co_await engine::waitSeconds(0.5f);
    if (engine::Object* apps = gameObject().world().find("Apps")) apps->sendMessage("appClicked", 2);
}
