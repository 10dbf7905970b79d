/*
 * Runs a numeric question from the questioner's first words to the judged number. start frames the
 * questioner, puts the phone away and schedules openCalc, which shows the question and subscribes
 * to the calculator. Each number then reaches calcResult, which either replies and schedules
 * showQuestion for another try, or settles the question and unsubscribes. Speech flags are
 * switched off by a delayed endAnim, so the timers of successive lines must not overlap.
 */
#include "assessment/askQuestion.h"

#include "assessment/answerManager.h"
#include "engine/Camera.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/Calculator.h"
#include "phone/appManager.h"
#include "timeline/showHint.h"
#include "timeline/timeLineController.h"

#include <cmath>
#include <fmt/format.h>

void askQuestion::describe(engine::ClassBuilder<askQuestion>& c) {
    ENGINE_FIELDS(c, question, answer, failedMessage);
    ENGINE_FIELD(c, questionerName, {.meaning = engine::FieldMeaning::ObjectName});
    ENGINE_FIELDS(c, rightReplies, dontUseRightReply, wrongReplies, meters, millimeters, squared, cubed,
                  dolars, watts, hours, useNumberFormatting, conversion, lockHomeButton);
    ENGINE_MESSAGES(c, openCalc, showQuestion, endAnim, sendRight);
}

std::string askQuestion::general(double n) {
    // Spelled out here because the G format would write NAN and INF.
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    // For example, 1250.5 stays "1250.5", while 12345678 becomes "1.234568E+07".
    return fmt::format("{:.7G}", n);
}

std::string askQuestion::grouped(double n, int decimals) {
    std::string digits = fmt::format("{:.{}f}", std::fabs(n), decimals);
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point),
                rest = point == std::string::npos ? "" : digits.substr(point);
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains. For 1234567.891 with 2
        // decimals, the whole part has 7 digits, so commas fall before indexes 1 and 4, giving
        // "1,234,567.89".
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    // The sign depends on the rounded digits: -0.001 with 2 decimals gives "0.00", not "-0.00".
    const bool negative = n < 0 && (whole + rest).find_first_not_of("0.") != std::string::npos;
    return (negative ? "-" : "") + out + rest;
}

std::string askQuestion::sentence(float n, const std::string& reply) const {
    // A conversion of 0 means none. With 1000 and millimeters set, 2 and the reply "Cool" give
    // "2000mm. Cool".
    const double value = conversion == 0 ? n : static_cast<double>(n * conversion);
    std::string text;
    if (dolars) {
        // Rounding first sends halves away from zero, so 2.5 gives "$3"; formatting alone would
        // round it to the even 2.
        const std::string amount = grouped(std::round(value), 0);
        // The sign moves in front of the symbol: "-1,250" becomes "-$1,250".
        text = amount[0] == '-' ? "-$" + amount.substr(1) : "$" + amount;
    } else if (useNumberFormatting) {
        text = grouped(value, 2);
    } else {
        text = general(value);
    }
    if (meters)
        text += "m";
    else if (millimeters)
        text += "mm";
    else if (watts)
        text += "w";
    else if (hours)
        text += " hours";
    if (cubed)
        text += "®";
    else if (squared)
        text += "©";
    return text + ". " + reply;
}

std::string askQuestion::draw(const std::vector<std::string>& replies) {
    // Without this return, size() - 1 would wrap around to a huge upper bound and the index would
    // run past the list.
    if (replies.empty()) return {};
    std::uniform_int_distribution<std::size_t> pick(0, replies.size() - 1);
    return replies[pick(replyDraw)];
}

void askQuestion::start() {
    appManager::lockHomeButton = lockHomeButton;
    hasHint = gameObject().getComponent<showHint>() != nullptr;
    engine::Object* questioner = gameObject().world().find(questionerName);
    engine::guard(
        questioner != nullptr,
        fmt::format("askQuestion on {}: no questioner {}: nobody talks and no camera frames the question",
                    gameObject().path(), engine::detail::quote(questionerName)),
        "set questionerName to the name of the active object of the questioner");
    // Each link of questioner, avatar and animator may be null; the later steps test for it, so
    // the question goes on without the missing part.
    avatar = questioner ? questioner->child(0) : nullptr;
    anim = avatar ? avatar->getComponent<engine::Animator>() : nullptr;
    if (questioner)
        engine::guard(
            anim.get() != nullptr,
            fmt::format("askQuestion on {}: the questioner {} has no animated avatar as its first child",
                        gameObject().path(), questionerName),
            "give the questioner's first child the character's animator");
    speak();
    engine::Object* view = questioner ? questioner->child(1) : nullptr;
    auto* camera = view ? view->getComponent<engine::Camera>() : nullptr;
    if (camera) {
        camera->setEnabled(true);
        gameController::activeView = camera;
        view->setActive(true);
    } else if (questioner) {
        engine::guardFailed(
            fmt::format("askQuestion on {}: the questioner {} has no camera on its second child",
                        gameObject().path(), questionerName),
            "give the questioner a second child with the camera that frames it");
    }
    appManager::phoneActive(false);
    appManager::closeApp();
    appManager::disableMap(true);
    // The delay lets the phone go away before openCalc brings it back with the calculator.
    invoke(&askQuestion::openCalc, appManager::wipeSpeed);
    answerManager::failedMessage = sentence(answer, failedMessage);
}

// A question destroyed before it is settled would otherwise still be subscribed to the calculator.
void askQuestion::onDestroy() { listen(false); }

void askQuestion::listen(bool on) {
    engine::keepSubscribed(Calculator::onCalc, this, &askQuestion::calcResult, on, m_listening);
}

void askQuestion::speak() {
    if (auto* a = anim.get()) a->setBool("talking", true);
    invoke(&askQuestion::endAnim, 3.0f);
}

void askQuestion::endAnim() {
    if (auto* a = anim.get())
        for (const char* flag : {"talking", "shortTalk", "longTalk", "walking"}) a->setBool(flag, false);
}

void askQuestion::openCalc() {
    uiController::showAskQuestion(question);
    appManager::openApp(0);
    // Listening begins here and not in start, so a number confirmed during the opening delay is
    // not judged.
    listen(true);
}

void askQuestion::showQuestion() {
    // The wrong reply's speak set endAnim for 3 s, and this runs after 2.5 s. Left pending, that
    // call would cut the repeated question's talking short after 0.5 s.
    cancelInvoke(&askQuestion::endAnim);
    appManager::openApp(0);
    speak();
    uiController::showAskQuestion(question);
}

void askQuestion::calcResult(float calc) {
    // This is the raw number for the transcript, without the conversion or unit that the spoken
    // sentence adds.
    const std::string number = fmt::format("{}", calc);
    auto* a = anim.get();
    if (calc != answer) {
        // True means the failure sequence has taken over, so no reply is shown and no repeat is
        // scheduled.
        if (answerManager::wrong(hasHint, number)) {
            if (a) a->setBool("talking", false);
            listen(false);
            return;
        }
        uiController::showAskQuestion(sentence(calc, draw(wrongReplies)));
        speak();
        invoke(&askQuestion::showQuestion, 2.5f);
        return;
    }
    answerManager::shows("chose " + number + ": right");
    if (dontUseRightReply)
        timeLineController::moveNext();
    else
        timeLineController::addSpeech(questionerName, sentence(calc, draw(rightReplies)));
    // Passes false because the advance is already arranged, by moveNext or by the speech step;
    // true would move the timeline a second time.
    answerManager::right(false);
    listen(false);
    if (a) a->setBool("talking", false);
    invoke(&askQuestion::sendRight, 0.5f);
}

void askQuestion::sendRight() { gameObject().sendMessage("rightAnswerUpdate"); }
