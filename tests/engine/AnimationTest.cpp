// Clip-list animations: one clip at a time, playing state from the clock and the clip's length,
// the default clip, authored moments (events) and the authored clip form.
#include "engine/Animation.h"

#include "common/Fixture.h"
#include "common/YamlSource.h"
#include "engine/AssetTypes.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;
using testing_support::YamlSource;

namespace {

// Runs clip-list animations on a simulated clock: a test builds an object with clips made in
// memory, moves time with advance and asks the component what is playing. Most tests start from
// the fixture's face, which holds a looping default clip and a one-second clip, while the event
// and id tests build their own objects. The authored-form test needs no object and calls the
// reader registered under "animation" directly. Results come back through isPlaying, the log, the
// transcript lines or a list kept by a listening behaviour on the same object.
AnimationClipRef clip(const std::string& name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->id = "face " + name;
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

class AnimationTest : public EngineTest {
protected:
    // A face with a looping "blink" (the default clip) and a one-second "talking".
    Animation& face(bool playAutomatically = true) {
        Object& o = world().createObject("Face");
        // The object stays inactive while the clips and playAutomatically are set, because the
        // default clip starts on activation and must already be in place by then.
        o.setActive(false);
        auto& a = o.addComponent<Animation>();
        a.clip = clip("blink", 0.2f, true);
        a.clips = {a.clip, clip("talking", 1.0f, false)};
        a.playAutomatically = playAutomatically;
        o.setActive(true);
        return a;
    }
};

TEST_F(AnimationTest, PlayingOneClipStopsTheOther) {
    Animation& a = face();
    EXPECT_TRUE(a.isPlaying("blink")) << "the default clip plays automatically";
    EXPECT_TRUE(a.play("talking"));
    EXPECT_TRUE(a.isPlaying("talking"));
    EXPECT_FALSE(a.isPlaying("blink"));
    // 0.95 s lies inside the 1 s clip and the next 0.1 s brings the total to 1.05 s, so the checks
    // fall on either side of the end without depending on the exact frame.
    advance(0.95f);
    EXPECT_TRUE(a.isPlaying("talking"));
    advance(0.1f);
    EXPECT_FALSE(a.isPlaying("talking")) << "a clip that does not loop ends after its length";
    EXPECT_FALSE(a.isPlaying());
    a.play("blink");
    advance(5);
    EXPECT_TRUE(a.isPlaying("blink")) << "a looping clip plays until stopped";
    a.stop("talking");
    EXPECT_TRUE(a.isPlaying("blink")) << "stopping a clip that does not play changes nothing";
    a.stop("blink");
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(AnimationTest, PlayingTheClipThatPlaysDoesNotRewindIt) {
    Animation& a = face(false);
    EXPECT_FALSE(a.isPlaying());
    a.play("talking");
    // 0.6 s and 0.5 s add up to 1.1 s, past the clip's end. Had the second play rewound it, only
    // 0.5 s would have passed and the clip would still be playing.
    advance(0.6f);
    a.play("talking");
    advance(0.5f);
    EXPECT_FALSE(a.isPlaying("talking"));
    a.play("talking");
    EXPECT_TRUE(a.isPlaying("talking")) << "a clip that has ended starts again";
}

TEST_F(AnimationTest, UnknownClipsAndDisabledAnimationsPlayNothing) {
    Animation& a = face();
    EXPECT_FALSE(a.play("yawn"));
    EXPECT_TRUE(log().hasLine("Face: animation has no clip \"yawn\""));
    EXPECT_TRUE(a.isPlaying("blink"));
    // An inactive object refuses play and returns false, even for a clip it has. The refused
    // "talking" is not kept for later either: activation brings back "blink".
    a.gameObject().setActive(false);
    EXPECT_FALSE(a.isPlaying()) << "deactivating stops the clip";
    EXPECT_FALSE(a.play("talking"));
    a.gameObject().setActive(true);
    EXPECT_TRUE(a.isPlaying("blink")) << "and activating plays the default clip again";
}

class Moments : public Behaviour {
    ENGINE_BEHAVIOUR(Moments)
public:
    std::vector<std::string> heard;
    // The event cases below name these methods as strings, so a method renamed here has to be
    // renamed there as well.
    static void describe(ClassBuilder<Moments>& c) { ENGINE_MESSAGES(c, title, prompt, stopIt); }
    void title() { heard.push_back(fmt::format("title@{:.2f}", world().clock().time())); }
    void prompt() { heard.push_back(fmt::format("prompt@{:.2f}", world().clock().time())); }
    // Stops the animation from inside one of its own events, which checks that the events still to
    // come are dropped.
    void stopIt() {
        heard.push_back("stop");
        gameObject().getComponent<Animation>()->stop();
    }
};

TEST_F(AnimationTest, EventsAreSentWhenTheClipPassesTheirTimes) {
    auto moments = [](float length, bool loop, std::vector<AnimationClip::Event> events) {
        auto c = std::make_shared<AnimationClip>();
        c->id = c->name = "sequence";
        c->length = length;
        c->loop = loop;
        c->events = std::move(events);
        return c;
    };
    struct Case {
        const char* what;
        AnimationClipRef clip;
        float seconds;
        std::vector<std::string> heard;
    };
    // An event at time 0 counts as passed when the clip starts. In the looping case 2.2 s of a 1 s
    // clip pass 0.5 s in two rounds, at 0.5 and 1.5; the third would come at 2.5.
    const Case cases[] = {
        {"once, in order of time",
         moments(3, false, {{0, "title"}, {2, "prompt"}}),
         4,
         {"title@0.00", "prompt@2.00"}},
        {"a looping clip each round",
         moments(1, true, {{0.5f, "prompt"}}),
         2.2f,
         {"prompt@0.50", "prompt@1.50"}},
        {"none after the clip stops", moments(3, false, {{1, "stopIt"}, {2, "prompt"}}), 4, {"stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh run for each case puts the clock back to 0. Otherwise the stamps of the second
        // case would carry on from the 4 s of the first.
        resetRun();
        Object& o = world().createObject("Titles");
        o.setActive(false);
        auto& heard = o.addComponent<Moments>();
        o.addComponent<Animation>().clip = c.clip;
        o.setActive(true);
        advance(c.seconds);
        EXPECT_EQ(heard.heard, c.heard);
    }
}

TEST_F(AnimationTest, ClipReadsItsAuthoredForm) {
    struct Case {
        const char* yaml;
        bool ok;
        const char* name;
        float length;
        bool loop;
    };
    // Length is required and may not be negative, and an event needs a time no later than the
    // length: 6 of 6 is accepted, 7 of 6 is not. In the failing rows the name, length and loop are
    // fillers that are not compared.
    const Case cases[] = {
        {"{name: blink, length: 0.2, loop: true}", true, "blink", 0.2f, true},
        {"{length: 1.5}", true, "", 1.5f, false},
        {"{name: blink}", false, "", 0, false},
        {"{length: -1}", false, "", 0, false},
        {"{length: 1, loop: often}", false, "", 0, false},
        {"{length: 6, events: [{time: 6, message: showPrompt}, {time: 0, message: loadText}]}", true, "", 6,
         false},
        {"{length: 6, events: [{time: 7, message: showPrompt}]}", false, "", 0, false},
        {"{length: 6, events: [{message: showPrompt}]}", false, "", 0, false},
        {"{length: 6, events: loadText}", false, "", 0, false},
    };
    const AssetReader* reader = AssetTypes::find("animation");
    ASSERT_NE(reader, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        FieldErrors errors;
        auto src = YamlSource::parse(c.yaml);
        auto asset = std::dynamic_pointer_cast<AnimationClip>((*reader)(src, errors));
        EXPECT_EQ(bool(asset), c.ok);
        // The reader must give either an asset and no errors or errors and no asset, so both
        // checks use the same flag.
        EXPECT_EQ(errors.empty(), c.ok);
        if (!asset) continue;
        EXPECT_EQ(asset->name, c.name);
        EXPECT_FLOAT_EQ(asset->length, c.length);
        EXPECT_EQ(asset->loop, c.loop);
        // The one row with events lists time 6 before time 0, so finding "loadText" in front shows
        // that the reader sorts them.
        if (!asset->events.empty()) {
            EXPECT_EQ(asset->events.front().message, "loadText") << "by time";
            EXPECT_FLOAT_EQ(asset->events.back().time, 6);
        }
    }
}

TEST_F(AnimationTest, ClipWithoutANameIsPlayedByItsId) {
    Object& o = world().createObject("Door");
    auto& a = o.addComponent<Animation>();
    auto swing = std::make_shared<AnimationClip>();
    // The name is left empty, so play has only the id to match. The clip list is also filled after
    // the object became active, which play must cope with.
    swing->id = "door swing";
    swing->length = 1;
    a.clips = {swing};
    EXPECT_TRUE(a.play("door swing"));
    EXPECT_EQ(a.playingClip(), swing);
}

TEST_F(AnimationTest, TheTranscriptTellsClipsThatStartButNotTheAutomaticOne) {
    Animation& a = face(); // blink plays automatically: not written
    a.play("talking");
    a.play("talking"); // already playing
    a.stop();
    // Without a name, play starts the default clip. Asked for like this it is written, unlike the
    // same clip when it starts by itself; the stop before it leaves no line.
    a.play();
    a.voice.silent = true;
    a.play("talking");
    EXPECT_EQ(lines("animation"), (std::vector<std::string>{"Face: talking", "Face: blink"}));
}

} // namespace
