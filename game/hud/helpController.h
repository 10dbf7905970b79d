#pragma once
// The help window: a column of topic buttons built from `topicList`, and an info area that
// shows one topic's content, copied from the content template "help topics/" + the topic name
// (engine::Content). The start page is the topic "start".
//
// Selecting a topic button (the UI event system's selected element is a button named after a
// topic) colours every topic button's picture white and the selected one's red, and shows the
// topic named by its text; the content is rebuilt in every frame in which a topic button stays
// selected. openHelpAt opens the window at a topic from elsewhere (the hint button).
//
// The index buttons are active copies of `helpButton`, which the level may keep inactive.
// Showing a topic removes the content shown so far (the first child of `infobox` that is not
// already on its way out); a topic without a template leaves the area empty.
#include "engine/Engine.h"

#include <string>
#include <vector>

class helpController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(helpController)
public:
    // Authored.
    engine::ObjectRef helpList;   // parent of the topic buttons
    engine::ObjectRef infobox;    // parent of the shown topic content
    engine::ObjectRef helpButton; // template of one topic button (a picture and a text below it)
    std::vector<std::string> topicList;
    std::vector<engine::ObjectRef> topicButtons; // the created buttons, in topicList order

    static inline engine::Ref<helpController> instance;
    ENGINE_RESET(instance);
    static constexpr const char* contentPath = "help topics/";

    static void describe(engine::ClassBuilder<helpController>& c);
    void awake() override;
    void update() override;

    // With a non-empty topic: opens the help window, clears the highlights, shows the topic
    // and highlights its button.
    static void openHelpAt(const std::string& topic);
    void showTopic(const std::string& topic);
    // Colours red the picture of every topic button whose text equals `topic`.
    void highlightTopic(const std::string& topic);
    // Colours white the picture of every topic button.
    void clearSelection();
    // True if `selected` is one of topicList.
    bool topic(const std::string& selected) const;

private:
    void colour(engine::Object& button, const glm::vec4& c);
    std::string m_shown; // the topic shown last, so the transcript says each change once
};
