#pragma once
// The HUD's menu bar: a help menu and a game menu, opened one at a time by their bar buttons
// (helpPressed, menuPressed: the click sound). Help options: 0 closes the menus, 1 opens the
// help window (uiController::showHelp); any option hides the help menu and plays the select
// sound. Game options: 0 switches the music (pausing or playing the audio manager's music
// source; audioManager::playMusic follows), 1 asks on the HUD "Are you sure you want to quit the
// game?" (Quit / Play); any option hides the game menu and plays the select sound. The music
// option's label (the child text of menuOptions[0]) reads "music off" while the music is on and
// "music on" while it is off.
//
// The HUD prompt's yes quits to "startup" only while the menu bar's object is active and only
// when the prompt answered is the menu bar's own quit question (so another prompt's yes, such
// as the tutorial's, never quits); otherwise the menu bar does nothing and stays subscribed.
#include "engine/Engine.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <vector>

class menuBar : public engine::Behaviour {
    ENGINE_BEHAVIOUR(menuBar)
public:
    static constexpr const char* quitQuestion = "Are you sure you want to quit the game?";

    // Authored.
    engine::ObjectRef helpMenu;
    engine::ObjectRef gameMenu;
    engine::Ref<engine::ui::Button> helpButton;
    engine::Ref<engine::ui::Button> menuButton;
    std::vector<engine::Ref<engine::ui::Button>> helpOptions;
    std::vector<engine::Ref<engine::ui::Button>> menuOptions;
    // Run time.
    bool music = false;

    static void describe(engine::ClassBuilder<menuBar>& c);
    void start() override;
    void helpPressed();
    void menuPressed();
    void helpOption(std::int32_t opt);
    void menuOption(std::int32_t opt);
    void closeMenus();
    void yesButtonEvent();

private:
    void refreshLabel();
};
