/*
 * Applies an object's starting visibility and collision on creation, then repeats the visibility
 * and registers the object shortly after. awake() does the immediate part and schedules visible(),
 * which shares gameController::invisibles with objectVisibility.
 */
#include "timeline/gObject.h"

#include "engine/Physics.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "timeline/objectVisibility.h"

namespace {
const char* pascalBool(bool b) { return b ? "True" : "False"; }

// The colliders of `o` and of its descendants whose own active flags hold, depth first.
template <class C> void collect(engine::Object& o, std::vector<C*>& out) {
    // The starting object is included whatever its own flag says; only descendants are filtered,
    // and an inactive child cuts off its whole branch.
    for (C* c : o.getComponents<C>()) out.push_back(c);
    for (engine::Object* child : o.children())
        if (child->activeSelf()) collect(*child, out);
}
} // namespace

void gObject::describe(engine::ClassBuilder<gObject>& c) {
    ENGINE_FIELDS(c, isVisible, targetArrowOffest, isCollidable, allChildren);
}

void gObject::awake() {
    gameObject().setActive(isVisible);
    // Keep is needed because the line above may just have deactivated the object, and the
    // registration must still happen.
    invoke(&gObject::visible, 0.1f, engine::WhenInactive::Keep);
    collidable(isCollidable);
}

void gObject::visible() {
    engine::Object& self = gameObject();
    if (!objectVisibility::getInvisible(self.name())) {
        gameController::invisibles.emplace_back(&self);
        engine::log().info("Added " + self.name() + " to visibility list as " + pascalBool(isVisible));
    }
    self.setActive(isVisible);
    auto children = self.children();
    // Only direct children are switched; deeper objects keep their own flags.
    for (engine::Object* c : children) c->setActive(isVisible);
}

void gObject::collidable(bool /*col*/) {
    engine::Object& self = gameObject();
    auto* box = self.getComponent<engine::BoxCollider>();
    auto* mesh = self.getComponent<engine::MeshCollider>();
    // This also applies with allChildren: colliders on descendants alone are not enough to get
    // past here.
    if (!box && !mesh) return;
    if (allChildren) {
        std::vector<engine::BoxCollider*> boxes;
        std::vector<engine::MeshCollider*> meshes;
        collect(self, boxes);
        collect(self, meshes);
        for (auto* b : boxes) b->setEnabled(isCollidable);
        for (auto* m : meshes) m->setEnabled(isCollidable);
    } else if (box) {
        box->setEnabled(isCollidable);
    } else {
        mesh->setEnabled(isCollidable);
    }
    engine::log().info("Colliders on " + self.name() + " set to " + pascalBool(isCollidable));
}
