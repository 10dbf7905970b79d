#pragma once
// Everything a behaviour usually needs.
#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Statics.h"
#include "engine/World.h"
