/*
 * Copies the selected contact's shared record when enabled; a later selection appears only after
 * the card is enabled again.
 */
#include "phone/addInfo.h"

#include "phone/contactsController.h"

void addInfo::onEnable() {
    if (auto* t = name.get()) t->text = contactsController::currentName;
    if (auto* t = job.get()) t->text = contactsController::currentJob;
    if (auto* t = bio.get()) t->text = contactsController::currentBio;
    if (auto* i = pic.get()) i->picture = contactsController::currentPic;
}
