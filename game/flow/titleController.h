#pragma once
// The tutorial titles, in the scene "titles" beside the level (an `addScene` in the level loads
// it). Its authored moments (the title animation's clip events and the tutorial video's end
// calls, as named messages to this controller's object) call loadText, showPrompt, endVideo and
// finished.
//
// When created it logs "reset titles" and clears isReady and isFinished; before its first frame
// it deactivates `tempVideo`, binds `Title` and `SubTitle` to its `title` and `subTitle`, sets
// isReady, and 6 seconds later sets isFinished (skip). loadText shows the timeline's title and
// subtitle ("title: TITLE / SUBTITLE" on the transcript's "titles" channel). showPrompt asks on
// the HUD "Do you want to watch the tutorial?" (Yes / Skip): "Yes" pauses the music and
// activates `tempVideo` ("video started"), "Skip" ends the tutorial. endVideo ("video ended")
// asks "Do you want to exit the tutorial?" (Yes / No): "Yes" ends the tutorial, "No" only closes
// the prompt and the video plays on. Ending the tutorial (forget) sets isFinished, resumes the
// music and stops listening to the prompt. finished unloads "titles". Nothing reads isReady and
// isFinished.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

class titleController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(titleController)
public:
    // Authored.
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> subTitle;
    engine::ObjectRef tempVideo;

    // Shared.
    static inline engine::Ref<engine::ui::Text> Title;
    ENGINE_RESET(Title);
    static inline engine::Ref<engine::ui::Text> SubTitle;
    ENGINE_RESET(SubTitle);
    static inline bool isReady = false;
    ENGINE_RESET(isReady);
    static inline bool isFinished = false;
    ENGINE_RESET(isFinished);

    static void describe(engine::ClassBuilder<titleController>& c);
    void awake() override;
    void start() override;

    static void loadText();
    void showPrompt();
    void endVideo();
    static void finished();
    void yesButtonEvent();
    void noButtonEvent();
    void skip() { isFinished = true; }

private:
    void forget();
    void forgetAnswers();
    // loadText and finished as named messages (authored moments).
    void loadTextNow() { loadText(); }
    void finishedNow() { finished(); }
};
