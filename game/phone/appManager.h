#pragma once
// The phone shell on the object "Apps": the home screen with its row of icons and badges, the
// application panels (its object's direct children, indexed by application id: 0 the
// calculator, 1 the map, 2 the chat, further ids authored per level) and the map's home button.
// Its operations are static and act on `instance`, so steps, questions and the apps drive the
// phone without a reference; without a shell they do nothing (openApp logs why).
//
// The home screen `phone` is not one of the shell's children (showApps switches those on and
// off). Its animator's "visible" slides it in and out; its base layer is in "phone idle" or
// "phone slide out" while the home screen can be seen (isHomeVisible). Panels follow the panel
// convention ("visible"). Every slide takes `wipeSpeed` (0.5 s).
//
// Opening an application (openApp): it becomes the current one; the map (1) flies the map
// camera up at once, shows `mapHome` unless only the destination marker may be used, and puts
// the home screen away. Any other id: from 2 up UIopen and appOpen are set at once (the
// calculator, 0, changes neither yet); the player stops; then, on the shell, the home screen
// slides away after wipeSpeed if the phone is out, and after another wipeSpeed the panel of the
// application current by then is shown (appOpen set). Home (homeButtonPressed) raises homePress
// even while the home button is locked; unlocked, the home screen comes back at once, the
// current panel slides away and after wipeSpeed showPhone clears appOpen.
//
// Failure handling: an application id outside appsList (negative too) opens nothing, and an
// icon index outside homeIcons raises or clears no badge; both are logged. The map (1) needs no
// panel. phoneActive is ignored entirely while the map view is open; showPhone while the phone
// is away or an opening runs, and hidePhone while it is away, do nothing. A badge whose text is
// not a count is counted from 0 (logged).
//
// Lifecycle: when created the first shell takes `instance` and activates its panels (so their
// creation-time set-up runs) and resets the badges; before its first frame it deactivates the
// panels, resets the badges again, takes the current application, hides mapHome and puts the
// phone away. The shared flags keep their values when the level is loaded again.
//
// `mapDisabled` is the state disableMap last asked for (the map icon shows it as greyed out).
//
// Transcript ("phone"): "phone out" and "phone away" when the phone comes out or is put away,
// "home" when the home screen comes back over an application, "app opened: NAME" and "app
// closed: NAME" when a panel slides in or away, "badge I: N" when icon I's badge shows the count
// N or is cleared (N 0, only if it was showing).
#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

class appManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(appManager)
public:
    using homeButtonPress = engine::Event<>;

    // Authored.
    engine::ObjectRef phone;                  // the home screen; its animator has "visible"
    engine::ObjectRef mapHome;                // shown while the map view is open; leaves it
    std::vector<engine::ObjectRef> appsList;  // application panels by id, each with "visible"
    std::vector<engine::ObjectRef> homeIcons; // icon i's first child is its badge, holding a text

    // Derived: the badges (first child of each home icon), rebuilt by showApps.
    std::vector<engine::ObjectRef> alertIcons;

    // Shared.
    static inline engine::Ref<appManager> instance;
    ENGINE_RESET(instance);
    static inline std::int32_t currentAppID = 0;
    ENGINE_RESET(currentAppID);
    static inline engine::ObjectRef currentApp;
    ENGINE_RESET(currentApp);
    // Seconds of one slide of the phone or of a panel; many steps wait this long.
    static inline float wipeSpeed = 0.5f;
    ENGINE_RESET(wipeSpeed);
    // The home button does not return to the home screen (set by steps and questions).
    static inline bool lockHomeButton = false;
    ENGINE_RESET(lockHomeButton);
    static inline bool openingApp = false; // an application-opening transition is running
    ENGINE_RESET(openingApp);
    static inline bool phoneOnscreen = false; // the phone is out, home screen or application
    ENGINE_RESET(phoneOnscreen);
    static inline bool appOpen = false; // an application panel is showing
    ENGINE_RESET(appOpen);
    static inline bool mapDisabled = false; // the map icon is greyed out
    ENGINE_RESET(mapDisabled);
    // Raised each time the home button is pressed, locked or not.
    static inline homeButtonPress homePress;
    ENGINE_RESET(homePress);

    static void describe(engine::ClassBuilder<appManager>& c);
    void awake() override;
    void start() override;

    // Brings the home screen out (true) or slides it away (false) and clears UIopen; ignored
    // entirely while the map view is open.
    static void phoneActive(bool opt);
    // While the phone is out and no opening runs: the home screen comes back, appOpen and
    // UIopen are cleared.
    static void showPhone();
    // While the phone is out: slides the home screen away and puts the phone away.
    static void hidePhone();
    static void openApp(std::int32_t app);
    // Hides the current application's panel; the home screen is not brought back.
    static void closeApp();
    // openApp(app); bound to the home-screen icons and reached by the message "appClicked".
    void appClicked(std::int32_t app);
    // Activates (true) or deactivates every direct child of the shell's own object, then rebuilds
    // alertIcons and clears every badge.
    static void showApps(bool opt);
    // Switches the button of every home icon off (true: presses are ignored) or on.
    static void lockAllButtons(bool opt);
    // Adds one to the count on icon `app`'s badge and shows it.
    static void addAlert(std::int32_t app);
    // Sets icon `icon`'s badge to "0" and hides it.
    static void clearAlert(std::int32_t icon);
    // Greys the map icon (home icon 1) out (true) or makes it usable again; then
    // mapController::cancelMapView.
    static void disableMap(bool opt);
    static void showMapHome(bool opt);
    // Leaves the map view: the camera flies down, mapHome goes, and unless only the destination
    // marker may be used the home button is pressed.
    static void mapHomeClicked();
    // mapHomeClicked(); bound to the mapHome button.
    void pressedMapHome();
    // Raises homePress (if anyone listens), then homePressed(); bound to the home button.
    void homeButtonPressed();
    // Unless the home button is locked: the phone comes out and the current panel slides away.
    static void homePressed();
    // The home screen is active and its base layer is in "phone idle" or "phone slide out".
    static bool isHomeVisible();

    // Writes a line to the transcript's "phone" channel.
    static void shows(const std::string& line);

private:
    engine::Routine slideOut();
    engine::Routine homeButton();
};
