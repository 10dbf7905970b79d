#pragma once
// Small levels for tests of step behaviours: a timeline of step templates (inactive, so only
// their live copies act) and characters laid out as the talk behaviour expects (root with
// NPCtalk, body with an animator, face with the clips "talking" and "blink").
#include "characters/NPCtalk.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "timeline/timeLineController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace step_level {

using engine::Object;

// Template i is named names[i]; `decorate` adds its behaviours. The timeline shows step 0 in
// the first frame.
inline timeLineController& timeline(const std::vector<std::string>& names,
                                    const std::function<void(int, Object&)>& decorate) {
    auto& w = engine::world();
    engine::World::Construction scope(w);
    std::vector<engine::ObjectRef> line;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        Object& t = w.createObject(names[i]);
        t.setActive(false);
        if (decorate) decorate(i, t);
        line.emplace_back(&t);
    }
    auto& c = w.createObject("TimeLine").addComponent<timeLineController>();
    c.timeLine = line;
    return c;
}

// The live copy of the step named `name`, or none.
inline Object* liveStep(const std::string& name) {
    for (Object* o : engine::world().findAllNamed(name))
        if (o->activeInHierarchy() && !o->isDestroying()) return o;
    return nullptr;
}

inline engine::ClipRef clip(const std::string& id, float length) {
    auto c = std::make_shared<engine::AudioClip>();
    c->id = id;
    c->length = length;
    return c;
}

inline engine::AnimationClipRef faceClip(const std::string& name, float length, bool loop) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->id = name;
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

// A character named `name`: root (NPCtalk), "Body" (an animator with `controller`; without one
// it keeps whatever flags are set), "Face" (blinking, with a looping "talking"). With
// `withSource` the root carries its own audio source before NPCtalk is added.
struct Character {
    Object* root = nullptr;
    Object* body = nullptr;
    Object* face = nullptr;
    NPCtalk& talk() const { return *root->getComponent<NPCtalk>(); }
    engine::Animator& anim() const { return *body->getComponent<engine::Animator>(); }
    engine::Animation& faceAnim() const { return *face->getComponent<engine::Animation>(); }
    engine::AudioSource& audio() const { return *root->getComponent<engine::AudioSource>(); }
    bool flag(const char* name) const { return anim().getBool(name); }
};

inline Character character(const std::string& name, bool withSource = true,
                           engine::AnimatorControllerRef controller = nullptr) {
    auto& w = engine::world();
    engine::World::Construction scope(w);
    Character c;
    c.root = &w.createObject(name);
    c.body = &w.createObject("Body", c.root);
    c.face = &w.createObject("Face", c.body);
    if (withSource) c.root->addComponent<engine::AudioSource>();
    c.root->addComponent<NPCtalk>();
    c.body->addComponent<engine::Animator>().controller = std::move(controller);
    auto& face = c.face->addComponent<engine::Animation>();
    face.clip = faceClip("blink", 0.3f, true);
    face.clips = {face.clip, faceClip("talking", 0.5f, true)};
    return c;
}

} // namespace step_level
