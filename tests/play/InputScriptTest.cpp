// Input scripts: what each line means, when it acts, and how a wrong line is reported.
#include "InputScript.h"

#include "common/Fixture.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using namespace engine;
using play::InputScript;
using testing_support::EngineTest;

namespace {

// For scripts that are meant to be correct. A parse error is recorded as a failure with its first
// message, and an empty script is returned, so that the test can go on without reading a result
// that is not there.
InputScript parse(const std::string& text) {
    auto script = InputScript::parse(text, "test.input");
    if (!script) {
        ADD_FAILURE() << script.error().front().text();
        return *InputScript::parse("", "empty.input");
    }
    return *script;
}

// A wrong script, the full message it must give, and the name under which the case appears among
// the tests.
struct BadLine {
    const char* name;
    const char* text;
    const char* error;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameFileAndLine) {
    auto script = InputScript::parse(std::string("# a comment\n\n") + GetParam().text + "\n", "test.input");
    ASSERT_FALSE(script);
    ASSERT_EQ(script.error().size(), 1u);
    EXPECT_EQ(script.error()[0].text(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(
        BadLine{"UnknownCommand", "jump",
                "test.input:3: unknown command \"jump\" (expected at, after, when, press, release, click, "
                "pointer, key, keys, type, button, choose, drag, head or quit)"},
        BadLine{"AtWithoutTime", "at soon press",
                "test.input:3: at needs a time in seconds (a number, 0 or more)"},
        BadLine{"NegativeDelay", "after -1 press",
                "test.input:3: after needs a time in seconds (a number, 0 or more)"},
        BadLine{"WhenLogWithoutQuotes", "when log Scene press",
                "test.input:3: when needs log \"TEXT\", transcript \"TEXT\" or object \"NAME\""},
        BadLine{"WhenUnknown", "when door \"x\"",
                "test.input:3: when needs log \"TEXT\", transcript \"TEXT\" or object \"NAME\""},
        BadLine{"ExtraWords", "press now", "test.input:3: press takes nothing after it, or teleport"},
        BadLine{"ClickTeleport", "click teleport", "test.input:3: click takes nothing after it"},
        BadLine{"DragTooShort", "drag 1 2 3 4",
                "test.input:3: drag needs X1 Y1 X2 Y2 SECONDS (screen points, seconds 0 or more), then "
                "optionally fingers N (1 to 10)"},
        BadLine{"DragNoFingers", "drag 1 2 3 4 0.5 fingers 0",
                "test.input:3: drag needs X1 Y1 X2 Y2 SECONDS (screen points, seconds 0 or more), then "
                "optionally fingers N (1 to 10)"},
        BadLine{"HeadOneAngle", "head 30", "test.input:3: head needs YAW PITCH in degrees"},
        BadLine{"PointerWithoutQuotes", "pointer Door",
                "test.input:3: pointer needs an object name in double quotes, or a screen point x y"},
        BadLine{"PointerOneNumber", "pointer 1",
                "test.input:3: pointer needs an object name in double quotes, or a screen point x y"},
        BadLine{"UnknownKey", "key escpae",
                "test.input:3: key needs a key name: a-z, 0-9, . + - * / = % (× and ÷ for * and /), "
                "escape, enter, space, tab, backspace, delete, up, down, left, right, home, end, pageup, "
                "pagedown, shift, control, alt or f1-f12"},
        BadLine{"KeysNotAKey", "keys \"12,5\"",
                "test.input:3: keys needs a text of keys: a-z, 0-9, . + - * / = %, × ÷ and blanks"},
        BadLine{"DragOneName", "drag \"Mop\"",
                "test.input:3: drag needs the names of the item and of the target in double quotes"},
        BadLine{"TypeWithoutQuotes", "type hello", "test.input:3: type needs the text in double quotes"},
        BadLine{"ButtonTwoNames", "button \"OK\" \"Cancel\"",
                "test.input:3: button needs the button's object name in double quotes"},
        BadLine{"UnclosedQuote", "type \"unclosed", "test.input:3: a text in quotes is not closed"},
        BadLine{"AtGoingBack", "at 5 press\nat 2 release",
                "test.input:4: at 2 comes after at 5 on line 3: steps run in order"}),
    [](const auto& info) { return std::string(info.param.name); });

// The correct line in the middle shows that the parser goes on after an error and keeps counting
// lines.
TEST(InputScript, EveryErrorOfAScriptIsListed) {
    auto script = InputScript::parse("jump\npress\nfly\n", "test.input");
    ASSERT_FALSE(script);
    ASSERT_EQ(script.error().size(), 2u);
    EXPECT_EQ(script.error()[0].line, 1);
    EXPECT_EQ(script.error()[1].line, 3);
}

// Covers the parts that may be left out: the third line has a condition without an action, the
// fourth an action without a condition. In the last line the hash sign is inside quotes and so
// belongs to the text, and the escaped quotes lose their backslashes.
TEST(InputScript, ReadsConditionsActionsQuotesAndComments) {
    auto script = parse("at 2.5 press   # the button\n"
                        "when log \"Scene: *Welcome*\" click\n"
                        "when object \"Door\"\n"
                        "pointer 120 340\n"
                        "type \"say \\\"hi\\\" # not a comment\"\n");
    const auto& s = script.steps();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].when, InputScript::When::At);
    EXPECT_EQ(s[0].seconds, 2.5);
    EXPECT_EQ(s[0].action, InputScript::Action::Press);
    EXPECT_EQ(s[1].when, InputScript::When::Log);
    EXPECT_EQ(s[1].text, "Scene: *Welcome*");
    EXPECT_EQ(s[2].when, InputScript::When::Object);
    EXPECT_EQ(s[2].action, InputScript::Action::None);
    EXPECT_EQ(s[3].point, glm::vec2(120, 340));
    EXPECT_EQ(s[4].argument, "say \"hi\" # not a comment");
    EXPECT_EQ(s[4].line, 5);
}

// Plays a script frame by frame. The script acts before the step, so the input it sets is seen by
// the world in the same frame.
class ScriptPlay : public EngineTest {
protected:
    // Runs the script before each frame, like the runner; calls `after` after each frame.
    template <class F> void play(InputScript& script, int frames, F after) {
        // A quit request is looked at between frames, so the frame in which the script quits is
        // still played and passed to `after`.
        for (int i = 0; i < frames && !world().quitRequested(); ++i) {
            script.beforeFrame(world());
            // Taken before the step moves the clock on: this is the time at which the script
            // acted.
            const float start = now();
            step();
            after(start);
        }
    }
};

TEST_F(ScriptPlay, TimesAreSimulatedSecondsAndStepsRunInOrder) {
    // "after" counts from the moment the step before it ran, so the release comes at 0.5 + 0.25 =
    // 0.75. By then 0.6 has passed, and the key follows in the same frame.
    auto script = parse("at 0.5 press\nafter 0.25 release\nat 0.6 key escape\n");
    std::vector<std::string> seen;
    play(script, 60, [&](float start) {
        auto& in = world().input();
        if (in.primaryDown()) seen.push_back(fmt::format("down {:.3f}", start));
        if (in.primaryUp()) seen.push_back(fmt::format("up {:.3f}", start));
        if (in.keyDown("escape")) seen.push_back(fmt::format("escape {:.3f}", start));
    });
    // "at 0.6" waits for the release before it: steps never overtake each other.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0.500", "up 0.750", "escape 0.750"}));
    EXPECT_TRUE(script.finished());
}

// The third frame shows that both signals last for one frame only.
TEST_F(ScriptPlay, ClickPressesInOneFrameAndReleasesInTheNext) {
    auto script = parse("click\n");
    std::vector<std::string> seen;
    play(script, 3, [&](float) {
        auto& in = world().input();
        seen.push_back(in.primaryDown() ? "down" : in.primaryUp() ? "up" : "-");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "-"}));
}

TEST_F(ScriptPlay, WhenLogWaitsForANewLineContainingTheText) {
    auto script = parse("when log \"Scene: *Welcome*\" key a\nwhen log \"Scene: *Welcome*\" key b\n");
    // Written after the script was read but before its first frame, and it still counts as new for
    // the first step.
    world().log().info(">>> Scene: *Welcome* added to Timeline at 0");
    std::vector<std::string> keys;
    // Five frames give the second step time to take the same line again by mistake.
    play(script, 5, [&](float) {
        for (auto& k : world().input().keysDown()) keys.push_back(k);
    });
    // One line satisfies one step: the second waits for another such line.
    EXPECT_EQ(keys, std::vector<std::string>{"a"});
    EXPECT_EQ(script.waiting(),
              "test.input:2: never ran: still waiting for a log line with \"Scene: *Welcome*\"");
    world().log().info(">>> Scene: *Welcome* added to Timeline at 0");
    play(script, 2, [&](float) {
        for (auto& k : world().input().keysDown()) keys.push_back(k);
    });
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

// The steps form one queue: a step that waits holds back those behind it, and steps that need no
// wait run together before a single frame.
TEST_F(ScriptPlay, PointerAndButtonsAddressActiveObjectsByName) {
    auto script =
        parse("when object \"Door\" pointer \"Door\"\nbutton \"OK\"\npointer 120 340\nbutton \"Gone\"\n"
              "type \"Ada\"\nquit\nkey a\n");
    Object& ok = world().createObject("OK");
    // OK exists already, but its click stands behind the wait for Door, so three frames bring no
    // click.
    play(script, 3, [&](float) { EXPECT_TRUE(world().input().uiClicks().empty()); });
    EXPECT_EQ(script.waiting(), "test.input:1: never ran: still waiting for an active object \"Door\"");

    world().createObject("Door");
    // With Door there, this one call runs the steps up to and including quit. The missing button
    // "Gone" is logged and does not hold up the text after it.
    script.beforeFrame(world());
    step();
    auto& in = world().input();
    // The later "pointer 120 340" ran in the same pause and cleared the target again.
    EXPECT_EQ(in.pointerTarget(), ObjectId{});
    EXPECT_EQ(in.pointerPosition(), glm::vec2(120, 340));
    EXPECT_EQ(in.uiClicks(), std::vector<ObjectId>{ok.id()});
    EXPECT_EQ(in.typedText(), "Ada");
    EXPECT_TRUE(log().contains("test.input:4: no active object \"Gone\" to click as a button"));
    EXPECT_TRUE(world().quitRequested());
    EXPECT_FALSE(script.finished()); // "key a" comes after quit
}

TEST_F(ScriptPlay, WhenTranscriptWaitsForANewLineOfWhatTheLearnerSeesOrHears) {
    auto script = parse("when transcript \"chat: continue\" key a\nwhen transcript \"map: arrived\" key b\n"
                        "when transcript \"continue\" key c\n");
    world().transcript().add("chat", "Roy Baker: continue?"); // "chat: Roy Baker: continue?"
    std::vector<std::string> keys;
    // Adds to the same list on each call, so the expected keys below grow from check to check.
    auto run = [&](int frames) {
        play(script, frames, [&](float) {
            for (auto& k : world().input().keysDown()) keys.push_back(k);
        });
    };
    run(2);
    EXPECT_TRUE(keys.empty()) << "the channel is part of the line";
    world().transcript().add("chat", "continue");
    // Told in the same pause as the chat line that the first step is waiting for, and therefore
    // too early for the second.
    world().transcript().add("map", "arrived: Kitchen");
    run(3);
    // The arrival was told before the first step ran, so the second waits for a later one.
    EXPECT_EQ(keys, std::vector<std::string>{"a"});
    EXPECT_EQ(script.waiting(),
              "test.input:2: never ran: still waiting for a transcript line with \"map: arrived\"");
    // The arrival releases the second step. The chat line after it is already there when that step
    // runs, so it cannot serve the third as well.
    world().transcript().add("map", "arrived: Kitchen");
    world().transcript().add("chat", "continue");
    run(2);
    // The third needs a line told after the second ran.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    // This line comes after the second step has run. The third names no channel, so "continue" may
    // stand anywhere in the line.
    world().transcript().add("chat", "continue");
    run(2);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
}

// Copies of one template share their name; a path tells them apart.
TEST_F(ScriptPlay, ButtonByPathClicksTheActiveObjectAtThatPath) {
    Object& list = world().createObject("List");
    // Builds a row of the list with a button in it. The row is switched off as a whole, so the
    // button of an inactive row is still active itself but has an inactive parent.
    auto entry = [&](const std::string& name, bool active = true) -> Object& {
        Object& e = world().createObject(name, &list);
        world().createObject("Chat button", &e).addComponent<ui::Button>();
        e.setActive(active);
        return e;
    };
    // This row has the same path as the last one and is created first, so a search that ignored
    // inactive parents would click the wrong button.
    entry("Roy Baker", false);
    Object& king = entry("Mr King");
    Object& roy = entry("Roy Baker");
    // The path may start at any level: the first begins at the row, the second at the list. "King"
    // is only a part of the name "Mr King" and finds nothing. The plain name skips the button in
    // the inactive row and takes Mr King's.
    auto script = parse("button \"Roy Baker/Chat button\"\nbutton \"List/Mr King/Chat button\"\n"
                        "button \"King/Chat button\"\nbutton \"Chat button\"\n");
    script.beforeFrame(world());
    step();
    // A path names whole objects from the end; a plain name is the earliest active one.
    EXPECT_EQ(world().input().uiClicks(),
              (std::vector<ObjectId>{roy.child(0)->id(), king.child(0)->id(), king.child(0)->id()}));
    EXPECT_TRUE(
        log().contains("test.input:3: no active object at \"King/Chat button\" to click as a button"));
}

// Replies made from one template share their name; choose finds the one that shows the text.
TEST_F(ScriptPlay, ChooseClicksTheActiveButtonShowingTheLabel) {
    // The label belongs to a child object, so choose has to look below the button for the text.
    auto reply = [&](const std::string& label, bool interactable = true, bool active = true) -> Object& {
        Object& b = world().createObject("Reply");
        b.addComponent<ui::Button>().setInteractable(interactable);
        world().createObject("Text", &b).addComponent<ui::Text>().text = label;
        b.setActive(active);
        return b;
    };
    // Three replies show "Mop": a hidden one, a used one and a usable one, created in this order.
    // Taking simply the first match would therefore click the wrong one.
    reply("Mop", true, false);
    Object& usedMop = reply("Mop", false);
    Object& bucket = reply("Bucket");
    Object& mop = reply("Mop");
    // "Broom" is missing and only logged, and the step after it still runs. The same label may be
    // chosen twice.
    auto script = parse("choose \"Mop\"\nchoose \"Bucket\"\nchoose \"Broom\"\nchoose \"Bucket\"\n");
    script.beforeFrame(world());
    step();
    // An interactable reply first; a used one only when no other shows the text.
    EXPECT_EQ(world().input().uiClicks(), (std::vector<ObjectId>{mop.id(), bucket.id(), bucket.id()}));
    EXPECT_TRUE(log().contains("test.input:3: no active button showing \"Broom\" to choose"));
    // With the usable reply gone, the used one is the only active button left with this text.
    mop.setActive(false);
    auto again = parse("choose \"Mop\"\n");
    again.beforeFrame(world());
    step();
    EXPECT_EQ(world().input().uiClicks(), std::vector<ObjectId>{usedMop.id()});
    EXPECT_FALSE(InputScript::parse("choose Mop\n", "x.input"));
}

// The door has no collider and the test makes no camera, so the target has to be set by name
// alone, without a point on the screen.
TEST_F(ScriptPlay, PointerOnAnObjectSetsTheTarget) {
    Object& door = world().createObject("Door");
    auto script = parse("pointer \"Door\"\n");
    script.beforeFrame(world());
    step();
    EXPECT_EQ(world().input().pointerTarget(), door.id());
}

TEST_F(ScriptPlay, PointerOnAnObjectAimsTheMainCamerasRayAtIt) {
    Object& eye = world().createObject("Camera");
    eye.setTag("MainCamera");
    eye.addComponent<Camera>();
    Object& door = world().createObject("Door");
    door.transform().setPosition({3, 1, 10});
    // This puts the middle of the box at (3, 2, 10), one unit above the door's own position, and
    // the ray has to meet the box there.
    door.addComponent<BoxCollider>().center = {0, 1, 0};
    auto script = parse("pointer \"Door\"\n");
    script.beforeFrame(world());
    step();
    auto& in = world().input();
    EXPECT_EQ(in.pointerTarget(), door.id());
    // Sends a ray back through the screen point the script chose. This tests the point itself,
    // which the check of the target above would not.
    auto hit =
        world().service<engine::Physics>()->raycast(Camera::main()->screenPointToRay(in.pointerPosition()));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &door);
}

TEST_F(ScriptPlay, DragMovesFingersAndPointerOverItsSecondsAndHoldsTheNextStep) {
    // Half a second is 30 frames of 1/60 second. After 15 frames the finger is half way, at (130,
    // 70) between (100, 100) and (160, 40). The second finger keeps 40 points to the right of the
    // first throughout.
    auto script = parse("drag 100 100 160 40 0.5 fingers 2\nkey a\n");
    ASSERT_EQ(script.steps()[0].fingers, 2);
    std::vector<std::string> seen;
    play(script, 40, [&](float start) {
        auto& in = world().input();
        std::string s = fmt::format("{:.2f}", start);
        if (in.primaryDown()) s += " down";
        if (in.primaryUp()) s += " up";
        for (const Touch& t : in.touches())
            s += fmt::format(" {}{}:{},{}", t.fingerId,
                             t.phase == TouchPhase::Began   ? "B"
                             : t.phase == TouchPhase::Ended ? "E"
                                                            : "",
                             t.position.x, t.position.y);
        if (in.keyDown("a")) s += " a";
        seen.push_back(s);
    });
    // The press and the start of both touches fall in the first frame, at the starting point.
    // Frame 30 still holds at the end point, and the lift follows one frame later.
    EXPECT_EQ(seen[0], "0.00 down 0B:100,100 1B:140,100");
    EXPECT_EQ(seen[15], "0.25 0:130,70 1:170,70") << "half way at half time";
    EXPECT_EQ(seen[30], "0.50 0:160,40 1:200,40");
    EXPECT_EQ(seen[31], "0.52 up 0E:160,40 1E:200,40 a") << "lifted, and only then the next step";
    EXPECT_EQ(world().input().pointerPosition(), glm::vec2(160, 40));
    EXPECT_TRUE(script.finished());
}

TEST_F(ScriptPlay, KeysPressOneKeyAFrameAndHoldTheNextStep) {
    // The five keys of the text take five frames. The two single keys after it need no wait and
    // share the sixth, where × and ÷ arrive as * and /.
    auto script = parse("keys \"12.5=\"\nkey ×\nkey ÷\n");
    std::vector<std::string> seen;
    play(script, 8, [&](float) {
        std::string s;
        for (auto& k : world().input().keysDown()) s += "[" + k + "]";
        seen.push_back(s);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"[1]", "[2]", "[.]", "[5]", "[=]", "[*][/]", "", ""}));
    EXPECT_TRUE(script.finished());
}

// A UI element on a canvas: an overlay HUD, or a canvas drawn by a camera.
class UiScript : public ScriptPlay {
protected:
    // The position counts from the middle of the parent. The image gives the element something to
    // draw and for the pointer to hit.
    Object& element(Object& parent, const std::string& name, glm::vec2 at, glm::vec2 size = {80, 40}) {
        Object& o = world().createObject(name, &parent);
        auto& r = ui::RectTransform::of(o);
        r.sizeDelta = size;
        r.setAnchoredPosition(at);
        o.addComponent<ui::Image>();
        return o;
    }
    // An overlay is laid out on the screen and needs no camera. In the other modes a main camera
    // is made and the canvas is put 5 units along the z axis, at a scale of 0.01, so that 100
    // canvas units are 1 world unit.
    Object& canvas(ui::RenderMode mode) {
        Object& c = world().createObject("Canvas");
        auto& canvas = c.addComponent<ui::Canvas>();
        canvas.renderMode = mode;
        if (mode != ui::RenderMode::ScreenSpaceOverlay) {
            Object& eye = world().createObject("Eye");
            eye.setTag("MainCamera");
            canvas.worldCamera = &eye.addComponent<Camera>();
            c.transform().setPosition({0, 0, 5});
            c.transform().setLocalScale(glm::vec3(0.01f));
        }
        return c;
    }
};

TEST_F(UiScript, PointerOnAHudElementAimsAtItsCentre) {
    const glm::vec2 middle = ui::screenSize() * 0.5f;
    Object& hud = canvas(ui::RenderMode::ScreenSpaceOverlay);
    element(hud, "OK", {100, -50});
    auto script = parse("pointer \"OK\"\n");
    script.beforeFrame(world());
    step();
    EXPECT_EQ(world().input().pointerPosition(), middle + glm::vec2(100, -50));

    // Drops the first canvas, so that the second half has only the one in the world.
    resetRun();
    Object& board = canvas(ui::RenderMode::WorldSpace);
    Object& key = element(board, "Key", {100, 0});
    auto again = parse("pointer \"Key\"\n");
    again.beforeFrame(world());
    step();
    const glm::vec2 at = world().input().pointerPosition();
    // The key is 100 * 0.01 = 1 unit to the right at a distance of 5. Half the height of the view
    // spans 30 degrees, which is 5 * tan(30°) = 2.89 units there and middle.y points on the
    // screen. The key is therefore about 0.35 * middle.y to the right of the middle.
    EXPECT_NEAR(at.x, middle.x + 100 * 0.01f / (5 * std::tan(glm::radians(30.0f))) * middle.y, 0.5f)
        << "seen through the canvas's camera";
    EXPECT_NEAR(at.y, middle.y, 0.5f);
    // The element must also be the first thing hit at that point, or a press there would go to
    // something else.
    auto hits = ui::EventSystem().raycastAll(at);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object, &key);
}

// What the pointer hooks of a dragged item and a drop target see.
struct DragProbe : Behaviour {
    ENGINE_BEHAVIOUR(DragProbe)
    std::vector<std::string>* seen = nullptr;
    // The list belongs to the test and must be set before the first pointer event, because the
    // hooks use the pointer without testing it.
    void onBeginDrag(PointerEvent&) override { seen->push_back(gameObject().name() + " begin"); }
    void onEndDrag(PointerEvent& e) override {
        seen->push_back(fmt::format("{} end at {},{}", gameObject().name(), e.position.x, e.position.y));
    }
    // Leaves no entry, so the expected list does not depend on how many frames the drag takes.
    void onDrag(PointerEvent&) override {}
    void onPointerEnter(PointerEvent&) override { seen->push_back(gameObject().name() + " enter"); }
};

TEST_F(UiScript, DragByNamesTakesTheItemPastTheThresholdOntoTheTarget) {
    // The hooks are called by the event system, which the other tests of this group do without.
    ui::createEventSystem(world());
    Object& hud = canvas(ui::RenderMode::ScreenSpaceOverlay);
    std::vector<std::string> seen;
    Object& item = element(hud, "Mop", {-200, 0});
    item.addComponent<DragProbe>().seen = &seen;
    Object& shelf = element(hud, "Shelf", {200, 0}); // drawn over the item
    shelf.addComponent<DragProbe>().seen = &seen;
    // The key shows when the script goes on after the first drag. The second drag has no target
    // and must be logged without pressing anything.
    auto script = parse("drag \"Mop\" \"Shelf\"\nkey a\ndrag \"Mop\" \"Gone\"\n");
    bool keyWhileHeld = false;
    play(script, 30,
         [&](float) { keyWhileHeld |= world().input().keyDown("a") && world().input().primaryHeld(); });
    const glm::vec2 middle = ui::screenSize() * 0.5f;
    // Shelf is entered before Mop's drag ends, so the pointer reaches the target while still
    // pressed. The end lies at the centre of Shelf, 200 points right of the middle.
    EXPECT_EQ(seen, (std::vector<std::string>{"Mop enter", "Mop begin", "Shelf enter",
                                              fmt::format("Mop end at {},{}", middle.x + 200, middle.y)}));
    EXPECT_FALSE(keyWhileHeld) << "the next step waits for the release";
    // Also shows that the drag without a target has not left the button pressed.
    EXPECT_FALSE(world().input().primaryHeld());
    EXPECT_TRUE(log().contains("no active object \"Gone\" on the screen to drag to"));
}

TEST_F(UiScript, ButtonAndChooseRefuseAHiddenPanelsElements) {
    Object& hud = canvas(ui::RenderMode::ScreenSpaceOverlay);
    Object& panel = element(hud, "Panel", {0, 0}, {300, 300});
    // The panel is active but counts as hidden: its animator has a "visible" parameter, which
    // starts as false.
    auto controller = std::make_shared<AnimatorController>();
    controller->parameter("visible", AnimatorController::ParameterType::Bool);
    panel.addComponent<Animator>().controller = controller;
    Object& ok = element(panel, "OK", {0, 0});
    ok.addComponent<ui::Button>();
    world().createObject("Text", &ok).addComponent<ui::Text>().text = "Done";
    // The button sits inside the panel, so both commands have to look at its parents. They report
    // it differently: button names the hidden panel, while choose acts as if no such label were
    // there.
    auto script = parse("button \"OK\"\nchoose \"Done\"\n");
    script.beforeFrame(world());
    step();
    EXPECT_TRUE(world().input().uiClicks().empty());
    EXPECT_TRUE(log().contains("test.input:1: \"OK\" is on a hidden panel; not clicked"));
    EXPECT_TRUE(log().contains("no active button showing \"Done\" to choose"));
    // The same button is accepted once its panel is shown, so being hidden was the only reason for
    // the refusal.
    ui::setVisible(panel, true);
    auto again = parse("button \"OK\"\n");
    again.beforeFrame(world());
    step();
    EXPECT_EQ(world().input().uiClicks(), std::vector<ObjectId>{ok.id()});
}

TEST_F(ScriptPlay, TeleportButtonAndHead) {
    Object& eye = world().createObject("Camera");
    eye.setTag("MainCamera");
    eye.addComponent<Camera>();
    // The release comes 0.1 seconds, or 6 frames, after the press, so teleport is held in the
    // first of the ten frames and free in the last.
    auto script = parse("press teleport\nafter 0.1 release teleport\nhead 90 -20\n");
    std::vector<bool> held;
    play(script, 10, [&](float) { held.push_back(world().input().teleportHeld()); });
    EXPECT_TRUE(held[0]);
    EXPECT_FALSE(held[9]);
    // Teleport is a button of its own and must not touch the primary one.
    EXPECT_FALSE(world().input().primaryHeld());
    glm::vec3 f = eye.transform().forward();
    // A yaw of 90 degrees turns the view from z to x, and the pitch of -20 lifts it, so forward is
    // about (0.94, 0.34, 0).
    EXPECT_NEAR(f.x, std::cos(glm::radians(20.0f)), 1e-4) << "turned right";
    EXPECT_NEAR(f.y, std::sin(glm::radians(20.0f)), 1e-4) << "a negative pitch looks up";
}

} // namespace
