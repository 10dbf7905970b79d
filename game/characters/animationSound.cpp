/*
 * Plays through the static playSound(), so this component holds no manager reference.
 */
#include "characters/animationSound.h"

#include "characters/audioManager.h"

void animationSound::play() { audioManager::playSound(audio); }
