#pragma once
// The HUD controller: the single behaviour on the level's HUD canvas. It owns the overlay
// panels (message, plot, task, yes/no prompt, hint, document viewer, spoken-question panel,
// on-screen question caption, help window, menu bar, avatar selection, flash effect and a
// progress text) and shows and hides them through static operations that act on `instance`,
// so steps, questions, the phone and the menu bar need no reference to it. It also publishes
// the chat layout settings and keeps `UIopen`, the flag that a HUD panel, the phone or a
// full-screen fade holds the learner's attention.
//
// Panels follow the panel convention (engine/ui/PanelAnimation.h): a panel is activated to
// appear and its animated child ("box", "hintbox", "image", or the prompt's first child) gets
// "visible". Hiding only sets "visible" to false; the panel stays active unless the operation
// says otherwise. The named child is found with tools::getChild; a missing one is logged and
// that panel's animation does not play.
//
// UIopen: showPlot, showTask, showDocument, showAskQuestion, showHelp and showPrompt set it;
// hidePlot, hideTask, hideDocument and hideAskQuestion clear it; everything else leaves it
// (closeHelp and the prompt buttons too: whoever listens decides what comes next).
//
// Order: when the HUD is created the first HUD takes `instance` (a second one never replaces
// it), the contact list is activated, the chat values are copied to the statics and the menu
// bar is hidden; before its first frame the prompt, the plot and the avatar selection are
// deactivated. Every change the learner sees is also written to the transcript ("hud").
//
// Prompt cycle: callers subscribe to yesPress / noPress, then showPrompt. A button calls
// yesButtonEvent or noButtonEvent, which raises its event (each subscriber in order; none is
// fine), then cancelPrompt hides the prompt and deactivates it 2 s later. The HUD never clears
// the subscriber lists; each subscriber removes itself.
//
// With no HUD controller, every static operation but UIdelayClose does nothing and logs a
// warning that names the operation and the fix (a level whose steps use the HUD needs one).
//
// UIdelayClose asks for a delayed close that no panel has: it changes nothing (and reports
// whether a HUD exists, so uiState can say when the HUD is gone).
#include "engine/Engine.h"

#include <cstdint>
#include <string>

namespace engine::ui {
class Text;
}

class chatController;

class uiController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(uiController)
public:
    using promptButtonPress = engine::Event<>;

    // Authored, in this order.
    std::int32_t chatMaxMessageBoxWidth = 0;
    std::int32_t chatCharacterWidth = 0;
    float chatMessageTypingDelay = 0;
    std::int32_t ChatMargin = 0;
    std::int32_t ChatBaseHeight = 0;
    std::int32_t ChatLineHeight = 0;
    engine::ObjectRef ChatController;
    engine::ObjectRef chatLists;
    engine::ObjectRef prompt;
    engine::Ref<engine::ui::Text> promptMessage, promptYesMessage, promptNoMessage;
    engine::ObjectRef plot;
    engine::Ref<engine::ui::Text> plotText;
    engine::ObjectRef message;
    engine::Ref<engine::ui::Text> messText;
    engine::ObjectRef task;
    engine::Ref<engine::ui::Text> taskText;
    engine::ObjectRef askQuestion;
    engine::Ref<engine::ui::Text> askQuestionText;
    engine::ObjectRef hint;
    engine::Ref<engine::ui::Text> hintText;
    engine::ObjectRef flash;
    engine::ObjectRef menubar;
    engine::ObjectRef help;
    engine::ObjectRef aQuestion;
    engine::Ref<engine::ui::Text> scoreText;
    engine::ObjectRef document;
    engine::ObjectRef contacts;
    engine::ObjectRef avatarSelection;

    // Shared.
    static inline promptButtonPress yesPress;
    ENGINE_RESET(yesPress);
    static inline promptButtonPress noPress;
    ENGINE_RESET(noPress);
    static inline bool UIopen = false;
    ENGINE_RESET(UIopen);
    static inline std::int32_t maxMessageWidth = 0;
    ENGINE_RESET(maxMessageWidth);
    static inline std::int32_t charWidth = 0;
    ENGINE_RESET(charWidth);
    static inline engine::ObjectRef chatList;
    ENGINE_RESET(chatList);
    static inline engine::Ref<chatController> chatControl;
    ENGINE_RESET(chatControl);
    static inline float chatTypeDelay = 0;
    ENGINE_RESET(chatTypeDelay);
    static inline std::int32_t chatMargin = 0;
    ENGINE_RESET(chatMargin);
    static inline std::int32_t chatBaseHeight = 0;
    ENGINE_RESET(chatBaseHeight);
    static inline std::int32_t chatLineHeight = 0;
    ENGINE_RESET(chatLineHeight);
    static inline engine::Ref<uiController> instance;
    ENGINE_RESET(instance);

    static void describe(engine::ClassBuilder<uiController>& c);
    void awake() override;
    void start() override;

    static void showMessage(const std::string& mess);
    static void hideMessage();
    static void showPlot(const std::string& txt);
    static void hidePlot();
    static void showTask(const std::string& mess);
    static void hideTask();
    static void flashTask();
    static void showDocument();
    static void hideDocument();
    static void showHint(const std::string& mess);
    static void hintAgain();
    static void showAskQuestion(const std::string& question);
    static void hideAskQuestion();
    static void showAquestion(const std::string& quest);
    static void hideAquestion();
    static void showHelp();
    void closeHelp();
    static void showPrompt(const std::string& mess, const std::string& yes, const std::string& no);
    void yesButtonEvent();
    void noButtonEvent();
    void cancelPrompt();
    void hidePrompt();
    static void showAvatarSelection();
    static void menubarVisibility(bool opt);
    static void updateProgress(float p);
    void playAnim(engine::Object* go, bool opt);
    static void UIeffectFlash();
    static bool UIdelayClose();

    // The progress text for `p`: rounded to the nearest integer, halves to even, then "%".
    static std::string progressText(float p);
    // Writes a line of what the HUD shows to the transcript.
    static void shows(const std::string& line);

private:
    // Activates `panel`, then plays "visible" on its child named `child`.
    void showPanel(engine::Object* panel, const char* child, bool visible);
};
