#pragma once
// The phone shell. Partial: for now only the map button's switch (recorded in `mapDisabled`),
// putting the phone on or off the screen (`phoneActive`), bringing the home screen back while
// the phone is out (`showPhone`), opening an application but the map (`openApp`), closing the
// open application (`closeApp`), showing or hiding the shell's panels
// (`showApps`) and clearing a home icon's badge (`clearAlert`) exist, with the timing constant
// `wipeSpeed`; the map view, the home button and the badges' counts join it with the phone
// subsystem.
//
// The first shell created while none is live takes `instance`; the static operations act on
// it and do nothing without one. Before its first frame the shell takes `appsList[currentAppID]`
// as the current application.
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

class appManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(appManager)
public:
    // Authored.
    engine::ObjectRef phone;                  // the home screen; its animator has "visible"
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
    static inline bool phoneOnscreen = false; // the phone is out, home screen or application
    ENGINE_RESET(phoneOnscreen);
    static inline bool appOpen = false; // an application panel is showing
    ENGINE_RESET(appOpen);
    static inline bool openingApp = false; // an application-opening transition is running
    ENGINE_RESET(openingApp);
    // The home button does not return to the home screen (set by steps and questions).
    static inline bool lockHomeButton = false;
    ENGINE_RESET(lockHomeButton);
    // The map icon is greyed out (stand-in state until the home screen exists).
    static inline bool mapDisabled = false;
    ENGINE_RESET(mapDisabled);

    static void describe(engine::ClassBuilder<appManager>& c);
    void awake() override;
    void start() override;

    // Makes the map icon non-interactive (true) or interactive (false).
    static void disableMap(bool opt);
    // Brings the phone's home screen out (true) or slides it away (false) and clears
    // uiController.UIopen; ignored entirely while the map view is open.
    static void phoneActive(bool opt);
    // Only while the phone is out and no application is opening: no application shows any
    // more (appOpen and uiController.UIopen cleared) and the home screen slides in. Otherwise
    // nothing (the phone put away stays away).
    static void showPhone();
    // Activates (true) or deactivates every direct child of the shell's own object, then rebuilds
    // alertIcons and clears every badge.
    static void showApps(bool opt);
    // Opens application `app` (0 calculator, 2 chat, ...): it becomes the current one; for ids
    // from 2 up, UIopen and appOpen are set at once; the player stops; then, on the shell, the
    // home screen slides away after wipeSpeed if the phone is out, and after another wipeSpeed
    // the panel of the application current by then is activated and shown (appOpen set).
    // The map (1) only becomes the current application until the map view exists (logged).
    static void openApp(std::int32_t app);
    // Hides the current application's panel; the home screen is not brought back.
    static void closeApp();
    // Sets the badge of home icon `icon` to "0" and hides it.
    static void clearAlert(std::int32_t icon);

private:
    engine::Routine slideOut();
};
