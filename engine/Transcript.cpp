/*
 * Signs a line with the voice's name, or the object's when that is empty, and adds it to the
 * transcript of the object's world.
 */
#include "engine/Transcript.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

void TranscriptVoice::say(const Object& object, std::string channel, std::string_view text) const {
    if (silent) return;
    const std::string& who = name.empty() ? object.name() : name;
    object.world().transcript().add(std::move(channel), who + ": " + std::string(text));
}

} // namespace engine
