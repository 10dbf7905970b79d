/*
 * start() sets the playing state, looks the object up once and keeps it in `go`, which show()
 * reads when its 0.1 s timer fires.
 */
#include "timeline/show3DGame.h"

#include "engine/Camera.h"
#include "engine/World.h"
#include "flow/gameController.h"

void show3DGame::describe(engine::ClassBuilder<show3DGame>& c) {
    ENGINE_FIELD(c, objectToShow, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, useGameCamera);
}

void show3DGame::start() {
    gameController::PlayingGame(true);
    go = gameObject().world().find(objectToShow);
    if (engine::Object* game = go.get())
        if (engine::Object* first = game->child(0)) first->setActive(true);
    invoke(&show3DGame::show, 0.1f);
}

void show3DGame::show() {
    if (!useGameCamera) return;
    // `go` is resolved again here and may be null, in which case no camera is enabled.
    if (engine::Object* game = go.get())
        if (auto* camera = game->getComponentInChildren<engine::Camera>()) camera->setEnabled(true);
}
