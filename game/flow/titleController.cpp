/*
 * Runs the tutorial as a short dialogue over the shared HUD prompt. showPrompt subscribes to both
 * answers; a yes starts the video, and a yes while the video is active, as after endVideo has
 * asked, ends the tutorial. forget is the common way out: it marks the end, resumes the music and
 * drops both subscriptions.
 */
#include "flow/titleController.h"

#include "characters/audioManager.h"
#include "engine/World.h"
#include "hud/uiController.h"
#include "timeline/timeLineController.h"

void titleController::describe(engine::ClassBuilder<titleController>& c) {
    ENGINE_FIELDS(c, title, subTitle, tempVideo);
    ENGINE_MESSAGES(c, showPrompt, endVideo);
    c.message("loadText", &titleController::loadTextNow).message("finished", &titleController::finishedNow);
}

void titleController::awake() {
    gameObject().world().log().info("reset titles");
    isReady = false;
    isFinished = false;
}

void titleController::start() {
    if (engine::Object* video = tempVideo.get()) video->setActive(false);
    // Published as statics because loadText is static and has no controller to read them from.
    Title = title;
    SubTitle = subTitle;
    isReady = true;
    invoke(&titleController::skip, 6.0f);
}

void titleController::loadText() {
    // Empty references are skipped, but the transcript line is still written.
    if (engine::ui::Text* t = Title.get()) t->text = timeLineController::tmTitle;
    if (engine::ui::Text* t = SubTitle.get()) t->text = timeLineController::tmSubTitle;
    engine::world().transcript().add("titles", "title: " + timeLineController::tmTitle + " / " +
                                                   timeLineController::tmSubTitle);
}

void titleController::showPrompt() {
    forgetAnswers(); // asked again: listen once
    uiController::yesPress.subscribe(this, &titleController::yesButtonEvent);
    uiController::noPress.subscribe(this, &titleController::noButtonEvent);
    uiController::showPrompt("Do you want to watch the tutorial?", "Yes", "Skip");
}

void titleController::yesButtonEvent() {
    gameObject().world().log().info("yes");
    engine::Object* video = tempVideo.get();
    // One handler serves both prompts, and the active video tells them apart.
    if (video && video->activeSelf()) {
        forget();
        return;
    }
    audioManager::pauseMusic();
    if (video) video->setActive(true);
    gameObject().world().transcript().add("titles", "video started");
}

void titleController::noButtonEvent() { forget(); }

void titleController::endVideo() {
    gameObject().world().transcript().add("titles", "video ended");
    // With this handler gone, No to the exit question leaves the video and music as they are; the
    // yes handler stays.
    uiController::noPress.unsubscribe(this, &titleController::noButtonEvent);
    uiController::showPrompt("Do you want to exit the tutorial?", "Yes", "No");
}

void titleController::forget() {
    isFinished = true;
    audioManager::resumeMusic();
    forgetAnswers();
}

void titleController::forgetAnswers() {
    uiController::yesPress.unsubscribe(this, &titleController::yesButtonEvent);
    uiController::noPress.unsubscribe(this, &titleController::noButtonEvent);
}

void titleController::finished() { engine::world().unloadScene("titles"); }
