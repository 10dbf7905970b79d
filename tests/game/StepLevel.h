#pragma once
// Small levels for tests of step behaviours: a timeline of step templates (inactive, so only
// their live copies act), characters laid out as the talk behaviour expects (root with NPCtalk,
// body with an animator, face with the clips "talking" and "blink"), and a fixture that plays a
// timeline with the learner's actions as timed cues and records which step was shown when and
// which interface sounds played when.
#include "characters/NPCtalk.h"
#include "characters/audioManager.h"
#include "characters/speechScript.h"
#include "common/Fixture.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/World.h"
#include "player/VR_Controller.h"
#include "timeline/timeLineController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace step_level {

using engine::Object;
using engine::World;
constexpr float frame = testing_support::frame;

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

// The interface sounds played, by clip id, with the time they started.
struct TimedSounds : engine::AudioOutput {
    struct Heard {
        std::string id;
        double at;
    };
    std::vector<Heard> heard;
    void played(const engine::AudioSource&, const engine::AudioClip& c, bool) override {
        heard.push_back({c.id, engine::clock().time()});
    }
    std::vector<double> times(const std::string& id) const {
        std::vector<double> out;
        for (auto& h : heard)
            if (h.id == id) out.push_back(h.at);
        return out;
    }
};

// What one step template carries: its name and the behaviours `decorate` adds to it.
struct Step {
    std::string name;
    std::function<void(Object&)> decorate;
};

// Something the learner (or the story) does at a simulated time.
struct Cue {
    double at;
    std::function<void()> act;
};

class StepTest : public testing_support::EngineTest {
protected:
    TimedSounds* sounds = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        auto out = std::make_unique<TimedSounds>();
        sounds = out.get();
        world().services().install(std::move(out));
        World::Construction scope(world());
        auto& manager = world().createObject("AudioManager").addComponent<audioManager>();
        manager.popSound = clip("pop", 0.3f);
        manager.selectSound = clip("select", 0.3f);
        manager.taskSound = clip("task", 0.3f);
        manager.slideSound = clip("slide", 0.3f);
        manager.promptSound = clip("prompt", 0.3f);
        manager.clickSound = clip("click", 0.3f);
    }

    Object& object(const std::string& name, glm::vec3 at = {0, 0, 0}, Object* parent = nullptr) {
        Object& o = world().createObject(name, parent);
        o.transform().setPosition(at);
        return o;
    }

    // Step templates (inactive) and the timeline controller playing them from the first; the
    // first step is shown in the first frame, at time 0.
    timeLineController& timeline(const std::vector<Step>& steps, const std::vector<std::string>& tasks = {}) {
        World::Construction scope(world());
        std::vector<engine::ObjectRef> line;
        for (auto& s : steps) {
            Object& t = world().createObject(s.name);
            t.setActive(false);
            if (s.decorate) s.decorate(t);
            line.emplace_back(&t);
        }
        auto& c = world().createObject("TimeLine").addComponent<timeLineController>();
        c.timeLine = line;
        c.TaskList = tasks;
        c.jumpTo = timeLineController::FromStart;
        return c;
    }

    // Steps frames until `until` seconds, running each cue in the frame its time is reached.
    void play(std::vector<Cue> cues, double until) {
        std::size_t next = 0;
        std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });
        while (now() < until - frame / 2) {
            while (next < cues.size() && cues[next].at <= now() + frame / 2) cues[next++].act();
            step();
        }
    }

    // A press seen in the next frame and the release in the one after.
    std::function<void()> press() {
        return [this] {
            world().input().setPrimary(true);
            world().input().setPrimary(false);
        };
    }
    std::function<void()> hold(bool down) {
        return [this, down] { world().input().setPrimary(down); };
    }
    static std::function<void()> speaking(bool on) {
        return [on] { speechScript::isSpeaking = on; };
    }
    static std::function<void()> pointAt(Object* o) {
        return [o] { VR_Controller::hitObject = o; };
    }

    // The times at which the step `name` was shown, in order.
    std::vector<double> shown(const std::string& name) {
        std::vector<double> out;
        for (auto& l : world().transcript().lines())
            if (l.channel == "step" && l.text == name) out.push_back(l.time);
        return out;
    }
    // The time the step `name` was first shown, or -1.
    double shownAt(const std::string& name) {
        auto times = shown(name);
        return times.empty() ? -1 : times.front();
    }
    std::vector<std::string> transcript(const std::string& channel) {
        std::vector<std::string> out;
        for (auto& l : world().transcript().lines())
            if (l.channel == channel) out.push_back(l.text);
        return out;
    }
};

// Times measured in frames may land one frame late.
inline ::testing::AssertionResult near(double actual, double expected) {
    if (expected < 0 ? actual < 0 : actual >= expected - frame / 2 && actual <= expected + 1.5 * frame)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

} // namespace step_level
