// The pointer controller and highlighting: targets in laser, gaze and phone modes, outlines,
// the VR prompt and the highlighting step with its target arrow.
#include "common/Fixture.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Outline.h"
#include "engine/VrInput.h"
#include "engine/ui/Graphic.h"
#include "flow/gameController.h"
#include "player/VR_Controller.h"
#include "player/highlightable.h"
#include "timeline/gObject.h"
#include "timeline/timeLineController.h"

using namespace engine;
using engine::ui::Text;
using testing_support::EngineTest;

namespace {

// Fixture for pointing tests. level() builds the scene, and pointAt() or aim() then moves the
// pointer and runs one frame, so that VR_Controller has picked its target before a check reads
// hitObject or an outline.
class PointerTest : public EngineTest {
protected:
    // A level with the camera at the origin looking along +Z, two pointable boxes ahead ("Desk"
    // on the left, "Door" on the right) and the pointer controller.
    void level(bool headset) {
        World::Construction scope(world());
        Object& cam = world().createObject("Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.addComponent<GazePointer>();
        world().createObject("reticle", &cam);
        world().createObject("arrow", &cam);
        Object& hand = world().createObject("Hand");
        hand.setTag("VRcontroller");
        hand.addComponent<ControllerModel>();
        hand.addComponent<LaserPointer>();
        // The hand sits half a unit below the camera, so the laser and the gaze start from
        // different points and must each be aimed separately.
        hand.transform().setPosition({0, -0.5f, 0});

        auto& gc = world().createObject("GameController").addComponent<gameController>();
        // Chooses the mode for the whole level: true for a headset with laser or gaze, false for a
        // phone, where the pointer position picks the target.
        gc.useVr = headset;
        gc.vrCamera = &cam;

        desk = &pointable("Desk", {-2, 0, 6});
        door = &pointable("Door", {2, 0, 6});

        Object& prompt = world().createObject("Prompt");
        // Child order matters in this box: the message comes first, then "yes" as child 1 and "no"
        // as child 2. The button texts are looked up by these indices.
        Object& box = world().createObject("box", &prompt);
        Object& message = world().createObject("message", &box);
        message.addComponent<Text>();
        for (const char* b : {"yes", "no"}) world().createObject(b, &box).addComponent<Text>();
        // The button texts sit in the first child of the box's second and third children.
        world().createObject("yes text", box.child(1)).addComponent<Text>();
        world().createObject("no text", box.child(2)).addComponent<Text>();

        Object& vrObject = world().createObject("VR");
        vr = &vrObject.addComponent<VR_Controller>();
        vr->prompt = &prompt;
        vr->promptMessage = message.getComponent<Text>();
        vr->helper = &world().createObject("transformer helper");
        vr->controller = &hand;
        // The starting mode, which shows up as the static controlMethod once the level has run a
        // frame.
        vr->controlType = "laser";
    }
    // Gives the object what pointing relies on: a collider to be hit, the "highlightable" tag that
    // allows an outline, and an outline that starts off, so that a lit one must have been switched
    // on later.
    Object& pointable(const std::string& name, glm::vec3 at) {
        Object& o = world().createObject(name);
        o.transform().setPosition(at);
        o.setTag("highlightable");
        o.addComponent<BoxCollider>();
        o.addComponent<Outline>().setEnabled(false);
        return o;
    }
    bool outlined(Object* o) { return o->getComponent<Outline>()->enabled(); }
    // Reads the static game camera, so level() has to come first.
    Camera& camera() { return *gameController::gameCamera->getComponent<Camera>(); }
    // Puts the mouse or touch over a world point (or over nothing, far up in the sky).
    void pointAt(Object* o) {
        // The screen point is worked out from the camera's pose at this moment. If the camera
        // turns later, the pointer no longer lies over the object and pointAt() must be called
        // again.
        glm::vec3 s = o ? camera().worldToScreenPoint(o->transform().position()) : glm::vec3(960, 1070, 0);
        world().input().setPointer({s.x, s.y});
        step();
    }
    // Turns the pointing object itself, so it serves the hand's laser and the camera's gaze alike.
    // Without a target it points straight up, away from both boxes.
    void aim(Object& pointer, Object* at) {
        pointer.transform().lookAt(at ? at->transform().position() : glm::vec3(0, 100, 0));
        step();
    }

    Object* desk = nullptr;
    Object* door = nullptr;
    VR_Controller* vr = nullptr;
};

TEST_F(PointerTest, OutlineFollowsThePointerOnOffAndAcross) {
    level(false);
    step();
    pointAt(desk);
    EXPECT_EQ(VR_Controller::hitObject.get(), desk);
    EXPECT_TRUE(outlined(desk));
    // Leaving for empty space clears hitObject and the outline, but pointedAt still holds the
    // desk. Code that needs the present target must therefore read hitObject.
    pointAt(nullptr);
    EXPECT_EQ(VR_Controller::hitObject.get(), nullptr);
    EXPECT_FALSE(outlined(desk));
    EXPECT_EQ(vr->pointedAt.get(), desk) << "keeps the last real target";
    pointAt(desk);
    // No empty frame lies between the two targets, so the desk's outline has to be cleared by the
    // change of target itself.
    pointAt(door); // straight across
    EXPECT_FALSE(outlined(desk));
    EXPECT_TRUE(outlined(door));

    // An object that is not pointable is a target but gets no outline.
    door->setTag("Untagged");
    // The door is still outlined from the pointer resting on it, so the outline is put out by
    // hand. Otherwise the last check could not tell an old outline from a new one.
    door->getComponent<Outline>()->setEnabled(false);
    // Moving off first makes the next move a fresh arrival on the door, now with its new tag.
    pointAt(nullptr);
    pointAt(door);
    EXPECT_EQ(VR_Controller::hitObject.get(), door);
    EXPECT_FALSE(outlined(door));
}

TEST_F(PointerTest, HighlightedObjectKeepsItsOutlineThroughPointerMovesAndTimelineChanges) {
    level(false);
    // Sets up by hand the state that a highlighting step leaves behind: the "highlighted" tag with
    // the outline on.
    door->setTag("highlighted");
    door->getComponent<Outline>()->setEnabled(true);
    step();
    // The path goes onto the other box, across to the highlighted one, off it into nothing, and
    // back again. The casts are needed because a bare nullptr would keep the compiler from
    // deducing one element type for the list.
    for (Object* at : {desk, door, static_cast<Object*>(nullptr), desk, static_cast<Object*>(nullptr)}) {
        pointAt(at);
        EXPECT_TRUE(outlined(door));
    }
    pointAt(desk);
    // Stops the test if the desk is not lit, since the check after the timeline change would then
    // pass without proving anything.
    ASSERT_TRUE(outlined(desk));
    timeLineController::moveNext(); // no steps: nothing moves, but the change is announced
    EXPECT_FALSE(outlined(desk)) << "timeline changes clear pointer highlights";
    EXPECT_TRUE(outlined(door));

    // Switched off and on again, the controller still hears the timeline.
    vr->setEnabled(false);
    vr->setEnabled(true);
    // Lit by hand because the pointer has not moved, so the timeline change is what must clear it.
    desk->getComponent<Outline>()->setEnabled(true);
    timeLineController::moveNext();
    EXPECT_FALSE(outlined(desk));
    // One subscriber is left after switching off and on. A second entry would mean that enabling
    // subscribed again without the earlier subscription having been removed.
    EXPECT_EQ(timeLineController::tmUpdate.size(), 1u);
}

TEST_F(PointerTest, OnAPhoneTheTargetFollowsThePointerWithoutAPress) {
    level(false);
    step();
    EXPECT_FALSE(world().findWithTag("VRcontroller")) << "no hand controller on a phone";
    EXPECT_FALSE(world().find("reticle"));
    pointAt(door);
    // No button is held, so the target must come from the pointer's position alone.
    EXPECT_FALSE(world().input().primaryHeld());
    EXPECT_EQ(VR_Controller::hitObject.get(), door);
    pointAt(desk);
    EXPECT_EQ(VR_Controller::hitObject.get(), desk);
}

TEST_F(PointerTest, HeadsetPointsWithTheLaserOrTheGaze) {
    level(true);
    step();
    Object& hand = *world().find("Hand");
    Object& cam = *gameController::gameCamera;
    EXPECT_EQ(VR_Controller::controlMethod, "laser");
    EXPECT_TRUE(hand.getComponent<LaserPointer>()->enabled());
    EXPECT_TRUE(hand.getComponent<ControllerModel>()->enabled());
    EXPECT_FALSE(cam.getComponent<GazePointer>()->enabled());

    aim(hand, door);
    EXPECT_EQ(VR_Controller::hitObject.get(), door);
    EXPECT_TRUE(outlined(door));

    // Switching to gaze turns off the whole hand as well as its laser, and turns on the camera's
    // pointer.
    vr->changeControls();
    EXPECT_EQ(VR_Controller::controlMethod, "gaze");
    EXPECT_FALSE(hand.activeSelf());
    EXPECT_FALSE(hand.getComponent<LaserPointer>()->enabled());
    EXPECT_TRUE(cam.getComponent<GazePointer>()->enabled());
    // The camera is turned, not the hand. The hand keeps its aim at the door, which the return to
    // laser relies on.
    aim(cam, desk);
    EXPECT_EQ(VR_Controller::hitObject.get(), desk);
    EXPECT_FALSE(outlined(door));
    EXPECT_TRUE(outlined(desk));

    vr->changeControls();
    EXPECT_EQ(VR_Controller::controlMethod, "laser");
    EXPECT_TRUE(hand.activeSelf());
    // The target is found again in a frame, not in changeControls() itself. The hand was not
    // turned while it was off, so its laser meets the door without a new aim.
    step();
    EXPECT_EQ(VR_Controller::hitObject.get(), door) << "the laser still points at the door";
    EXPECT_TRUE(log().contains("Pointer control method: laser"));
}

TEST_F(PointerTest, ChangeControlsLeavesAnUnknownModeAlone) {
    level(true);
    step();
    // The name is stored even though no mode matches it, while the laser stays enabled from
    // before.
    VR_Controller::switchControl("joystick");
    EXPECT_EQ(VR_Controller::controlMethod, "joystick");
    Object& hand = *world().find("Hand");
    EXPECT_TRUE(hand.getComponent<LaserPointer>()->enabled()) << "an unknown mode switches nothing";
    // Toggling does not fall back to laser or gaze from an unknown name, so the way out is
    // switchControl() with a known one.
    vr->changeControls();
    EXPECT_EQ(VR_Controller::controlMethod, "joystick");
    // The laser is still enabled and now points at the door, so the empty target comes from the
    // mode and not from a missed aim.
    aim(hand, door);
    EXPECT_EQ(VR_Controller::hitObject.get(), nullptr) << "no target in an unknown mode";
}

TEST_F(PointerTest, PromptFacesThePlayerAheadAndAnswersOnce) {
    level(true);
    Object& cam = *gameController::gameCamera;
    // The camera is moved off the origin and turned, so a prompt placed at a fixed spot or along
    // world Z would fail the checks.
    cam.transform().setPosition({1, 2, 3});
    cam.transform().setEulerAngles({0, 90, 0}); // looking along +X
    step();
    VR_Controller::showPrompt("Open the door?", "Yes please", "Not now");
    Object& prompt = *vr->prompt;
    EXPECT_TRUE(prompt.activeSelf());
    glm::vec3 p = prompt.transform().position();
    // The prompt stands 1.5 units ahead: (1, 2, 3) plus 1.5 along +X is (2.5, 2, 3).
    EXPECT_NEAR(glm::length(p - glm::vec3(2.5f, 2, 3)), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(prompt.transform().forward(), glm::vec3(-1, 0, 0)), 1, 1e-4f) << "faces the camera";
    EXPECT_EQ(vr->promptMessage->text, "Open the door?");
    Object& box = *prompt.child(0);
    // The wording goes into the text inside the button, not into the Text on the button object
    // itself.
    EXPECT_EQ(box.child(1)->child(0)->getComponent<Text>()->text, "Yes please");
    EXPECT_EQ(box.child(2)->child(0)->getComponent<Text>()->text, "Not now");

    int yes = 0, no = 0;
    // The braces form the subscription's key, with the counter's address to tell it apart. The
    // same key, built again for noPress two lines on, is what removes that handler.
    VR_Controller::yesPress.subscribe({{}, &yes, {}}, [&] { ++yes; });
    VR_Controller::noPress.subscribe({{}, &no, {}}, [&] { ++no; });
    VR_Controller::noPress.unsubscribe({{}, &no, {}});
    vr->yesButtonEvent();
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(prompt.activeSelf());
    VR_Controller::showPrompt("Again?", "y", "n");
    vr->noButtonEvent(); // nobody listens: only hides
    EXPECT_EQ(no, 0);
    EXPECT_FALSE(prompt.activeSelf());
}

TEST_F(PointerTest, TransformerIsTheHelper) {
    level(true);
    // No step() comes before these checks: both statics must be set by the time level() returns.
    EXPECT_EQ(VR_Controller::transformer.get(), world().find("transformer helper"));
    EXPECT_EQ(VR_Controller::instance.get(), vr);
}

class HighlightStepTest : public PointerTest {
protected:
    // Builds a highlighting step the way the tests need it: switched off while its fields are
    // filled in, then switched on and run for one frame. Activating it before set(h) would let it
    // start with default values.
    highlightable& stepWith(const std::function<void(highlightable&)>& set) {
        Object& s = world().createObject("Highlight step");
        s.setActive(false);
        auto& h = s.addComponent<highlightable>();
        set(h);
        s.setActive(true);
        step();
        return h;
    }
    // Makes a label for the named object: a holder tagged "label" and named after the object, with
    // the text as its first child. The text starts hidden, so a visible one proves that the step
    // showed it.
    Object& label(const std::string& of) {
        Object& holder = world().createObject(of + " label");
        holder.setTag("label");
        world().createObject("text", &holder).setActive(false);
        return holder;
    }
};

TEST_F(HighlightStepTest, EachModeTagsAndOutlinesTheObject) {
    level(false);
    Object& deskLabel = label("Desk");
    step();

    // With highlightableToggle off, the step lights the object at once and shows its label.
    stepWith([](highlightable& h) {
        h.objectToHighlight = "Desk";
        h.highlightableToggle = false;
        h.hasLabel = true;
    });
    EXPECT_EQ(desk->tag(), "highlighted");
    EXPECT_TRUE(outlined(desk));
    EXPECT_TRUE(deskLabel.child(0)->activeSelf());

    stepWith([](highlightable& h) { h.objectToHighlight = "Door"; });
    EXPECT_EQ(door->tag(), "highlightable");
    EXPECT_FALSE(outlined(door)) << "pointable: the outline waits for the pointer";

    // noHighlight takes away the tag, so the door is no longer pointable.
    stepWith([](highlightable& h) {
        h.objectToHighlight = "Door";
        h.noHighlight = true;
    });
    EXPECT_EQ(door->tag(), "Untagged");

    // The object name matches nothing, yet the clearing still happens: it does not depend on
    // finding the step's own object. The desk and its label were lit by the first step, so this
    // undoes another step's work.
    stepWith([](highlightable& h) {
        h.objectToHighlight = "Nothing by that name";
        h.turnOffAllHighlights = true;
    });
    EXPECT_EQ(desk->tag(), "Untagged");
    EXPECT_FALSE(outlined(desk));
    EXPECT_FALSE(deskLabel.child(0)->activeSelf());
    EXPECT_TRUE(log().hasLine("Turned off all highlights"));

    stepWith([](highlightable& h) {
        h.objectToHighlight = "Missing";
        h.highlightableToggle = false;
        h.hasLabel = true;
    }); // skipped without harm
}

TEST_F(HighlightStepTest, HighlightAfterSpeechWaitsForTheSpeakerToFinish) {
    level(false);
    auto clip = std::make_shared<AudioClip>();
    clip->length = 2;
    auto& voice = world().createObject("Roy").addComponent<AudioSource>();
    voice.clip = clip;
    step();
    // The speech must already be playing when the step starts, since a silent speaker makes the
    // step highlight without waiting.
    voice.play();
    stepWith([](highlightable& h) {
        h.objectToHighlight = "Desk";
        h.highlightAfterSpeech = true;
        h.speaker = "Roy";
    });
    // With the frame inside stepWith() this comes to just over 1.9 s of the 2 s clip, so the desk
    // still has its old tag. The next 0.2 s pass the end.
    advance(1.9f);
    EXPECT_EQ(desk->tag(), "highlightable");
    advance(0.2f);
    EXPECT_EQ(desk->tag(), "highlighted");
    EXPECT_TRUE(outlined(desk));

    // A speaker without an audio source counts as silent.
    world().createObject("Mute");
    stepWith([](highlightable& h) {
        h.objectToHighlight = "Door";
        h.highlightAfterSpeech = true;
        h.speaker = "Mute";
    });
    // Far shorter than the spoken case, but enough when there is no speech to wait for.
    advance(0.3f);
    EXPECT_EQ(door->tag(), "highlighted");
    EXPECT_TRUE(log().contains("\"Mute\" has no audio source"));
}

TEST_F(HighlightStepTest, ArrowPointsAtTheOneHighlightedObjectWhileItIsOffScreen) {
    level(false);
    Object& behind = pointable("Behind", {0, 0, -6}); // straight behind: x and y mid-view, z < 0
    // Sits on the object, not on the step, and the step copies it to pivotOffset when it starts.
    behind.addComponent<gObject>().targetArrowOffest = 1;
    step();
    Object& arrow = *gameController::targetArrow;

    auto& h = stepWith([](highlightable& s) {
        s.objectToHighlight = "Behind";
        s.highlightableToggle = false;
        s.useTargetArrow = true;
    });
    EXPECT_EQ(h.pivotOffset, 1) << "taken from the object's settings";
    EXPECT_FALSE(h.onScreen(behind));
    step();
    EXPECT_TRUE(arrow.activeSelf());
    // From the camera at the origin the arrow aims at (0, 1, -6): the object's position (0, 0, -6)
    // raised by the offset of 1.
    EXPECT_NEAR(glm::dot(arrow.transform().forward(), glm::normalize(glm::vec3(0, 1, -6))), 1, 1e-4f);

    desk->setTag("highlighted");                                        // two: no arrow, though both are...
    // Yaw 90 looks along +X. The desk at x = -2 is then behind the camera and "Behind" at x = 0 is
    // square to its side, so neither is on screen and the count of two is what hides the arrow.
    gameController::gameCamera->transform().setEulerAngles({0, 90, 0}); // ...now off screen
    step();
    EXPECT_FALSE(h.onScreen(*desk));
    EXPECT_FALSE(arrow.activeSelf());

    // One highlighted object is left again, so now it is its being in view that keeps the arrow
    // hidden.
    desk->setTag("Untagged");
    gameController::gameCamera->transform().setEulerAngles({0, 180, 0}); // facing "Behind"
    step();
    EXPECT_TRUE(h.onScreen(behind));
    EXPECT_FALSE(arrow.activeSelf());

    // The transcript tells the arrow's comings and goings once each (beside the outlines).
    std::vector<std::string> arrowLines;
    for (auto& l : lines("highlight"))
        if (l.starts_with("arrow")) arrowLines.push_back(l);
    // The arrow is hidden for two reasons in turn, first two targets and then a visible one, but
    // "arrow off" appears once because the line marks a change and not each frame.
    EXPECT_EQ(arrowLines, (std::vector<std::string>{"arrow on: Behind", "arrow off"}));
}

} // namespace
