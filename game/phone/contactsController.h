#pragma once
// The phone's contact list, on its panel: the characters the learner has met. Its entries
// (`contactInfo`) are the children of `contacts`; each is hidden until a step adds it by name
// (addContact), which raises the contact icon's badge (home icon 3). Tapping an entry shows the
// information card `infoPanel` or opens the chat with that character.
//
// When created the first list takes `instance`, lists its entries (activating each, so that it
// takes its name and id at once) and hides them all: every contact is hidden until a step adds
// it, and one added stays. Each time the list is enabled the card is closed and 0.25 s later
// the contact icon's badge is cleared.
//
// The selected-contact record (currentPic, currentName, currentJob, currentBio,
// currentBackdrop) is what the card and the chat header show; entries fill it.
//
// Transcript ("phone"): "contact added: NAME", "contact card: NAME", "contact card closed".
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

class contactsController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(contactsController)
public:
    // Authored.
    engine::ObjectRef infoPanel; // the information card
    engine::ObjectRef contacts;  // parent of the contact entries

    // Derived: the children of `contacts`, in child order.
    std::vector<engine::ObjectRef> listOfContacts;

    // Shared.
    static inline engine::Ref<contactsController> instance;
    ENGINE_RESET(instance);
    static inline engine::ObjectRef infoWin;
    ENGINE_RESET(infoWin);
    static inline engine::ui::PictureRef currentPic;
    ENGINE_RESET(currentPic);
    static inline engine::ui::PictureRef currentBackdrop;
    ENGINE_RESET(currentBackdrop);
    static inline std::string currentName;
    ENGINE_RESET(currentName);
    static inline std::string currentJob;
    ENGINE_RESET(currentJob);
    static inline std::string currentBio;
    ENGINE_RESET(currentBio);

    static void describe(engine::ClassBuilder<contactsController>& c);
    void awake() override;
    void onEnable() override;

    // Logs "Added NM to contact list"; shows the first entry named `nm` and raises the contact
    // icon's badge. A name that no entry bears changes nothing else.
    static void addContact(const std::string& nm);
    // Closes the information card; bound to its close control.
    void hideInfo();
    void clearContacts();
    // Clears the contact icon's badge.
    void clearAlert();
};
