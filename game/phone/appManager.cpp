/*
 * Switches the screen between the phone's home screen, one application panel and the map, with its
 * state in statics. openApp records the choice and, except for the map, starts slideOut, which
 * swaps the home screen for the panel after timed waits; homePressed goes the other way through
 * homeButton and showPhone. phoneActive, showPhone and hidePhone compare the state before and
 * after, so the transcript gets a line only on a change. Badges are addressed by icon index and
 * keep their count in their own text.
 */
#include "phone/appManager.h"

#include "engine/Animator.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/Selectable.h"
#include "hud/uiController.h"
#include "phone/mapController.h"
#include "player/playerController.h"

#include <charconv>
#include <fmt/format.h>

namespace {

appManager* shell() { return appManager::instance.get(); }

bool shown(const engine::Object& o) { return o.activeInHierarchy() && engine::ui::isVisible(o); }

// What the transcript tells of the phone: whether it is out, and whether its home screen shows.
struct PhoneState {
    bool onscreen = false;
    bool home = false;
};

PhoneState phoneState() {
    appManager* s = shell();
    engine::Object* home = s ? s->phone.get() : nullptr;
    return {appManager::phoneOnscreen, home && shown(*home)};
}

// At most one line is written per change: "phone out" takes precedence over "home" when both
// become true together. "home" alone marks the return from an application, during which the phone
// stayed out.
void tell(PhoneState before) {
    PhoneState now = phoneState();
    if (!before.onscreen && now.onscreen)
        appManager::shows("phone out");
    else if (before.onscreen && !now.onscreen)
        appManager::shows("phone away");
    else if (now.onscreen && !before.home && now.home)
        appManager::shows("home");
}

void slideHomeScreen(bool visible) {
    if (appManager* s = shell())
        if (engine::Object* home = s->phone.get()) engine::ui::setVisible(*home, visible);
}

void showPanel(engine::Object& app) {
    // Read before the panel changes, so showing an application that already shows writes no second
    // line.
    const bool was = shown(app);
    app.setActive(true);
    engine::ui::setVisible(app, true);
    if (!was) appManager::shows("app opened: " + app.name());
}

void hidePanel(engine::Object& app) {
    const bool was = shown(app);
    engine::ui::setVisible(app, false);
    if (was) appManager::shows("app closed: " + app.name());
}

// The home icon `icon`, or none (logged: `operation` did nothing) outside homeIcons.
engine::Object* homeIcon(std::int32_t icon, const char* operation) {
    appManager* s = shell();
    if (!s) return nullptr;
    if (icon < 0 || icon >= static_cast<std::int32_t>(s->homeIcons.size())) {
        engine::guardFailed(fmt::format("appManager.{}({}) did nothing: the phone has {} home icons",
                                        operation, icon, s->homeIcons.size()),
                            "use the index of one of appManager.homeIcons");
        return nullptr;
    }
    return s->homeIcons[static_cast<std::size_t>(icon)].get();
}

// The text holding the count on icon `icon`'s badge (its first child's first child), or none
// (logged).
engine::ui::Text* badgeCount(engine::Object* home, std::int32_t icon) {
    engine::Object* badge = home ? home->child(0) : nullptr;
    engine::Object* count = badge ? badge->child(0) : nullptr;
    auto* text = count ? count->getComponent<engine::ui::Text>() : nullptr;
    if (!text)
        engine::guardFailed(fmt::format("home icon {} has no badge count", icon),
                            "give the icon a first child (the badge) whose first child has a Text");
    return text;
}

} // namespace

void appManager::describe(engine::ClassBuilder<appManager>& c) {
    ENGINE_FIELDS(c, phone, mapHome, appsList, homeIcons);
    ENGINE_MESSAGES(c, appClicked, pressedMapHome, homeButtonPressed);
}

void appManager::shows(const std::string& line) { engine::world().transcript().add("phone", line); }

void appManager::awake() {
    // showApps works on instance, so it must be taken before the call below.
    if (!instance) instance = this;
    showApps(true);
}

void appManager::start() {
    showApps(false);
    // An index outside appsList leaves currentApp empty, which closeApp and homeButton both
    // accept.
    const bool known = currentAppID >= 0 && currentAppID < static_cast<std::int32_t>(appsList.size());
    currentApp = known ? appsList[static_cast<std::size_t>(currentAppID)] : engine::ObjectRef{};
    if (engine::Object* home = mapHome.get()) home->setActive(false);
    phoneActive(false);
}

void appManager::phoneActive(bool opt) {
    // While the map is open the call is dropped whole: neither the flags nor the home screen
    // change.
    if (mapController::mapOpen) return;
    // phoneState reads live visibility, so it has to be captured before the slide.
    const PhoneState before = phoneState();
    uiController::UIopen = false;
    slideHomeScreen(opt);
    phoneOnscreen = opt;
    tell(before);
}

void appManager::showPhone() {
    // Refusing while openingApp is set stops a late call, such as the calculator's half a second
    // after OK, from sliding the home screen over an application that is on its way in.
    if (!phoneOnscreen || openingApp) return;
    const PhoneState before = phoneState();
    appOpen = false;
    uiController::UIopen = false;
    slideHomeScreen(true);
    phoneOnscreen = true;
    tell(before);
}

// Unlike phoneActive(false), this works while the map is open and leaves UIopen alone; openApp
// relies on that after zooming to the map.
void appManager::hidePhone() {
    if (!phoneOnscreen) return;
    const PhoneState before = phoneState();
    slideHomeScreen(false);
    phoneOnscreen = false;
    tell(before);
}

void appManager::openApp(std::int32_t app) {
    appManager* s = shell();
    if (!s) {
        engine::guardFailed(fmt::format("appManager.openApp({}) opened nothing: there is no phone", app),
                            "give the HUD's phone object an appManager");
        return;
    }
    const bool hasPanel = app >= 0 && app < static_cast<std::int32_t>(s->appsList.size());
    // Application 1 is the map and needs no panel, so it opens even when appsList is too short to
    // hold index 1.
    if (!hasPanel && app != 1) {
        engine::guardFailed(
            fmt::format("appManager.openApp({}) opened nothing: the phone has no application {}", app, app),
            fmt::format("list the application's panel at index {} of appManager.appsList", app));
        return;
    }
    currentAppID = app;
    currentApp = hasPanel ? s->appsList[static_cast<std::size_t>(app)] : engine::ObjectRef{};
    if (app == 1) {
        uiController::UIopen = false;
        mapController::zoomMap(true);
        if (!mapController::onlyUseDestinationMarker) showMapHome(true);
        hidePhone();
        return;
    }
    // Applications from 2 up claim the screen at once. Application 0 leaves UIopen as it is, and
    // its appOpen is set only when slideOut shows the panel.
    if (app >= 2) {
        uiController::UIopen = true;
        appOpen = true;
    }
    playerController::stopPlayer();
    // Set before the routine starts and cleared at its end, so showPhone is refused throughout the
    // transition.
    openingApp = true;
    showMapHome(false);
    s->startRoutine(s->slideOut());
}

engine::Routine appManager::slideOut() {
    // With the phone out there are two waits, so at a wipeSpeed of 0.5 the panel appears after 1
    // s; with it away, after 0.5 s.
    if (phoneOnscreen) {
        co_await engine::waitSeconds(wipeSpeed);
        slideHomeScreen(false); // the phone stays out: an application takes the screen
    }
    co_await engine::waitSeconds(wipeSpeed);
    // Read after the waits, so an openApp call made meanwhile decides what appears. openApp(1)
    // starts no routine itself, but it can still change the outcome of one already running.
    if (currentAppID == 1) {
        mapController::zoomMap(true);
    } else {
        appOpen = true;
        if (engine::Object* app = currentApp.get()) showPanel(*app);
    }
    openingApp = false;
}

// Neither brings the home screen back nor forgets currentApp, so a second call finds the panel
// hidden and writes nothing. UIopen is also left to the caller.
void appManager::closeApp() {
    engine::Object* app = currentApp.get();
    if (!app) return;
    appOpen = false;
    hidePanel(*app);
}

void appManager::appClicked(std::int32_t app) { openApp(app); }

void appManager::showApps(bool opt) {
    appManager* s = shell();
    if (!s) return;
    for (engine::Object* child : s->gameObject().children()) child->setActive(opt);
    s->alertIcons.clear();
    for (const engine::ObjectRef& icon : s->homeIcons) {
        engine::Object* home = icon.get();
        // An icon that is missing still gets an empty entry, which keeps alertIcons aligned with
        // homeIcons by index.
        s->alertIcons.emplace_back(home ? home->child(0) : nullptr);
    }
    // Runs for either value of opt, so start's call also returns the badges to 0.
    for (std::size_t i = 0; i < s->homeIcons.size(); ++i) clearAlert(static_cast<std::int32_t>(i));
}

void appManager::lockAllButtons(bool opt) {
    appManager* s = shell();
    if (!s) return;
    // Locks through setEnabled, whereas disableMap uses setInteractable; unlocking the icons
    // therefore does not undo disableMap.
    for (const engine::ObjectRef& icon : s->homeIcons)
        if (engine::Object* home = icon.get())
            if (auto* button = home->getComponent<engine::ui::Button>()) button->setEnabled(!opt);
}

void appManager::addAlert(std::int32_t app) {
    engine::Object* home = homeIcon(app, "addAlert");
    engine::ui::Text* count = badgeCount(home, app);
    // Finding the count proves that the icon and its badge exist, so child(0) needs no check
    // below.
    if (!count) return;
    int n = 0;
    const char* first = count->text.data();
    const char* last = first + count->text.size();
    auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc() || end != last) {
        engine::guardFailed(fmt::format("the badge of home icon {} reads {}, not a count; it counts from 0",
                                        app, engine::detail::quote(count->text)),
                            "author the badge's text as a whole number such as \"0\"");
        // from_chars may already have stored a leading number: "3 new" leaves 3 in n, and without
        // this the badge would go to 4 instead of 1.
        n = 0;
    }
    count->text = std::to_string(n + 1);
    home->child(0)->setActive(true);
    shows(fmt::format("badge {}: {}", app, n + 1));
}

void appManager::clearAlert(std::int32_t icon) {
    engine::Object* home = homeIcon(icon, "clearAlert");
    engine::ui::Text* count = badgeCount(home, icon);
    if (!count) return;
    engine::Object* badge = home->child(0);
    // Remembered so that clearing a badge that is already hidden writes nothing.
    const bool was = badge->activeSelf();
    count->text = "0";
    badge->setActive(false);
    if (was) shows(fmt::format("badge {}: 0", icon));
}

void appManager::disableMap(bool opt) {
    mapDisabled = opt;
    // The map's icon has index 1, matching its application number; mapDisabled is recorded even if
    // there is no such icon.
    if (appManager* s = shell(); s && s->homeIcons.size() > 1)
        if (engine::Object* map = s->homeIcons[1].get())
            if (auto* button = map->getComponent<engine::ui::Button>()) button->setInteractable(!opt);
    mapController::cancelMapView();
}

void appManager::showMapHome(bool opt) {
    if (appManager* s = shell())
        if (engine::Object* home = s->mapHome.get()) home->setActive(opt);
}

void appManager::mapHomeClicked() {
    // The map is zoomed out before the home press because phoneActive ignores calls while mapOpen
    // is set. With onlyUseDestinationMarker set, the phone is not brought back.
    mapController::zoomMap(false);
    showMapHome(false);
    if (!mapController::onlyUseDestinationMarker)
        if (appManager* s = shell()) s->homeButtonPressed();
}

void appManager::pressedMapHome() { mapHomeClicked(); }

void appManager::homeButtonPressed() {
    // Raised before the lock is tested in homePressed, so subscribers hear of the press even when
    // the button is locked.
    if (!homePress.empty()) homePress.invoke();
    homePressed();
}

void appManager::homePressed() {
    if (lockHomeButton) return;
    phoneActive(true);
    if (appManager* s = shell()) s->startRoutine(s->homeButton());
}

engine::Routine appManager::homeButton() {
    if (currentAppID == 1) showMapHome(false);
    // The panel starts to leave at once, but appOpen stays set until showPhone clears it after the
    // wait.
    if (engine::Object* app = currentApp.get()) hidePanel(*app);
    co_await engine::waitSeconds(wipeSpeed);
    showPhone();
}

bool appManager::isHomeVisible() {
    appManager* s = shell();
    engine::Object* home = s ? s->phone.get() : nullptr;
    if (!home || !home->activeInHierarchy()) return false;
    auto* animator = home->getComponent<engine::Animator>();
    // The slide-out state counts as visible too, so this can be true after phoneOnscreen has
    // become false. A home screen without an animator counts as not visible.
    return animator && (animator->isInState("phone idle") || animator->isInState("phone slide out"));
}
