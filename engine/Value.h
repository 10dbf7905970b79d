#pragma once
// The typed argument of a named message: none, bool, int, float, string, vector, object or
// audio clip.
#include "engine/Assets.h"
#include "engine/Refs.h"

#include <glm/vec3.hpp>
#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec3, ObjectRef, ClipRef>;

// The name of the type a Value holds, for diagnostics ("none", "bool", ...).
const char* valueTypeName(const Value& v);

} // namespace engine
