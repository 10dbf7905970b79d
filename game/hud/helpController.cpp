/*
 * Builds the topic buttons once in awake, then polls the event system's selection in update to
 * decide which topic to display. Both that path and openHelpAt end in showTopic, which swaps the
 * content under infobox and remembers the topic in m_shown. An object's name decides whether a
 * selection counts as a topic, while the button's text decides what is shown and highlighted;
 * awake sets both to the same string.
 */
#include "hud/helpController.h"

#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "hud/tools.h"
#include "hud/uiController.h"

#include <algorithm>

namespace {
const glm::vec4 red{1, 0, 0, 1};
const glm::vec4 white{1, 1, 1, 1};

std::string buttonText(engine::Object& button) {
    auto* t = button.getComponentInChildren<engine::ui::Text>(engine::Inactive::Include);
    return t ? t->text : std::string();
}
} // namespace

void helpController::describe(engine::ClassBuilder<helpController>& c) {
    ENGINE_FIELDS(c, helpList, infobox, helpButton, topicList, topicButtons);
}

void helpController::awake() {
    if (!instance) instance = this;
    auto& w = gameObject().world();
    // Authored entries are dropped, so the list holds only buttons made here.
    topicButtons.clear();
    if (engine::Object* tmpl = helpButton.get()) {
        for (const auto& name : topicList) {
            engine::Object& button = w.instantiate(*tmpl);
            button.setName(name);
            topicButtons.emplace_back(&button);
            if (auto* t = button.getComponentInChildren<engine::ui::Text>(engine::Inactive::Include))
                t->text = name;
            button.setParent(helpList.get());
            // Runs after setParent, because joining the list can change the local scale.
            tools::resetRectScale(&button);
            button.setActive(true); // the template may be kept inactive in the scene
        }
    }
    showTopic("start");
}

void helpController::update() {
    auto* es = engine::ui::EventSystem::current();
    engine::Object* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected || !topic(selected->name())) return;
    // All buttons go white before one goes red, so the previous highlight does not linger.
    clearSelection();
    colour(*selected, red);
    showTopic(buttonText(*selected));
}

void helpController::openHelpAt(const std::string& topic) {
    if (topic.empty()) return;
    // The instance is read only after the window is activated, so a registration made during that
    // activation is seen.
    uiController::showHelp();
    helpController* help = instance.get();
    if (!help) return;
    help->clearSelection();
    help->showTopic(topic);
    help->highlightTopic(topic);
}

void helpController::showTopic(const std::string& topic) {
    engine::Object* box = infobox.get();
    if (!box) return;
    // At most one child is removed per call. Those already being destroyed are passed over, so a
    // repeated call reaches the newer content behind them.
    for (engine::Object* c : box->children())
        if (!c->isDestroying()) {
            c->destroy();
            break;
        }
    auto& w = gameObject().world();
    const std::string path = contentPath + topic;
    if (!w.content().has(path)) {
        // update repeats this call while a button stays selected, so the warning is limited to a
        // change of topic.
        if (topic != m_shown) w.log().warningf("help topic \"{}\" has no content", topic);
        m_shown = topic;
        return;
    }
    engine::Object* content = w.content().instantiate(path);
    if (!content) return;
    tools::resetRectScale(content);
    content->setParent(box, engine::WorldPosition::Reset);
    if (topic != m_shown) uiController::shows("help topic: " + topic);
    m_shown = topic;
}

void helpController::colour(engine::Object& button, const glm::vec4& c) {
    if (auto* img = button.getComponentInChildren<engine::ui::Image>(engine::Inactive::Include))
        img->color = c;
}

void helpController::highlightTopic(const std::string& topic) {
    for (auto& b : topicButtons)
        if (engine::Object* o = b.get(); o && buttonText(*o) == topic) colour(*o, red);
}

void helpController::clearSelection() {
    for (auto& b : topicButtons)
        if (engine::Object* o = b.get()) colour(*o, white);
}

bool helpController::topic(const std::string& selected) const {
    return std::find(topicList.begin(), topicList.end(), selected) != topicList.end();
}
