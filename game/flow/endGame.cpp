/*
 * Passes the step's start on to the game controller's static endGame().
 */
#include "flow/endGame.h"

#include "flow/gameController.h"

void endGame::start() { gameController::endGame(); }
