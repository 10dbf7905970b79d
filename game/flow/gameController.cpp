#include "flow/gameController.h"

#include "results/dataControl.h"

ENGINE_REGISTER(gameController)

namespace {
engine::StaticReset reset([] {
    gameController::invisibles.clear();
    gameController::instance = {};
    gameController::vrCam = {};
    gameController::playingGame = false;
});
} // namespace

void gameController::awake() {
    if (!instance) instance = this;
}

void gameController::endGame() {
    engine::log().info("gameController.endGame");
    if (dataControl::connectionState > 0) dataControl::saveResults();
}

void gameController::PlayingGame(bool value) { playingGame = value; }
