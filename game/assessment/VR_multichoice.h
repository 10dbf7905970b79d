#pragma once
// One option of a multiple-choice question in the world. The options of a question are
// siblings under one parent whose first child carries the answer recorder (gameData); each
// option's button click is bound to "press".
//
// When created it finds the character named `speaker`. press: the correct option plays the
// right-answer sound and, 0.5 s later, moves the timeline on and deactivates the options' parent;
// a wrong one plays the wrong-answer sound and sends "speak" with `audioToPlay` to the speaker.
// Either way the option's button becomes non-interactable and the recorder gets "getAnswer"
// with the option's object. There is no limit on tries; the answer manager is not involved.
//
// Choices made here: each option takes one press, and once the correct option is pressed the
// other options take none. A missing speaker or recorder is logged and skipped. Transcript
// ("answer"): "options: ..." (the options' labels, from the first option), then "chose LABEL:
// wrong" or "chose LABEL: right", and "options hidden" when the options go.
#include "engine/Audio.h"
#include "engine/Engine.h"

#include <string>

class VR_multichoice : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VR_multichoice)
public:
    // Authored.
    std::string speaker;         // the character who explains a wrong option
    engine::ClipRef audioToPlay; // the explanation
    bool correct = false;        // this is the right option

    // Run time.
    engine::ObjectRef speakerObject;

    static void describe(engine::ClassBuilder<VR_multichoice>& c);
    void awake() override;
    void start() override;
    void press();

private:
    engine::Routine end();
    bool m_closed = false; // pressed, or the question was answered
};
