#include "flow/endGame.h"

#include "flow/gameController.h"

ENGINE_REGISTER(endGame)

void endGame::start() { gameController::endGame(); }
