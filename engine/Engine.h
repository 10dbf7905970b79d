#pragma once
// Everything a behaviour's header usually needs: the behaviour, its class description, events,
// objects, routines and statics. A source file that uses the world (engine::world(), the log, the
// clock, scenes, lookups) includes engine/World.h itself, so that a change to the world rebuilds
// only the files that use it.
#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Statics.h"
