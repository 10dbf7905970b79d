/*
 * Holds one subscription for the length of the choice: start() takes it before the panel appears,
 * and avatarPressed() gives it up before moving the timeline on.
 */
#include "flow/avatarSelect.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "flow/avatarSectionScreen.h"
#include "hud/uiController.h"
#include "timeline/timeLineController.h"

void avatarSelect::start() {
    avatarSectionScreen::avatarPress.subscribe(this, &avatarSelect::avatarPressed);
    uiController::showAvatarSelection();
    if (uiController* ui = uiController::instance.get())
        if (engine::Object* panel = ui->avatarSelection.get())
            if (auto* screen = panel->getComponent<avatarSectionScreen>()) screen->show();
}

void avatarSelect::avatarPressed(std::int32_t sel) {
    auto& w = gameObject().world();
    // Without a player object the skin message is skipped, but the choice still completes the
    // step.
    if (engine::Object* player = w.find("Player"))
        player->sendMessage("switchAvatarSkin", static_cast<int>(sel));
    w.log().infof("Avatar selected: {}", sel);
    audioManager::select();
    // Must precede moveNext(), so that a further press cannot advance the timeline again.
    avatarSectionScreen::avatarPress.unsubscribe(this, &avatarSelect::avatarPressed);
    timeLineController::moveNext();
}
