#include "characters/animationSound.h"

#include "characters/audioManager.h"

ENGINE_REGISTER(animationSound)

void animationSound::play() { audioManager::playSound(audio); }
