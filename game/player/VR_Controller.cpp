#include "player/VR_Controller.h"

ENGINE_REGISTER(VR_Controller)

namespace {
engine::StaticReset reset([] {
    VR_Controller::transformer = {};
    VR_Controller::instance = {};
});
} // namespace

void VR_Controller::describe(engine::ClassBuilder<VR_Controller>& c) { c.field("helper", &VR_Controller::helper); }

void VR_Controller::awake() {
    transformer = helper;
    instance = this;
}
