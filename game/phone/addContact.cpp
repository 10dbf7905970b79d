/*
 * Hands its name to the contact list once, in start.
 */
#include "phone/addContact.h"

#include "phone/contactsController.h"

void addContact::start() { contactsController::addContact(nameToAdd); }
