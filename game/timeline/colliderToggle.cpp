/*
 * Switches colliders when the step starts and remembers them, so that onDisable() can reverse
 * exactly those without searching again. The two lists are the only link between the two moments.
 */
#include "timeline/colliderToggle.h"

#include "engine/Physics.h"
#include "engine/World.h"

void colliderToggle::describe(engine::ClassBuilder<colliderToggle>& c) {
    ENGINE_FIELDS(c, useCollisions);
    ENGINE_FIELD(c, item, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, allChildren, restoreOnSceneEnd, boxes, meshes);
}

void colliderToggle::start() {
    auto& w = gameObject().world();
    engine::Object* target = w.find(item);
    if (!target) {
        w.log().warning("colliderToggle: no active object named \"" + item + "\"");
        return;
    }
    w.log().info("***Disable collision on " + target->name());
    boxes.clear();
    meshes.clear();
    if (!allChildren) {
        // The box collider takes precedence: when the object has both kinds, its mesh collider is
        // neither switched nor remembered.
        if (auto* box = target->getComponent<engine::BoxCollider>()) {
            box->setEnabled(useCollisions);
            boxes.emplace_back(box);
        } else if (auto* mesh = target->getComponent<engine::MeshCollider>()) {
            mesh->setEnabled(useCollisions);
            meshes.emplace_back(mesh);
        } else {
            w.log().warning("colliderToggle: " + target->path() + " has no box or mesh collider");
        }
        return;
    }
    for (auto* box : target->getComponentsInChildren<engine::BoxCollider>()) {
        box->setEnabled(useCollisions);
        boxes.emplace_back(box);
    }
    for (auto* mesh : target->getComponentsInChildren<engine::MeshCollider>()) {
        mesh->setEnabled(useCollisions);
        meshes.emplace_back(mesh);
    }
}

void colliderToggle::onDisable() {
    if (!restoreOnSceneEnd) return;
    // No earlier state is stored, only inverted: with useCollisions false, a collider that was
    // already off before the step is switched on here. References to destroyed colliders are
    // skipped.
    for (auto& box : boxes)
        if (box) box->setEnabled(!useCollisions);
    for (auto& mesh : meshes)
        if (mesh) mesh->setEnabled(!useCollisions);
}
