/*
 * Finds objects by name, tests what lies under the pointer, normalises UI copies and relocates the
 * player or the world in VR. The name searches are thin wrappers over findActive and indexOf. Both
 * VR operations begin with a blink; vrRotate turns the scenery rather than the player, so a spot
 * inside that scenery has to be read by vrMover after the turn.
 */
#include "hud/tools.h"

#include "engine/Camera.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "flow/gameController.h"
#include "hud/screenFader.h"
#include "player/VR_Controller.h"
#include "player/playerController.h"

#include <cmath>

namespace {

engine::Object* findActive(engine::Object& o, const std::string& nm) {
    // An inactive object ends the search of its whole branch, since nothing beneath it can be
    // active in the hierarchy.
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name() == nm) return &o;
    for (engine::Object* c : o.children())
        if (engine::Object* found = findActive(*c, nm)) return found;
    return nullptr;
}

template <class List> std::int32_t indexOf(const List& buttons, const std::string& nm) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = buttons[i].get();
        // Empty references are skipped but keep their place in the count, so the result still
        // indexes the caller's vector.
        if (!b) continue;
        engine::Object* o = nullptr;
        // Chosen at compile time: a component leads to its object through gameObject(), while an
        // object reference already is the object.
        if constexpr (requires { b->gameObject(); })
            o = &b->gameObject();
        else
            o = b;
        if (o->name() == nm) return static_cast<std::int32_t>(i);
    }
    return 0;
}

} // namespace

engine::Object* tools::getChild(engine::Object* go, const std::string& nm) {
    engine::Object* found = go ? findActive(*go, nm) : nullptr;
    if (!found) engine::log().warning("getChild can't find " + nm);
    return found;
}

std::int32_t tools::getButtonId(const std::vector<engine::Ref<engine::ui::Button>>& buttons,
                                const std::string& nm) {
    return indexOf(buttons, nm);
}

std::int32_t tools::getButtonId(const std::vector<engine::ObjectRef>& buttons, const std::string& nm) {
    return indexOf(buttons, nm);
}

engine::Camera* tools::getCurrentCamera(engine::Object*) {
    for (engine::Camera* c : engine::world().findObjectsOfType<engine::Camera>())
        if (c->isActiveAndEnabled()) return c;
    return engine::Camera::main();
}

bool tools::isPointerOverUIObject() {
    auto* es = engine::ui::EventSystem::current();
    if (!es) return false;
    auto hits = es->raycastAll(engine::world().input().pointerPosition());
    // Only the front hit counts, so an untagged element lying over a tagged one gives false.
    return !hits.empty() && hits.front().object->compareTag("UI");
}

void tools::resetRectScale(engine::Object* go) {
    if (go) go->transform().setLocalScale({1, 1, 1});
}

engine::Object& tools::placeCopy(const engine::Object& tmpl, engine::Object* list) {
    engine::Object& copy = tmpl.world().instantiate(tmpl, list);
    copy.setActive(true);
    resetRectScale(&copy);
    return copy;
}

void tools::vrMover(engine::Object* pos, engine::Object*) {
    screenFader::blink();
    if (!pos) return;
    glm::vec3 spot = pos->transform().position();
    engine::Object* player = playerController::player.get();
    // With the player at height 1.2 and a spot at (3, 0, 5), the move goes to (3, 1.2, 5) while
    // destination keeps (3, 0, 5). Without a player object the spot's own height is used.
    float height = player ? player->transform().position().y : spot.y;
    playerController::movePlayer({spot.x, height, spot.z});
    playerController::destination = spot;
}

float tools::yaw(const glm::quat& rotation) {
    glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

void tools::vrRotate(engine::Object* pos, engine::Object* target) {
    screenFader::blink();
    auto& w = engine::world();
    engine::Object* worldGroup = w.find("World Group");
    engine::Object* helper = VR_Controller::transformer.get();
    engine::Object* cam = gameController::vrCam.get();
    if (!worldGroup || !helper || !pos || !target || !cam) {
        w.log().warning(
            "vrRotate: needs \"World Group\", the alignment object, the headset camera and both objects");
        return;
    }
    engine::Transform& t = helper->transform();
    t.setRotation(glm::quat(1, 0, 0, 0));
    // The position has to be set before lookAt, which aims from where the helper stands.
    t.setPosition(pos->transform().position());
    t.lookAt(target->transform().position(), {0, 1, 0});
    float a = yaw(t.rotation());
    float b = yaw(cam->transform().rotation());
    // If the target lies at heading 30 and the camera faces 90, the world turns by 60 and the
    // target ends up at 90.
    worldGroup->transform().rotateAround(pos->transform().position(), {0, 1, 0}, b - a);
}
