/*
 * Puts HUD panels up and takes them down for the rest of the game, through static operations that
 * act on the one instance hudFor returns. Panels with an animated box are activated, animated and
 * filled with text; hiding them animates the box out and leaves the panel object active. Simpler
 * panels are just switched on and off. UIopen is one shared boolean, not a count, so the last
 * write decides it whatever other panels are up. What the learner sees is also reported to the
 * transcript through shows.
 */
#include "hud/uiController.h"

#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "engine/ui/PanelAnimation.h"
#include "flow/gameController.h"
#include "hud/documentController.h"
#include "hud/tools.h"
#include "phone/chatController.h"

#include <cmath>
#include <fmt/format.h>

namespace {
// An empty reference is ignored, so a panel with no authored text element can still be shown.
void setText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
    if (engine::ui::Text* text = t.get()) text->text = s;
}
void activate(const engine::ObjectRef& o, bool on) {
    if (engine::Object* obj = o.get()) obj->setActive(on);
}
std::string textOf(const engine::Ref<engine::ui::Text>& t) {
    engine::ui::Text* text = t.get();
    return text ? text->text : std::string();
}

// The HUD a static operation acts on. Without one the operation does nothing, and a guard says
// so: a level whose steps use the HUD must have one.
uiController* hudFor(const char* operation) {
    uiController* ui = uiController::instance.get();
    if (!ui)
        engine::guardFailed(fmt::format("uiController.{} did nothing: the level has no HUD", operation),
                            "give the level's HUD canvas a uiController (the first one created serves "
                            "every HUD operation)");
    return ui;
}
} // namespace

void uiController::describe(engine::ClassBuilder<uiController>& c) {
    ENGINE_FIELDS(c, chatMaxMessageBoxWidth, chatCharacterWidth, chatMessageTypingDelay, ChatMargin,
                  ChatBaseHeight, ChatLineHeight, ChatController, chatLists, prompt, promptMessage,
                  promptYesMessage, promptNoMessage, plot, plotText, message, messText, task, taskText,
                  askQuestion, askQuestionText, hint, hintText, flash, menubar, help, aQuestion, scoreText,
                  document, contacts, avatarSelection);
    ENGINE_MESSAGES(c, closeHelp, yesButtonEvent, noButtonEvent, cancelPrompt, hidePrompt);
}

void uiController::awake() {
    // Must come before the menubarVisibility call at the end, which finds the HUD through
    // instance. In a second HUD that call therefore acts on the first one's menu bar.
    if (!instance) instance = this;
    activate(contacts, true);
    // Hands the authored chat settings over to their run-time names a single time, at creation; no
    // other function here repeats the copy.
    maxMessageWidth = chatMaxMessageBoxWidth;
    charWidth = chatCharacterWidth;
    chatList = chatLists;
    engine::Object* chat = ChatController.get();
    chatControl = chat ? chat->getComponent<chatController>() : nullptr;
    chatTypeDelay = chatMessageTypingDelay;
    chatMargin = ChatMargin;
    chatBaseHeight = ChatBaseHeight;
    chatLineHeight = ChatLineHeight;
    menubarVisibility(false);
}

// These panels are switched off here and not in awake, so they keep their authored state until
// start runs.
void uiController::start() {
    activate(prompt, false);
    activate(plot, false);
    activate(avatarSelection, false);
}

void uiController::shows(const std::string& line) { engine::world().transcript().add("hud", line); }

void uiController::playAnim(engine::Object* go, bool opt) {
    if (go) engine::ui::setVisible(*go, opt);
}

void uiController::showPanel(engine::Object* panel, const char* child, bool visible) {
    // Activation has to precede getChild, which finds only active objects. A hide does not
    // activate anything: on a panel that is already inactive getChild logs its warning and returns
    // null, which playAnim ignores.
    if (visible && panel) panel->setActive(true);
    playAnim(tools::getChild(panel, child), visible);
}

// Unlike a plot or a task, a message leaves UIopen alone, both when shown and when hidden.
void uiController::showMessage(const std::string& mess) {
    uiController* ui = hudFor("showMessage");
    if (!ui) return;
    ui->showPanel(ui->message.get(), "box", true);
    setText(ui->messText, mess);
    shows("message: " + mess);
}

void uiController::hideMessage() {
    uiController* ui = hudFor("hideMessage");
    if (!ui) return;
    ui->showPanel(ui->message.get(), "box", false);
    shows("message hidden");
}

void uiController::showPlot(const std::string& txt) {
    uiController* ui = hudFor("showPlot");
    if (!ui) return;
    UIopen = true;
    ui->showPanel(ui->plot.get(), "box", true);
    setText(ui->plotText, txt);
    shows("plot: " + txt);
}

void uiController::hidePlot() {
    uiController* ui = hudFor("hidePlot");
    if (!ui) return;
    UIopen = false;
    ui->showPanel(ui->plot.get(), "box", false);
    shows("plot hidden");
}

void uiController::showTask(const std::string& mess) {
    uiController* ui = hudFor("showTask");
    if (!ui) return;
    UIopen = true;
    ui->showPanel(ui->task.get(), "box", true);
    setText(ui->taskText, mess);
    shows("task: " + mess);
}

void uiController::hideTask() {
    uiController* ui = hudFor("hideTask");
    if (!ui) return;
    UIopen = false;
    ui->showPanel(ui->task.get(), "box", false);
    shows("task hidden");
}

void uiController::flashTask() {
    uiController* ui = hudFor("flashTask");
    if (!ui) return;
    // The panel is activated first so that getChild can find the box. The task text stays as
    // showTask last set it.
    activate(ui->task, true);
    if (engine::Object* box = tools::getChild(ui->task.get(), "box")) engine::ui::fireTrigger(*box, "flash");
    shows("task flashes: " + textOf(ui->taskText));
}

void uiController::showDocument() {
    uiController* ui = hudFor("showDocument");
    if (!ui) return;
    UIopen = true;
    ui->showPanel(ui->document.get(), "image", true);
    const auto& doc = documentController::documentImage;
    // The transcript names the picture by its file, by its id when the file is empty, and as
    // "(none)" when no document has been chosen.
    shows("document: " + (doc ? (doc->file.empty() ? doc->id : doc->file) : std::string("(none)")));
}

void uiController::hideDocument() {
    uiController* ui = hudFor("hideDocument");
    if (!ui) return;
    UIopen = false;
    ui->showPanel(ui->document.get(), "image", false);
    shows("document hidden");
}

// The caller sets hintController::helpLink beforehand; only the text is passed here. On an
// inactive panel the activation also starts hintController's delayed show, with its sound.
void uiController::showHint(const std::string& mess) {
    uiController* ui = hudFor("showHint");
    if (!ui) return;
    ui->showPanel(ui->hint.get(), "hintbox", true);
    setText(ui->hintText, mess);
    shows("hint: " + mess);
}

// Only activates the panel, leaving box and text untouched. The slide comes from hintController's
// delayed show, so it needs a panel that was inactive.
void uiController::hintAgain() {
    uiController* ui = hudFor("hintAgain");
    if (!ui) return;
    activate(ui->hint, true);
    shows("hint again: " + textOf(ui->hintText));
}

void uiController::showAskQuestion(const std::string& question) {
    uiController* ui = hudFor("showAskQuestion");
    if (!ui) return;
    UIopen = true;
    activate(ui->askQuestion, true);
    setText(ui->askQuestionText, question);
    // hideAskQuestion passes the opposite value, so the two calls belong together as a pair.
    gameController::PlayingGame(true);
    shows("question: " + question);
}

void uiController::hideAskQuestion() {
    uiController* ui = hudFor("hideAskQuestion");
    if (!ui) return;
    UIopen = false;
    activate(ui->askQuestion, false);
    gameController::PlayingGame(false);
    shows("question hidden");
}

void uiController::showAquestion(const std::string& quest) {
    uiController* ui = hudFor("showAquestion");
    if (!ui) return;
    activate(ui->aQuestion, true);
    // The caption's text has no authored field of its own: it must be a Text component on the
    // panel's first child. If either is absent, the panel is still activated and the caption still
    // reported.
    if (engine::Object* q = ui->aQuestion.get())
        if (engine::Object* first = q->child(0))
            if (auto* text = first->getComponent<engine::ui::Text>()) text->text = quest;
    shows("caption: " + quest);
}

void uiController::hideAquestion() {
    uiController* ui = hudFor("hideAquestion");
    if (!ui) return;
    activate(ui->aQuestion, false);
    shows("caption hidden");
}

void uiController::showHelp() {
    uiController* ui = hudFor("showHelp");
    if (!ui) return;
    UIopen = true;
    activate(ui->help, true);
    shows("help opened");
}

// Works on this object's own help window and so needs no hudFor check, unlike the static showHelp.
void uiController::closeHelp() {
    activate(help, false);
    shows("help closed");
}

void uiController::showPrompt(const std::string& mess, const std::string& yes, const std::string& no) {
    uiController* ui = hudFor("showPrompt");
    if (!ui) return;
    UIopen = true;
    audioManager::prompt();
    activate(ui->prompt, true);
    // The prompt's animated part is found by position, as the first child, not by name as in
    // showPanel. Reordering the prompt's children would animate a different object.
    if (engine::Object* p = ui->prompt.get()) ui->playAnim(p->child(0), true);
    // Only the labels are set here. yesPress and noPress are left as they were, so the handlers
    // for the two answers have to be supplied separately.
    setText(ui->promptMessage, mess);
    setText(ui->promptYesMessage, yes);
    setText(ui->promptNoMessage, no);
    shows("prompt: " + mess + " [" + yes + "] [" + no + "]");
}

void uiController::yesButtonEvent() {
    // The label is logged before the handler runs, because a handler could change the text.
    shows("prompt answered: " + textOf(promptYesMessage));
    // With no handler attached the answer is still logged and the prompt still closes.
    if (!yesPress.empty()) yesPress.invoke();
    cancelPrompt();
}

void uiController::noButtonEvent() {
    shows("prompt answered: " + textOf(promptNoMessage));
    if (!noPress.empty()) noPress.invoke();
    cancelPrompt();
}

void uiController::cancelPrompt() {
    if (engine::Object* p = prompt.get()) playAnim(p->child(0), false);
    // The panel stays active for two more seconds so the box can finish animating out;
    // deactivating it at once would cut the animation off.
    invoke(&uiController::hidePrompt, 2.0f);
    shows("prompt hidden");
}

void uiController::hidePrompt() { activate(prompt, false); }

void uiController::showAvatarSelection() {
    uiController* ui = hudFor("showAvatarSelection");
    if (!ui) return;
    activate(ui->avatarSelection, true);
    shows("avatar selection");
}

// Adds no transcript line, unlike the other show and hide operations.
void uiController::menubarVisibility(bool opt) {
    uiController* ui = hudFor("menubarVisibility");
    if (!ui) return;
    activate(ui->menubar, opt);
}

// The value is taken as a percentage already, not a fraction: 66.6 gives "67%", 0.5 gives "0%",
// and 1.5 and 2.5 both give "2%".
std::string uiController::progressText(float p) {
    // lrint rounds in the current rounding mode, which is to nearest with halves to even.
    return std::to_string(std::lrint(p)) + "%";
}

void uiController::updateProgress(float p) {
    uiController* ui = hudFor("updateProgress");
    if (!ui) return;
    setText(ui->scoreText, progressText(p));
    shows("progress: " + progressText(p));
}

void uiController::UIeffectFlash() {
    uiController* ui = hudFor("UIeffectFlash");
    if (!ui) return;
    // Only switches the object on, so a repeated call has a visible effect only if the object was
    // deactivated in between.
    activate(ui->flash, true);
    shows("flash");
}

// Reports whether a HUD is registered, and changes neither a panel nor UIopen. It reads instance
// directly instead of calling hudFor, so a missing HUD yields false without a guard failure;
// uiState::onDisable relies on that result.
bool uiController::UIdelayClose() { return static_cast<bool>(instance); }
