/*
 * Shows or hides an object by name, using the shared registry for objects the world search does
 * not return.
 */
#include "timeline/objectVisibility.h"

#include "engine/World.h"
#include "flow/gameController.h"

void objectVisibility::describe(engine::ClassBuilder<objectVisibility>& c) {
    ENGINE_FIELD(c, objectName, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, isVisible);
}

void objectVisibility::visible(bool viz) {
    engine::Object* target = engine::world().find(objectName);
    if (!target) target = getInvisible(objectName);
    if (!target) {
        engine::log().info("--- objectVisibility can't find " + objectName);
        return;
    }
    // The children's own flags are set too, so showing the target also reveals children hidden
    // individually.
    auto children = target->children();
    for (engine::Object* c : children) c->setActive(viz);
    gameController::invisibles.emplace_back(target);
    target->setActive(viz);
}

engine::Object* objectVisibility::getInvisible(const std::string& nm) {
    // Entries whose object no longer exists are passed over.
    for (auto& ref : gameController::invisibles)
        if (engine::Object* o = ref.get(); o && o->name() == nm) return o;
    return nullptr;
}
