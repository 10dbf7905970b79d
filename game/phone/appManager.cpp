#include "phone/appManager.h"

#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "hud/uiController.h"
#include "phone/mapController.h"
#include "player/playerController.h"

#include <fmt/format.h>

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

void appManager::showPhone() {
    if (!phoneOnscreen || openingApp) return;
    appOpen = false;
    uiController::UIopen = false;
    if (appManager* shell = instance.get())
        if (engine::Object* p = shell->phone.get()) engine::ui::setVisible(*p, true);
    phoneOnscreen = true;
}

void appManager::showApps(bool opt) {
    appManager* shell = instance.get();
    if (!shell) return;
    for (engine::Object* child : shell->gameObject().children()) child->setActive(opt);
    shell->alertIcons.clear();
    for (const engine::ObjectRef& icon : shell->homeIcons) {
        engine::Object* home = icon.get();
        shell->alertIcons.emplace_back(home ? home->child(0) : nullptr);
    }
    for (std::size_t i = 0; i < shell->homeIcons.size(); ++i) clearAlert(static_cast<std::int32_t>(i));
}

void appManager::openApp(std::int32_t app) {
    appManager* shell = instance.get();
    currentAppID = app;
    const bool known = shell && app >= 0 && app < static_cast<std::int32_t>(shell->appsList.size());
    currentApp = known ? shell->appsList[static_cast<std::size_t>(app)] : engine::ObjectRef{};
    if (app == 1) {
        engine::log().info("appManager.openApp(1): the map view is not there yet");
        return;
    }
    if (!shell) {
        engine::guardFailed(fmt::format("appManager.openApp({}) opened nothing: there is no phone", app),
                            "give the HUD's phone object an appManager");
        return;
    }
    if (!known)
        engine::guardFailed(
            fmt::format("appManager.openApp({}) has no panel to show", app),
            fmt::format("list the application's panel at index {} of appManager.appsList", app));
    if (app >= 2) {
        uiController::UIopen = true;
        appOpen = true;
    }
    playerController::stopPlayer();
    openingApp = true;
    shell->startRoutine(shell->slideOut());
}

engine::Routine appManager::slideOut() {
    if (phoneOnscreen) {
        co_await engine::waitSeconds(wipeSpeed);
        if (engine::Object* p = phone.get()) engine::ui::setVisible(*p, false);
    }
    co_await engine::waitSeconds(wipeSpeed);
    if (currentAppID != 1) {
        appOpen = true;
        if (engine::Object* app = currentApp.get()) {
            app->setActive(true);
            engine::ui::setVisible(*app, true);
        }
    }
    openingApp = false;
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
