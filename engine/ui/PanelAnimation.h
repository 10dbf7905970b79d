#pragma once
// The panel convention: a panel is an object that is activated to appear; its visible part is
// an object whose animator has the boolean parameter "visible" (true plays the show
// animation, false the hide animation). Hiding normally only sets "visible" to false; the
// panel stays active.
//
// An element under an object whose animator's "visible" is false is hidden: pointer hits pass
// through it (EventSystem::raycastAll) and a front end does not draw it once the hide
// animation is over. An animator without the parameter hides nothing. Re-activating an
// animator's object starts it afresh (Animator.h), so a panel shown again sets "visible" again.
#include "engine/ClassInfo.h"

#include <string_view>

namespace engine::ui {

// The animators driven through these functions are panels': their changes are not written to
// the transcript's "animation" channel (whoever shows a panel writes what it shows).
//
// Sets "visible" on the animator of `animated`; false, with nothing changed, without one.
bool setVisible(Object& animated, bool visible);
// The "visible" parameter of `animated`'s animator (false without one).
bool isVisible(const Object& animated);
// True when the animator of `animated` has a "visible" parameter.
bool hasVisible(const Object& animated);
// Fires a trigger on the animator of `animated`; false without an animator.
bool fireTrigger(Object& animated, std::string_view trigger);
// True when `element` or an object above it has "visible" set to false.
bool hiddenByPanel(const Object& element);

} // namespace engine::ui
