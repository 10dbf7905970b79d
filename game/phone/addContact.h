#pragma once
// A step that adds a contact to the phone's contact list before its first frame
// (contactsController::addContact with `nameToAdd`, a contact's name). It never advances the
// timeline. The timeline also adds the contacts of the steps before its start position.
#include "engine/Engine.h"

#include <string>

class addContact : public engine::Behaviour {
    ENGINE_BEHAVIOUR(addContact)
public:
    std::string nameToAdd;

    static void describe(engine::ClassBuilder<addContact>& c) { ENGINE_FIELDS(c, nameToAdd); }
    void start() override;
};
