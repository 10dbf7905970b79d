#include "phone/appManager.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "hud/uiController.h"
#include "phone/mapController.h"

void appManager::describe(engine::ClassBuilder<appManager>& c) {
    ENGINE_FIELDS(c, phone, appsList, homeIcons);
}

void appManager::awake() {
    if (!instance) instance = this;
}

void appManager::start() {
    if (currentAppID >= 0 && currentAppID < static_cast<std::int32_t>(appsList.size()))
        currentApp = appsList[static_cast<std::size_t>(currentAppID)];
}

void appManager::disableMap(bool opt) { mapDisabled = opt; }

void appManager::phoneActive(bool opt) {
    if (mapController::mapOpen) return;
    uiController::UIopen = false;
    if (appManager* shell = instance.get())
        if (engine::Object* p = shell->phone.get()) engine::ui::setVisible(*p, opt);
    phoneOnscreen = opt;
}

void appManager::closeApp() {
    engine::Object* app = currentApp.get();
    if (!app) return;
    appOpen = false;
    engine::ui::setVisible(*app, false);
}

void appManager::clearAlert(std::int32_t icon) {
    appManager* shell = instance.get();
    if (!shell || icon < 0 || icon >= static_cast<std::int32_t>(shell->homeIcons.size())) return;
    engine::Object* home = shell->homeIcons[static_cast<std::size_t>(icon)].get();
    engine::Object* badge = home ? home->child(0) : nullptr;
    if (!badge) return;
    if (engine::Object* count = badge->child(0))
        if (auto* text = count->getComponent<engine::ui::Text>()) text->text = "0";
    badge->setActive(false);
}
