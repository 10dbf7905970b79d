#pragma once
// The quit prompt, beside the pointer's yes/no prompt: the back key (escape) asks `mess`
// ("Do you want to quit?", Yes / No) on the pointer's prompt (VR_Controller::showPrompt) and
// listens to its answers while `showing`. "Yes" plays the select sound and loads "startup"
// (replacing the level); "No" plays the select sound. Once the prompt's message (`currentMess`,
// the pointer prompt's message text when not authored) no longer reads `mess` (another prompt
// replaced it), it stops listening. A second escape while showing asks again without listening
// twice.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

#include <string>

class quitPrompt : public engine::Behaviour {
    ENGINE_BEHAVIOUR(quitPrompt)
public:
    std::string mess = "Do you want to quit?";
    engine::Ref<engine::ui::Text> currentMess;
    bool showing = false; // run time

    static void describe(engine::ClassBuilder<quitPrompt>& c) {
        ENGINE_FIELDS(c, mess, currentMess);
        ENGINE_MESSAGES(c, quit); // the answers come as events, never as messages to this object
    }
    void update() override;
    void quit();
    void yesButtonEvent();
    void noButtonEvent();

private:
    void stopListening();
};
