/*
 * Plays the key's clip once per press.
 */
#include "phone/keyClick.h"

void keyClick::press() {
    if (auto* a = audio.get(); a && key) a->playOneShot(key);
}
