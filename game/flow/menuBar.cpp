/*
 * Opens one of two menus at a time and carries out the chosen option. The music switch works on
 * the member music, copied from audioManager at start and written back after each game option,
 * before the label is redrawn. Quitting takes two steps: an option asks on the shared HUD prompt,
 * and yesButtonEvent later checks that the answer was to that question.
 */
#include "flow/menuBar.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "hud/uiController.h"

namespace {
void setActive(const engine::ObjectRef& o, bool on) {
    if (engine::Object* obj = o.get()) obj->setActive(on);
}
} // namespace

void menuBar::describe(engine::ClassBuilder<menuBar>& c) {
    ENGINE_FIELDS(c, helpMenu, gameMenu, helpButton, menuButton, helpOptions, menuOptions);
    ENGINE_MESSAGES(c, helpPressed, menuPressed, helpOption, menuOption, closeMenus);
}

void menuBar::start() {
    closeMenus();
    music = audioManager::playMusic;
    refreshLabel();
    uiController::yesPress.subscribe(this, &menuBar::yesButtonEvent);
}

void menuBar::refreshLabel() {
    if (menuOptions.empty()) return;
    engine::ui::Button* option = menuOptions[0].get();
    // The label is the button's first child; a missing button, child or text leaves it alone.
    engine::Object* label = option ? option->gameObject().child(0) : nullptr;
    if (auto* text = label ? label->getComponent<engine::ui::Text>() : nullptr)
        text->text = audioManager::playMusic ? "music off" : "music on";
}

void menuBar::closeMenus() {
    setActive(helpMenu, false);
    setActive(gameMenu, false);
}

void menuBar::helpPressed() {
    closeMenus();
    setActive(helpMenu, true);
    audioManager::clicked();
}

void menuBar::menuPressed() {
    closeMenus();
    setActive(gameMenu, true);
    audioManager::clicked();
}

void menuBar::helpOption(std::int32_t opt) {
    gameObject().world().log().infof("help option {}", opt);
    setActive(helpMenu, false);
    if (opt == 1) uiController::showHelp();
    if (opt == 0) closeMenus();
    audioManager::select();
}

void menuBar::menuOption(std::int32_t opt) {
    engine::ui::Button* first = menuOptions.empty() ? nullptr : menuOptions[0].get();
    gameObject().world().log().infof("menu option {}", first ? first->gameObject().path() : "none");
    setActive(gameMenu, false);
    audioManager::select();
    if (opt == 1) uiController::showPrompt(quitQuestion, "Quit", "Play");
    // With the music on, 0 pauses it, music turns false and the label becomes "music on"; a second
    // 0 reverses this.
    if (opt == 0) {
        if (music)
            audioManager::pauseMusic();
        else
            audioManager::resumeMusic();
        music = !music;
    }
    audioManager::playMusic = music;
    refreshLabel();
}

void menuBar::yesButtonEvent() {
    if (!gameObject().activeInHierarchy()) return;
    uiController* ui = uiController::instance.get();
    engine::ui::Text* asked = ui ? ui->promptMessage.get() : nullptr;
    // The prompt is shared, so its current text tells whose question was answered.
    if (!asked || asked->text != quitQuestion) return;
    // Dropped before the scene goes, so a further yes cannot load twice.
    uiController::yesPress.unsubscribe(this, &menuBar::yesButtonEvent);
    gameObject().world().loadScene("startup");
}
