/*
 * show() raises the animated part's flag; avatarPressed() lowers it after the listeners have
 * received the choice.
 */
#include "flow/avatarSectionScreen.h"

void avatarSectionScreen::start() { show(); }

void avatarSectionScreen::show() {
    // Looked up on demand, because another component may call show() before start() has run.
    if (!anim)
        if (engine::Object* first = gameObject().child(0)) anim = first->getComponent<engine::Animator>();
    if (engine::Animator* a = anim.get()) a->setBool("visible", true);
}

void avatarSectionScreen::avatarPressed(std::int32_t sel) {
    if (!avatarPress.empty()) avatarPress.invoke(sel);
    if (engine::Animator* a = anim.get()) a->setBool("visible", false);
}
