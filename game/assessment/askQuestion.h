#pragma once
// A spoken numeric question: a character (the questioner, the scene object named
// `questionerName`: its first child the animated avatar, its second a child with the camera
// that frames it) asks `question`, and the learner works the number out on the phone's
// calculator, whose OK (Calculator::onCalc) hands it over. The comparison with `answer` is exact
// (12.50 is 12.5, 12.49 is wrong); `conversion` changes only what is shown.
//
// When it starts: the home-button lock from `lockHomeButton`; `hasHint` when this object carries
// a hint step (showHint); the avatar talks ("talking" on, off with the other talk flags 3 s
// later: endAnim); the questioner's camera is enabled, made the active view and its object
// activated; the phone is put away, its application closed and its map disabled; the failure
// message is the sentence of `answer` with `failedMessage` as its reply. After appManager's
// wipeSpeed (0.5 s) openCalc shows the question in the HUD's ask-question panel, opens the
// calculator (application 0) and listens for its number.
//
// A wrong number the answer manager still allows is answered in the panel with a reply drawn
// from `wrongReplies`, the avatar talks, and 2.5 s later showQuestion asks again (the calculator
// opened again, the question shown again); a number confirmed meanwhile is still judged. On the
// last chance the avatar stops talking and the question stops listening; the answer manager
// shows the failure and moves on after the click. A right number moves on at once with
// `dontUseRightReply`; otherwise the questioner says the sentence with a reply drawn from
// `rightReplies` in a generated speech step, which moves on 0.5 s after its line
// (timeLineController::addSpeech). Then answerManager::right(false), the question stops
// listening and the avatar stops talking; 0.5 s later "rightAnswerUpdate" goes to this object
// (never, when the question sits on the step that the generated reply replaced).
//
// Sentences: the number (times `conversion` unless 0), as dollars with no decimals ("$1,250",
// `dolars`), with group separators and two decimals (`useNumberFormatting`) or with up to seven
// significant digits; then the unit ("m", "mm", "w" or " hours", the first flag set of meters,
// millimeters, watts, hours), the symbol ("®" cubed, else "©" squared), ". " and the reply. US
// English conventions, whatever the machine's locale. Replies are drawn uniformly from a
// generator seeded the same at every run start, so a headless run is repeatable; an empty reply
// list gives an empty reply.
//
// Choices made here: a missing questioner, avatar or camera is logged and skipped (the question
// is still asked). Transcript ("answer"): "chose NUMBER: right", the answer manager's "chose
// NUMBER: wrong (N of CHANCES)" and failure lines; the panel's texts are the HUD's "question:
// ..." lines, the reply step's sentence a "speech" line.
#include "engine/Animator.h"
#include "engine/Engine.h"

#include <random>
#include <string>
#include <vector>

class askQuestion : public engine::Behaviour {
    ENGINE_BEHAVIOUR(askQuestion)
public:
    // Authored, in this order.
    std::string question;
    float answer = 0;
    std::string failedMessage = " was the right answer.";
    std::string questionerName;
    std::vector<std::string> rightReplies{"Thanks", "That sounds fine", "Cool"};
    bool dontUseRightReply = false;
    std::vector<std::string> wrongReplies{"Try again", "That doesn't sound right.", "I think that's wrong"};
    bool meters = false, millimeters = false, squared = false, cubed = false, dolars = false, watts = false,
         hours = false;
    bool useNumberFormatting = false;
    float conversion = 0;
    bool lockHomeButton = false;

    // Run time.
    engine::ObjectRef avatar;
    bool hasHint = false;
    engine::Ref<engine::Animator> anim;

    // Draws the replies; the same sequence at every run start.
    static inline std::mt19937 replyDraw{20250101u};
    ENGINE_RESET(replyDraw);

    static void describe(engine::ClassBuilder<askQuestion>& c);
    void start() override;
    void onDestroy() override;

    void openCalc();
    void calcResult(float calc);
    void showQuestion();
    void endAnim();
    void sendRight();

    // The sentence for `n` with `reply` (see above).
    std::string sentence(float n, const std::string& reply) const;
    // `n` with up to seven significant digits, "." as the separator, no group separators.
    static std::string general(double n);
    // `n` with group separators (",") and `decimals` decimals.
    static std::string grouped(double n, int decimals);

private:
    void speak();
    void listen(bool on);
    std::string draw(const std::vector<std::string>& replies);
    bool m_listening = false;
};
