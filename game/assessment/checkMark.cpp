/*
 * Finds a checklist once, in awake, and passes it a single tick, either at once or from onDisable
 * when `reveal` is set. Both routes go through tick, whose flag absorbs repeated disabling.
 */
#include "assessment/checkMark.h"

#include "assessment/checkList.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "timeline/objectVisibility.h"

#include <fmt/format.h>

void checkMark::describe(engine::ClassBuilder<checkMark>& c) {
    ENGINE_FIELD(c, checklistName, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, itemToCheckOff, reveal);
}

void checkMark::awake() {
    engine::Object* found = gameObject().world().find(checklistName);
    if (!found) found = objectVisibility::getInvisible(checklistName);
    checklist = found;
    list = found ? found->getComponent<checkList>() : nullptr;
    engine::guard(list.get() != nullptr,
                  fmt::format("checkMark on {} ticks nothing: no checklist {}", gameObject().path(),
                              engine::detail::quote(checklistName)),
                  "set checklistName to the name of the object carrying the checkList");
    if (!reveal) tick();
}

void checkMark::onDisable() {
    if (reveal) tick();
}

void checkMark::tick() {
    if (m_ticked) return;
    // Set before the list is looked at, so the one tick is spent even when no checklist was found
    // or it has gone since awake.
    m_ticked = true;
    if (checkList* l = list.get()) l->checkMark(itemToCheckOff);
}
