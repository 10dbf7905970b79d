#include "phone/appManager.h"

#include "engine/ui/PanelAnimation.h"

ENGINE_REGISTER(appManager)

namespace {
engine::StaticReset reset([] {
    appManager::mapDisabled = false;
    appManager::currentApp = {};
    appManager::appOpen = false;
});
} // namespace

void appManager::disableMap(bool opt) { mapDisabled = opt; }

void appManager::closeApp() {
    engine::Object* app = currentApp.get();
    if (!app) return;
    appOpen = false;
    engine::ui::setVisible(*app, false);
}
