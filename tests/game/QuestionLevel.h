#pragma once
// Small levels for the question kinds: a HUD (HudLevel.h), the answer manager, a phone whose
// chat holds Roy's conversation, and the step templates of the three multiple-choice forms as a
// level authors them: a panel of answer buttons, a chat question with its reply template, and
// options in the world with their answer recorder. The fixture plays a timeline of such steps
// with the learner's presses as timed cues (StepLevel.h).
#include "assessment/VR_multichoice.h"
#include "assessment/answerButton.h"
#include "assessment/answerList.h"
#include "assessment/answerManager.h"
#include "assessment/chatMultiChoice.h"
#include "assessment/choices.h"
#include "assessment/multiChoice.h"
#include "assessment/questionController.h"
#include "engine/ui/Ui.h"
#include "game/CalculatorLevel.h"
#include "game/HudLevel.h"
#include "game/StepLevel.h"
#include "phone/appManager.h"
#include "phone/chatController.h"
#include "phone/chatMessage.h"
#include "results/dataControl.h"
#include "results/gameData.h"

#include <string>
#include <vector>

namespace question_level {

using engine::Object;
using engine::World;
namespace ui = engine::ui;

// Counts the "rightAnswerUpdate" messages its object gets (what a passed question tells itself).
struct Updates : engine::Behaviour {
    ENGINE_BEHAVIOUR(Updates)
    static inline int count = 0;
    ENGINE_RESET(count);
    static void describe(engine::ClassBuilder<Updates>& c) { ENGINE_MESSAGES(c, rightAnswerUpdate); }
    void rightAnswerUpdate() { ++count; }
};

// A UI button named `name` under `parent` with an image and a child text, whose click sends
// `message` to `target` (itself when none).
inline Object& button(Object& parent, const std::string& name, Object* target, const std::string& message) {
    auto& w = engine::world();
    Object& b = hud_level::element(w, &parent, name);
    b.addComponent<ui::Image>();
    b.addComponent<ui::Button>().clickCalls = {{target ? target : &b, message, {}}};
    hud_level::text(w, b);
    return b;
}

// An inactive bubble template: chatMessage on it, the text on its first child.
inline Object& bubble(const std::string& name, Object* parent = nullptr) {
    auto& w = engine::world();
    Object& b = hud_level::element(w, parent, name);
    b.addComponent<chatMessage>();
    hud_level::text(w, b);
    return b;
}

class QuestionTest : public step_level::StepTest {
protected:
    hud_level::Hud hud;
    answerManager* manager = nullptr;
    Object* roy = nullptr;  // Roy's conversation
    Object* chat = nullptr; // the chat application's panel
    Calculator* calculator = nullptr;

    void SetUp() override {
        StepTest::SetUp();
        auto& sounds = *audioManager::instance;
        sounds.rightAnswerSound = step_level::clip("right", 0.3f);
        sounds.wrongAnswerSound = step_level::clip("wrong", 0.3f);
        hud = hud_level::build(world());
        World::Construction scope(world());
        manager = &object("Referee").addComponent<answerManager>();
        phone();
    }

    // The phone: home screen, the calculator (CalculatorLevel.h), map and chat panels; the chat's
    // conversation lists (Roy's) and its message templates.
    void phone() {
        auto& w = world();
        Object& apps = hud_level::element(w, hud.canvas, "Apps");
        auto& shell = apps.addComponent<appManager>();
        Object& home = hud_level::element(w, &apps, "Home");
        hud_level::animated(home);
        shell.phone = &home;
        for (const char* name : {"Calculator", "Map", "Chat"}) {
            Object& panel = hud_level::element(w, &apps, name);
            hud_level::animated(panel);
            shell.appsList.emplace_back(&panel);
            chat = &panel;
        }
        calculator = &calculator_level::build(w, *shell.appsList.front());
        auto* controller = hud.controller->ChatController->getComponent<chatController>();
        Object* lists = hud.controller->chatLists.get();
        roy = &hud_level::element(w, lists, "Roy");
        controller->chatStack = lists;
        Object& templates = hud_level::element(w, nullptr, "Chat templates");
        templates.setActive(false);
        controller->message = &bubble("Bubble", &templates);
        Object& row = hud_level::element(w, &templates, "Row");
        bubble("Bubble", &hud_level::element(w, &row, "Container"));
        controller->pMessage = &row;
        chatController::chatList = {roy};
    }

    // A panel question step: "Quiz" / "Panel" / "Answers" (multiChoice) / one button per answer.
    static std::function<void(Object&)> panel(std::vector<std::string> answers,
                                              std::vector<std::int32_t> right,
                                              std::function<void(multiChoice&)> more = {}) {
        return [answers, right, more](Object& step) {
            auto& w = engine::world();
            step.addComponent<ui::Canvas>();
            Object& p = hud_level::element(w, &step, "Panel");
            Object& holder = hud_level::element(w, &p, "Answers");
            auto& q = holder.addComponent<multiChoice>();
            q.question = "Which ones?";
            q.answers = answers;
            q.rightAnswers = right;
            for (std::size_t i = 0; i < answers.size(); ++i)
                button(holder, std::string(1, static_cast<char>('A' + i)), &holder, "pressed");
            if (more) more(q);
        };
    }

    // A chat question step: the question template (question bubble, reply and spacer templates)
    // is the step's inactive child.
    static std::function<void(Object&)> chatQuestion(std::vector<std::string> answers,
                                                     std::vector<std::int32_t> right) {
        return [answers, right](Object& step) {
            auto& w = engine::world();
            Object& tmpl = hud_level::element(w, &step, "Question template");
            tmpl.setActive(false);
            auto& q = tmpl.addComponent<questionController>();
            q.question = "What do we use on the floor?";
            q.answers = answers;
            q.rightAnswers = right;
            q.questionBox = &bubble("Question bubble", &tmpl);
            Object& reply = bubble("Reply", &tmpl);
            reply.addComponent<ui::Image>();
            reply.addComponent<answerButton>();
            reply.addComponent<ui::Button>().clickCalls = {{&reply, "pressed", {}}};
            q.answerBox = &reply;
            q.spacer = &hud_level::element(w, &tmpl, "Gap");
            step.addComponent<chatMultiChoice>().question = &tmpl;
        };
    }

    // A world question step: "Options" / "Recorder" (gameData) / one option per name; option
    // `correct` is the right one, the others make Roy explain.
    static std::function<void(Object&)> worldQuestion(std::vector<std::string> names, std::size_t correct) {
        return [names, correct](Object& step) {
            auto& w = engine::world();
            step.addComponent<ui::Canvas>().renderMode = ui::RenderMode::WorldSpace;
            Object& options = hud_level::element(w, &step, "Options");
            hud_level::element(w, &options, "Recorder").addComponent<gameData>().numberOfAnswers = 1;
            for (std::size_t i = 0; i < names.size(); ++i) {
                Object& o = button(options, names[i], nullptr, "press");
                o.getComponentInChildren<ui::Text>(engine::Inactive::Include)->text = names[i];
                auto& v = o.addComponent<VR_multichoice>();
                v.speaker = "Ann";
                v.audioToPlay = step_level::clip("not-that-" + names[i], 1);
                v.correct = i == correct;
            }
        };
    }

    // The learner clicks the active UI element named `name` (as the script's `button` does).
    std::function<void()> tap(const std::string& name) {
        return [this, name] {
            Object* o = world().find(name);
            ASSERT_NE(o, nullptr) << name;
            world().input().clickUi(o->id());
        };
    }
    // The learner clicks the active reply that shows `label` (as the script's `choose` does).
    std::function<void()> reply(const std::string& label) {
        return [this, label] {
            for (auto* b : world().findObjectsOfType<ui::Button>())
                if (auto* t = b->gameObject().getComponentInChildren<ui::Text>(); t && t->text == label) {
                    world().input().clickUi(b->gameObject().id());
                    return;
                }
            ADD_FAILURE() << "no reply " << label;
        };
    }

    bool said(const std::string& channel, const std::string& line) {
        auto lines = transcript(channel);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The time of the first line of `channel` that reads `line`, or -1.
    double saidAt(const std::string& channel, const std::string& line) {
        for (auto& l : world().transcript().lines())
            if (l.channel == channel && l.text == line) return l.time;
        return -1;
    }
};

} // namespace question_level
