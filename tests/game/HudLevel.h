/*
 * Assembles a complete HUD scene in a test world and hands back pointers to its parts, so that
 * tests can drive the HUD and look at the result. build does the work: it adds an event system and
 * an audio manager if the world has none, then creates the canvas and its children and wires each
 * one into the controller's fields as well as into the returned Hud. The small helpers stack on
 * one another, with panel and button both resting on element and text. All animated children share
 * one animator controller, while the sounds they cause end up in a recorder that tests can count.
 * addTopic stands apart and supplies pages for the topics given to build.
 */
#pragma once
// A HUD as a level authors it: the canvas with the HUD controller, the fader, every panel with
// its animated child, the prompt's buttons bound to the controller, the hint and help panels,
// and an event system. Built in one construction, so the hooks see it complete.
#include "characters/audioManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/World.h"
#include "engine/ui/Ui.h"
#include "hud/documentController.h"
#include "hud/helpController.h"
#include "hud/hintController.h"
#include "hud/screenFader.h"
#include "hud/uiController.h"
#include "phone/chatController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hud_level {

using engine::Object;
using engine::World;
namespace ui = engine::ui;

// The interface sounds played, as "prompt", "slide", ...
struct HeardSounds : engine::AudioOutput {
    // Clip ids in the order they were played, repeats included.
    std::vector<std::string> heard;
    void played(const engine::AudioSource&, const engine::AudioClip& c, bool) override {
        heard.push_back(c.id);
    }
    // std::count returns a signed number; the cast lets tests compare with unsigned literals such
    // as 2u.
    std::size_t count(const std::string& id) const {
        return static_cast<std::size_t>(std::count(heard.begin(), heard.end(), id));
    }
};

// Plain pointers that own nothing: the objects belong to the world, so a Hud must not be used to
// reach parts of a canvas that has been destroyed.
struct Hud {
    // Owned by the world's services once build has installed it. Stays null when an audio manager
    // was already there, as for a second HUD in the same world.
    HeardSounds* sounds = nullptr;
    Object* canvas = nullptr;
    uiController* controller = nullptr;
    Object* message = nullptr;
    Object* plot = nullptr;
    Object* task = nullptr;
    Object* prompt = nullptr;
    Object* yesButton = nullptr;
    Object* noButton = nullptr;
    Object* hint = nullptr;
    Object* hintButton = nullptr;
    Object* document = nullptr;
    Object* help = nullptr;
    Object* helpList = nullptr;
    Object* infobox = nullptr;
    Object* menubar = nullptr;
    Object* contacts = nullptr;
    Object* avatarSelection = nullptr;
    Object* fader = nullptr;
};

// Creates an object with a RectTransform of the given size and position. A null parent makes a
// root object, which is how the help topic button ends up outside the canvas.
inline Object& element(World& w, Object* parent, const std::string& name, glm::vec2 at = {0, 0},
                       glm::vec2 size = {100, 40}) {
    Object& o = w.createObject(name, parent);
    auto& r = ui::RectTransform::of(o);
    r.sizeDelta = size;
    r.setAnchoredPosition(at);
    return o;
}

// Puts the text on a child object of its own, so a button can carry its image and its label on
// separate objects.
inline ui::Text& text(World& w, Object& parent, const std::string& name = "Text") {
    return element(w, &parent, name).addComponent<ui::Text>();
}

// The animator of a panel's animated child: "visible" (false at first) moves it between
// "hidden" and "shown"; the trigger "flash" plays "flash" from any state.
inline engine::AnimatorControllerRef panelAnimation() {
    using P = engine::AnimatorController::ParameterType;
    using M = engine::AnimatorController::ConditionMode;
    // Built on the first call and shared by all panels afterwards. What differs from panel to
    // panel, such as the value of "visible", has to live in each Animator and not here.
    static auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->parameter("visible", P::Bool).parameter("flash", P::Trigger);
        c->state("hidden").state("shown", 0.5f).state("flash", 0.5f);
        c->transition("hidden", "shown", {{"visible", M::If, 0}});
        c->transition("shown", "hidden", {{"visible", M::IfNot, 0}});
        c->transition(engine::AnimatorController::anyState, "flash", {{"flash", M::If, 0}});
        // Without a condition, "flash" leads back to "shown" by itself. If "visible" is false by
        // then, the transition from "shown" to "hidden" applies next.
        c->transition("flash", "shown", {}, 0.5f);
        return engine::AnimatorControllerRef(c);
    }();
    return controller;
}

inline engine::Animator& animated(Object& o) {
    auto& a = o.addComponent<engine::Animator>();
    a.controller = panelAnimation();
    return a;
}

// A panel with its animated child `child`, which holds a text.
inline Object& panel(World& w, Object& canvas, const std::string& name, const std::string& child,
                     engine::Ref<ui::Text>* textField) {
    Object& p = element(w, &canvas, name, {0, 0}, {400, 200});
    // The box is the panel's first child, so tests reach it as child(0). The controller looks it
    // up by name: a message panel whose child isn't called "box" gets its text but no animation.
    Object& box = element(w, &p, child, {0, 0}, {400, 200});
    animated(box);
    auto& t = text(w, box);
    // The field is bound to the text directly and not looked up by name, so renaming the box
    // doesn't break it.
    if (textField) *textField = &t;
    return p;
}

// Makes a button whose click sends message, a method name, to target. The target must be the
// object that carries the component with that method: the canvas for uiController, the hint panel
// for hintController. A null target leaves the button without a click call.
inline ui::Button& button(World& w, Object& parent, const std::string& name, glm::vec2 at, Object* target,
                          const std::string& message) {
    Object& b = element(w, &parent, name, at, {80, 30});
    b.addComponent<ui::Image>();
    auto& button = b.addComponent<ui::Button>();
    if (target) button.clickCalls = {{target, message, {}}};
    text(w, b);
    return button;
}

inline Hud build(World& w, const std::vector<std::string>& topics = {"start", "Doors", "Phone"},
                 const std::string& canvasName = "HUD") {
    Hud h;
    // Stays open until the function returns. That is why uiController can be added near the top
    // while its fields are filled in line by line below.
    World::Construction scope(w);
    // Either a current event system or an object of that name is enough to skip this, so building
    // a second HUD doesn't add another one.
    if (!ui::EventSystem::current() && w.findAllNamed("EventSystem").empty()) ui::createEventSystem(w);
    if (!audioManager::instance && w.findAllNamed("AudioManager").empty()) {
        auto out = std::make_unique<HeardSounds>();
        // Taken before the move below, which leaves out empty.
        h.sounds = out.get();
        w.services().install(std::move(out));
        auto& sounds = w.createObject("AudioManager").addComponent<audioManager>();
        auto clip = [](const char* id) {
            auto c = std::make_shared<engine::AudioClip>();
            c->id = id;
            c->length = 0.3f;
            return engine::ClipRef(c);
        };
        sounds.promptSound = clip("prompt");
        sounds.slideSound = clip("slide");
    }
    Object& c = w.createObject(canvasName);
    h.canvas = &c;
    c.addComponent<ui::Canvas>();
    auto& hud = c.addComponent<uiController>();
    h.controller = &hud;
    // The six chat values all differ, so a value copied into the wrong static shows up in the
    // creation test.
    hud.chatMaxMessageBoxWidth = 30;
    hud.chatCharacterWidth = 9;
    hud.chatMessageTypingDelay = 1.5f;
    hud.ChatMargin = 12;
    hud.ChatBaseHeight = 40;
    hud.ChatLineHeight = 18;

    h.message = &panel(w, c, "Message", "box", &hud.messText);
    hud.message = h.message;
    h.plot = &panel(w, c, "Plot", "box", &hud.plotText);
    hud.plot = h.plot;
    h.task = &panel(w, c, "Task", "box", &hud.taskText);
    hud.task = h.task;

    h.prompt = &element(w, &c, "Prompt", {0, 0}, {400, 200});
    // The prompt isn't made with panel because its window holds a named question and two buttons.
    // The window still comes first, so child(0) is the animated part here too.
    Object& window = element(w, h.prompt, "Window", {0, 0}, {400, 200});
    animated(window);
    hud.promptMessage = &text(w, window, "Question");
    // The click goes to the canvas, where uiController sits, and not to the prompt.
    h.yesButton = &button(w, window, "Yes", {-100, -60}, &c, "yesButtonEvent").gameObject();
    h.noButton = &button(w, window, "No", {100, -60}, &c, "noButtonEvent").gameObject();
    // Finds the label whether or not it is active at this moment.
    hud.promptYesMessage = h.yesButton->getComponentInChildren<ui::Text>(engine::Inactive::Include);
    hud.promptNoMessage = h.noButton->getComponentInChildren<ui::Text>(engine::Inactive::Include);
    hud.prompt = h.prompt;

    h.hint = &panel(w, c, "Hint", "hintbox", &hud.hintText);
    h.hint->addComponent<hintController>();
    h.hintButton = &button(w, *h.hint->child(0), "HelpButton", {150, 0}, h.hint, "pressed").gameObject();
    hud.hint = h.hint;

    h.document = &element(w, &c, "Document", {0, 0}, {400, 400});
    Object& image = element(w, h.document, "image", {0, 0}, {400, 400});
    animated(image);
    image.addComponent<ui::Image>();
    // The controller shares its object with the animator and the image, one level below the panel
    // stored in hud.document.
    image.addComponent<documentController>();
    hud.document = h.document;

    Object& ask = element(w, &c, "AskQuestion");
    hud.askQuestionText = &text(w, ask);
    hud.askQuestion = &ask;
    ask.setActive(false);
    Object& caption = element(w, &c, "AQuestion");
    text(w, caption, "Caption");
    hud.aQuestion = &caption;
    caption.setActive(false);

    h.help = &element(w, &c, "Help", {0, 0}, {600, 400});
    h.helpList = &element(w, h.help, "List", {-200, 0}, {150, 400});
    h.helpList->addComponent<ui::VerticalLayout>().childControlWidth = true;
    h.infobox = &element(w, h.help, "Info", {100, 0}, {400, 400});
    button(w, *h.help, "Close", {250, 180}, &c, "closeHelp");
    // A root object, left inactive and handed to the help window as helpButton. Destroying the
    // canvas doesn't take it along.
    Object& topicButton = element(w, nullptr, "TopicButton", {0, 0}, {150, 30});
    topicButton.setActive(false);
    topicButton.addComponent<ui::Image>();
    topicButton.addComponent<ui::Button>();
    text(w, topicButton, "Label");
    auto& help = h.help->addComponent<helpController>();
    help.helpList = h.helpList;
    help.infobox = h.infobox;
    help.helpButton = &topicButton;
    help.topicList = topics;
    hud.help = h.help;
    // Switched off while the construction is still open, so the window starts closed with its
    // fields already set.
    h.help->setActive(false);

    h.menubar = &element(w, &c, "Menubar");
    hud.menubar = h.menubar;
    Object& flash = element(w, &c, "Flash");
    flash.setActive(false);
    hud.flash = &flash;
    h.avatarSelection = &element(w, &c, "AvatarSelection");
    hud.avatarSelection = h.avatarSelection;
    h.contacts = &element(w, &c, "Contacts");
    h.contacts->setActive(false);
    hud.contacts = h.contacts;
    Object& chat = element(w, &c, "Chat");
    chat.addComponent<chatController>();
    hud.ChatController = &chat;
    hud.chatLists = &element(w, &chat, "Lists");
    Object& score = element(w, &c, "Score");
    hud.scoreText = &score.addComponent<ui::Text>();

    h.fader = &element(w, &c, "Fader", {0, 0}, {1920, 1080});
    h.fader->addComponent<ui::Image>();
    // The component sits on the canvas and not on the fader object, so it doesn't depend on that
    // object being active.
    c.addComponent<screenFader>().fader = h.fader;
    return h;
}

// Registers a help topic's content: an object named after the topic with a text.
inline void addTopic(World& w, const std::string& topic) {
    // The lambda keeps its own copy of topic because it runs later, when the caller's string may
    // be gone. For "Doors" it makes an object "Doors page" with the text "About Doors".
    w.content().add(std::string(helpController::contentPath) + topic, [topic](World& world, Object* parent) {
        Object& o = element(world, parent, topic + " page", {0, 0}, {400, 400});
        text(world, o).text = "About " + topic;
        return &o;
    });
}

// Not the same as being active: a panel's box can be active and still not visible after a hide.
// Null counts as not visible.
inline bool visible(Object* o) { return o && ui::isVisible(*o); }

} // namespace hud_level
