#pragma once
// A teleport step: when its step starts it offers (`teleportersVisibility` true) or withdraws
// teleport points: every object tagged "teleporter" when `telporter` is empty (its `teleporter`
// behaviour's `active`, and its first child, the marker), else only the point under the object
// named `telporter` (its first child carries the `teleporter` behaviour, and that child's first
// child is the marker). With `triggerNextScene` the timeline moves on when the player teleports
// (engine::TeleportReceiver::teleported) until the step is disabled or removed.
#include "engine/Engine.h"

#include <string>

class showTeleporters : public engine::Behaviour {
    ENGINE_BEHAVIOUR(showTeleporters)
public:
    bool teleportersVisibility = false;
    std::string telporter;
    bool triggerNextScene = false;

    static void describe(engine::ClassBuilder<showTeleporters>& c);
    void start() override;
    void onDisable() override;
    void teleported();
};
