/*
 * Reveals phone contacts by name and keeps the contact icon's badge in step. At creation the
 * entries are collected and named, then hidden; later addContact, being static, reaches the list
 * through the shared instance and shows the entry whose object name matches. That match depends on
 * the naming done at creation, so the order there matters. Enabling the panel closes the card at
 * once and drops the badge a moment later.
 */
#include "phone/contactsController.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "phone/appManager.h"
#include "phone/contactInfo.h"

void contactsController::describe(engine::ClassBuilder<contactsController>& c) {
    ENGINE_FIELDS(c, infoPanel, contacts);
    ENGINE_MESSAGES(c, hideInfo);
}

void contactsController::awake() {
    if (!instance) instance = this;
    listOfContacts.clear();
    if (engine::Object* list = contacts.get())
        for (engine::Object* entry : list->children()) {
            entry->setActive(true);
            // addContact compares object names, so the entry must carry its contact's name before
            // any step asks for it.
            if (auto* info = entry->getComponent<contactInfo>()) info->takeNameAndId();
            listOfContacts.emplace_back(entry);
        }
    infoWin = infoPanel;
    clearContacts();
}

void contactsController::onEnable() {
    if (engine::Object* card = infoPanel.get()) card->setActive(false);
    invoke(&contactsController::clearAlert, 0.25f);
}

void contactsController::addContact(const std::string& nm) {
    engine::log().info("Added " + nm + " to contact list");
    contactsController* c = instance.get();
    if (!engine::guard(c != nullptr,
                       "contactsController.addContact added nobody: the phone has no contact list",
                       "give the contact list's panel a contactsController"))
        return;
    // The first match ends the search: a second entry with the same name is never reached, and
    // adding a name again raises the badge again.
    for (const engine::ObjectRef& ref : c->listOfContacts) {
        engine::Object* entry = ref.get();
        if (!entry || entry->name() != nm) continue;
        entry->setActive(true);
        appManager::shows("contact added: " + nm);
        appManager::addAlert(3);
        engine::ui::refreshLayout(c->gameObject());
        return;
    }
}

void contactsController::hideInfo() {
    engine::Object* card = infoPanel.get();
    if (!card || !card->activeSelf()) return;
    card->setActive(false);
    appManager::shows("contact card closed");
}

void contactsController::clearContacts() {
    for (const engine::ObjectRef& ref : listOfContacts)
        if (engine::Object* entry = ref.get()) entry->setActive(false);
}

void contactsController::clearAlert() { appManager::clearAlert(3); }
