#pragma once
// A candidate of a multiple-selection game: a press on it (the primary button going down while
// the pointer's VR_Controller::hitObject is this object) tells its `reciever` "selected" with
// this object, switches its colliders off (so it is not selected twice) and, when it carries an
// outline (`hasHighLight`, found when it starts), keeps its outline on, fading in over 0.5 s (a
// candidate tagged "highlightable" becomes "highlighted", so the pointer leaves its outline on).
// Without a reciever, or while a phone application shows (appManager::appOpen), a press does
// nothing and the candidate stays selectable.
#include "engine/Engine.h"

class objectClicked : public engine::Behaviour {
    ENGINE_BEHAVIOUR(objectClicked)
public:
    engine::ObjectRef reciever; // told about a selection; none: presses are ignored
    bool hasHighLight = false;  // run time

    static void describe(engine::ClassBuilder<objectClicked>& c) { ENGINE_FIELDS(c, reciever); }
    void start() override;
    void update() override;
};
