#pragma once
// One entry of the contact list (a child of contactsController.contacts): a character's
// picture, name, job, biography and chat background. Its child 2 shows the name (a Text),
// child 3 the job (a Text) and child 4 the picture (an Image); its buttons send "showInfo" and
// "openChat" to it.
//
// When created it fills the selected-contact record (so the last entry created is selected at
// first) and takes its name and id: it writes its name into child 2 and renames its own object
// to `name` (the name steps add it by), its job into child 3, its picture into child 4, and takes
// its sibling index as `contactId`, which is its chat id. The contact list has it do so too, so
// an entry hidden before it ever ran is named all the same.
//
// openChat: the current panel slides away and 0.5 s later the object "Apps" is told
// "appClicked" with 2 (the chat), showing this contact's conversation.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>

class contactInfo : public engine::Behaviour {
    ENGINE_BEHAVIOUR(contactInfo)
public:
    // Authored.
    engine::ui::PictureRef pic;
    std::string name;
    std::string job;
    std::string bio;
    engine::ui::PictureRef background; // the chat's background with this contact

    // Derived.
    std::int32_t contactId = 0;

    static void describe(engine::ClassBuilder<contactInfo>& c);
    void awake() override;

    // Writes name, job and picture into the entry's children, renames the entry to `name` and
    // takes its sibling index as contactId.
    void takeNameAndId();
    // Copies this contact into the selected-contact record.
    void updateController();
    // Selects this contact and opens the information card.
    void showInfo();
    // Makes this contact's conversation the current one and opens the chat.
    void openChat();

private:
    engine::Routine startChat();
};
