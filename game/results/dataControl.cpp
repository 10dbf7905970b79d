#include "results/dataControl.h"

#include "engine/World.h"

void dataControl::awake() {
    if (instance && instance.get() != this) {
        // A second copy (the first scene loaded again) gives way to the one that holds the state.
        gameObject().destroy();
        return;
    }
    instance = this;
    if (!gameObject().parent()) gameObject().world().dontDestroyOnLoad(gameObject());
}

void dataControl::saveResults() { engine::log().info("dataControl.saveResults"); }

void dataControl::makeNewgame() { saveData = Save{}; }
