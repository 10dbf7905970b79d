/*
 * Looks up an object by name when created and sends it a message, leaving the receiver's own
 * checkDone to decide whether the list is complete enough to finish.
 */
#include "assessment/checkListFinished.h"

#include "engine/Guard.h"
#include "engine/World.h"

#include <fmt/format.h>

void checkListFinished::awake() {
    engine::Object* list = gameObject().world().find(checklistName);
    if (engine::guard(list != nullptr,
                      fmt::format("checkListFinished on {} finished nothing: no active object {}",
                                  gameObject().path(), engine::detail::quote(checklistName)),
                      "set checklistName to the name of the object carrying the checkList"))
        list->sendMessage("checkDone");
}
