#pragma once
// A highlighting step: when its step starts it decides how the object named `objectToHighlight`
// is highlighted: pointable only ("highlightable", the outline follows the pointer), marked for
// attention ("highlighted", outline on, optionally with its label), after the named speaker has
// finished talking, not at all (`noHighlight`), or it clears every highlight and label of the
// level (`turnOffAllHighlights`). While the step lives, with `useTargetArrow`, it points the
// game camera's target arrow at the one "highlighted" object when that object is off screen.
//
// The tags and outlines it sets outlive the step.
//
// Highlight after speech: the wait begins 0.25 s after the step starts (when a speech line
// begins) and lasts while the speaker's audio source plays. A speaker that does not exist, or
// still has no audio source one frame after the step started, is taken as silent: the object is
// highlighted after the 0.25 s, and the log says why.
#include "engine/Engine.h"

#include <string>

class highlightable : public engine::Behaviour {
    ENGINE_BEHAVIOUR(highlightable)
public:
    std::string objectToHighlight;
    bool highlightableToggle = true;
    bool noHighlight = false;
    bool turnOffAllHighlights = false;
    bool hasLabel = false;
    bool highlightAfterSpeech = false;
    std::string speaker;
    bool useTargetArrow = false;
    float pivotOffset = 0;

    static void describe(engine::ClassBuilder<highlightable>& c);
    void start() override;
    void update() override;

    // Whether `target` is in the game camera's view (with this step's pivotOffset).
    bool onScreen(const engine::Object& target) const;

private:
    engine::Routine highlightAfterSpeechRoutine();
};
