/*
 * Plays a question inside a chat conversation: start copies in one reply per answer, answerPressed
 * scores the index of a pressed reply, and finished starts a routine that swaps the replies for
 * ordinary chat messages and destroys the question. One index ties together `answers`, `buttons`
 * and the id given to each answerButton. Passing and failing both end in finished, where
 * `m_finished` lets just the first call through.
 */
#include "assessment/questionController.h"

#include "assessment/answerButton.h"
#include "assessment/answerManager.h"
#include "assessment/choices.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "flow/gameController.h"
#include "hud/tools.h"
#include "hud/uiController.h"
#include "phone/chatController.h"
#include "timeline/showHint.h"

#include <algorithm>
#include <fmt/format.h>

void questionController::describe(engine::ClassBuilder<questionController>& c) {
    ENGINE_FIELDS(c, question, answers, rightAnswers, questionBox, answerBox, spacer);
    ENGINE_MESSAGES(c, answerPressed);
}

void questionController::start() {
    if (engine::Object* box = questionBox.get()) box->sendMessage("addMessage", question);
    answerManager::shows("question: " + question);
    hasHint = gameObject().getComponent<showHint>() != nullptr;

    // A negative `currentId` is raised to 0, so -1 selects the first conversation. If no list is
    // found, the replies go beside this object under its present parent.
    engine::Object* lists = uiController::chatList.get();
    engine::Object* list =
        lists ? lists->child(static_cast<std::size_t>(std::max(chatController::currentId, 0))) : nullptr;
    if (list)
        gameObject().setParent(list, engine::WorldPosition::Reset);
    else
        list = gameObject().parent(); // where the step placed it
    buttons.clear();
    engine::Object* reply = answerBox.get();
    if (!reply && !answers.empty())
        engine::guardFailed(fmt::format("questionController on {} offers no replies: `answerBox` is not set",
                                        gameObject().path()),
                            "give it the template of one reply");
    // Without a reply template the loop does not run and `buttons` stays empty, while the rest of
    // the setup still takes place.
    for (std::size_t i = 0; reply && i < answers.size(); ++i) {
        engine::Object* b = &tools::placeCopy(*reply, list);
        buttons.emplace_back(b);
        b->sendMessage("addMessage", answers[i]);
        if (auto* a = b->getComponent<answerButton>()) {
            a->question = &gameObject();
            // This id is the index answerPressed expects, so it must stay equal to the reply's
            // position in `buttons`.
            a->id = static_cast<std::int32_t>(i);
        }
    }
    if (engine::Object* gap = spacer.get()) tools::placeCopy(*gap, list).setName("spacer");
    gameController::PlayingGame(true);

    // The outer loop runs over the answers, which fixes the order: answers {"A", "B", "C"} with
    // right answers {2, 0} list A before C. An index outside `answers` matches nothing and is left
    // out.
    std::string message = "Correct answer:\n";
    for (std::size_t i = 0; i < answers.size(); ++i)
        for (std::int32_t r : rightAnswers)
            if (r == static_cast<std::int32_t>(i)) message += answers[i] + "\n";
    answerManager::failedMessage = message;
    choices::showOptions(answers);
}

std::string questionController::labelOf(std::int32_t answer) const {
    if (answer >= 0 && answer < static_cast<std::int32_t>(answers.size()))
        return answers[static_cast<std::size_t>(answer)];
    return "reply " + std::to_string(answer);
}

void questionController::answerPressed(std::int32_t answer) {
    if (m_finished) {
        engine::log().infof("questionController on {}: the question is over; reply {} ignored",
                            gameObject().path(), answer);
        return;
    }
    engine::Object* reply = answer >= 0 && answer < static_cast<std::int32_t>(buttons.size())
                                ? buttons[static_cast<std::size_t>(answer)].get()
                                : nullptr;
    // Duplicates have to be counted because the finish test compares with the full list length.
    // With right answers {1, 1}, one press on reply 1 adds 2 and finishes; adding 1 would leave
    // the question open.
    const auto times = std::count(rightAnswers.begin(), rightAnswers.end(), answer);
    if (times > 0) {
        answerManager::shows("chose " + labelOf(answer) + ": right");
        for (long i = 0; i < times; ++i) {
            choices::paint(reply, choices::blue, choices::white);
            ++answerCount;
            answerManager::right(false);
        }
    } else {
        choices::paint(reply, choices::red);
        // On true the chances are used up and the question closes. On false the reply stays red
        // and other replies can still be pressed.
        if (answerManager::wrong(hasHint, labelOf(answer))) {
            failedQuestion = true;
            audioManager::wrongAnswer();
            finished();
        }
    }
    if (answerCount == static_cast<std::int32_t>(rightAnswers.size())) finished();
}

void questionController::finished() {
    if (m_finished) return;
    // Set before the routine starts, so presses during its first wait are refused while the
    // replies are still on screen.
    m_finished = true;
    gameController::PlayingGame(false);
    startRoutine(removal());
}

engine::Routine questionController::removal() {
    co_await engine::waitSeconds(1);
    audioManager::pop();
    // Each reference is resolved again here, as a reply may have disappeared during the wait.
    for (auto& b : buttons)
        if (engine::Object* o = b.get()) o->destroy();
    answerManager::shows("options hidden");
    chatController* chat = uiController::chatControl.get();
    if (!chat)
        engine::guardFailed(
            fmt::format("questionController on {} posts nothing: the HUD has no chat controller",
                        gameObject().path()),
            "set uiController.ChatController to the chat's object");
    // `currentId` is read now, a second after the finish, so the post goes to the conversation
    // that is current at this moment.
    if (chat) chat->addMessage(chatController::currentId, question);
    for (std::int32_t r : rightAnswers) {
        if (chat && r >= 0 && r < static_cast<std::int32_t>(answers.size()))
            chat->playerMessage(answers[static_cast<std::size_t>(r)]);
        // The pause follows each entry, even one that posts nothing. Two right answers put the
        // destruction about 1.5 s after the finish: 1 s, then twice 0.25 s.
        co_await engine::waitSeconds(0.25f);
    }
    // Comes last because the loop above still reads this object's `answers` and `rightAnswers`
    // between its waits.
    gameObject().destroy();
}
