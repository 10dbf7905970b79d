// Character movement: the timing of a walk, arriving and advancing, re-placement after jumps of
// the timeline and of the player, look steps and doors.
#include "characters/NPClookAtPlayer.h"
#include "characters/NPCmove.h"
#include "characters/doorScript.h"
#include "characters/moveNpc.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/VrInput.h"
#include "game/StepLevel.h"
#include "player/VR_movePlayer.h"
#include "player/playerController.h"
#include "timeline/clickForNext.h"

#include <cmath>
#include <glm/geometric.hpp>

using namespace engine;
using step_level::near;
using step_level::StepTest;

namespace {

// Roy starts at the origin facing +z, and most tests read his position and heading after the
// timeline or a message has moved him.
class CharacterMove : public StepTest {
protected:
    step_level::Character roy;
    Object* camera = nullptr;

    void SetUp() override {
        StepTest::SetUp();
        World::Construction scope(world());
        // Due west of (0, 0, 5), where the timed walk ends, so that turning to the camera there
        // gives a heading of exactly -90 degrees.
        camera = &object("Main Camera", {-10, 1.6f, 5});
        camera->setTag("MainCamera");
        camera->addComponent<Camera>();
        roy = step_level::character("Roy");
        roy.root->addComponent<NPCmove>();
    }
    NPCmove& move() { return *roy.root->getComponent<NPCmove>(); }
    glm::vec3 at() const { return roy.root->transform().position(); }
    // Degrees from +z, growing towards +x: a forward of (0, 0, 1) gives 0 and (-1, 0, 0) gives
    // -90. Facing -z may read as 180 or -180, so tests of that direction compare the absolute
    // value.
    float heading() const {
        glm::vec3 f = roy.root->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // Returns the set-up function of a move step; the names are copied into it because it runs
    // later. Without walk the character is placed at once; with advance the timeline goes on when
    // the move is done.
    static std::function<void(Object&)> moveStep(std::string npc, std::string place, bool walk = false,
                                                 bool advance = false) {
        return [=](Object& t) {
            auto& m = t.addComponent<moveNpc>();
            m.npcName = npc;
            m.nameOfDestionationObject = place;
            m.pathfind = walk;
            m.moveToNextSceneWhenDone = advance;
        };
    }
};

// At 1.3 units a second, 5 units take about 3.85 s. The turn to the camera is seen at 4 s and the
// walking flag falls at 5 s, so the three moments are distinct and come in that order.
TEST_F(CharacterMove, AFiveUnitWalkArrivesTurnsAndStopsWalkingOnTime) {
    step();
    const double start = now();
    double arrived = -1, turned = -1, stopped = -1;
    roy.root->sendMessage("setNPCdestination", glm::vec3(0, 0, 5));
    EXPECT_NEAR(heading(), 0, 1e-3) << "faces the destination at once";
    while (now() < 6) {
        step();
        // An exact comparison works because the walk ends on the destination itself, not merely
        // near it. Each of these three lines keeps the first frame in which its change is seen.
        if (arrived < 0 && at() == glm::vec3(0, 0, 5)) arrived = now() - start;
        if (turned < 0 && move().turn) turned = now() - start;
        if (stopped < 0 && !roy.flag("walking")) stopped = now() - start;
    }
    // A change is noticed only after a whole step, hence a tolerance of one and a half frames.
    EXPECT_NEAR(arrived, 5 / 1.3, 1.5 * step_level::frame);
    EXPECT_NEAR(turned, 4, 1.5 * step_level::frame);
    EXPECT_NEAR(stopped, 5, 1.5 * step_level::frame);
    EXPECT_NEAR(heading(), -90, 1e-2) << "faces the camera, due west";
    EXPECT_EQ(transcript("npc"), (std::vector<std::string>{"Roy arrived"}));
}

TEST_F(CharacterMove, SpeakingOnArrivalAdvancesOnlyAfterTheClip) {
    object("Desk", {0, 0, 2});
    timeline({{"Walk", moveStep("Roy", "Desk", true, true)}, {"After", {}}});
    // The clip starts at 0.1 s and lasts 6 s, far longer than the walk of 2 units. The step must
    // therefore wait for 0.1 + 6 = 6.1 s, though Roy has long arrived.
    play({{0.1, [this] { roy.root->sendMessage("speak", step_level::clip("roy-long", 6)); }}}, 8);
    EXPECT_TRUE(near(shownAt("After"), 6.1)) << "the walk ended at 2 s, the clip at 6.1 s";
    EXPECT_EQ(transcript("npc"), (std::vector<std::string>{"Roy walks to: Desk", "Roy arrived"}));
    EXPECT_TRUE(log().contains("Roy moving to: Desk"));
}

TEST_F(CharacterMove, AWalkToWhereItStandsStillAdvances) {
    object("Here", {0, 0, 0});
    // The destination is where Roy already stands, so there is no walk whose arrival could end the
    // step; it has to move on by itself.
    timeline({{"Walk", moveStep("Roy", "Here", true, true)}, {"After", {}}});
    play({}, 1);
    EXPECT_GE(shownAt("After"), 0) << "the timeline does not hang";
    EXPECT_LT(shownAt("After"), 0.1);
    EXPECT_TRUE(transcript("npc").empty()) << "no walk";
}

TEST_F(CharacterMove, MoveWithoutADestinationNameGoesToTheOrigin) {
    // Moved away first, so that ending at the origin shows a real move and not the starting place.
    roy.root->transform().setPosition({3, 0, 3});
    timeline({{"Jump", moveStep("Roy", "")}});
    play({}, 0.2);
    EXPECT_EQ(at(), glm::vec3(0, 0, 0));
}

// The place is looked up by step: from S3 the latest move is S2's, to the door at (-2, 0, 6); from
// S1 it is S0's, to the desk at (2, 0, 0).
TEST_F(CharacterMove, AfterAJumpBackEveryEventPlacesCharactersAtTheirLatestMove) {
    object("Desk", {2, 0, 0});
    object("Door", {-2, 0, 6});
    // Sue has the same component but no move step names her, so the events must leave her alone.
    auto sue = step_level::character("Sue");
    sue.root->transform().setPosition({5, 0, 5});
    sue.root->addComponent<NPCmove>();
    timeline({{"S0", moveStep("Roy", "Desk")}, {"S1", {}}, {"S2", moveStep("Roy", "Door")}, {"S3", {}}});
    struct Case {
        const char* what;
        std::function<void()> raise;
    };
    // Three separate events that must each bring about the same placement.
    const Case events[] = {
        {"a click", [] { clickForNext::OnButtonClick.invoke(); }},
        {"a teleport", [] { TeleportReceiver::teleported.invoke(); }},
        {"a player move", [] { VR_movePlayer::OnVrRotate.invoke(); }},
    };
    play({}, 0.2);
    EXPECT_EQ(at(), glm::vec3(2, 0, 0));
    for (const auto& e : events) {
        SCOPED_TRACE(e.what);
        timeLineController::goTo(3);
        e.raise();
        step(2);
        EXPECT_EQ(at(), glm::vec3(-2, 0, 6)) << "the latest move at or before S3";
        // The jump alone moves nobody. Roy is still at the door here, which shows that the event
        // raised next is what places him.
        timeLineController::goTo(1);
        step(2);
        EXPECT_EQ(at(), glm::vec3(-2, 0, 6)) << "nothing until an event";
        e.raise();
        step(2);
        EXPECT_EQ(at(), glm::vec3(2, 0, 0)) << "back at S0's destination";
        EXPECT_EQ(sue.root->transform().position(), glm::vec3(5, 0, 5)) << "no move for Sue: where she began";
    }
    roy.root->setActive(false);
    // Roy is at the desk after the loop, so reaching the door below proves that his listeners were
    // restored.
    roy.root->setActive(true); // disabled and enabled again: still listening
    timeLineController::goTo(3);
    clickForNext::OnButtonClick.invoke();
    step(2);
    EXPECT_EQ(at(), glm::vec3(-2, 0, 6));
}

TEST_F(CharacterMove, TheFirstPlacementWaitsForTheTimelinesStartPosition) {
    object("Desk", {2, 0, 0});
    // currentScene is static and outlives a play. A placement made before the timeline sets it
    // back to 0 would read 1 and put Roy at the desk.
    timeLineController::currentScene = 1; // left by an earlier play
    timeline({{"S0", {}}, {"S1", moveStep("Roy", "Desk")}});
    play({}, 0.2);
    EXPECT_EQ(at(), glm::vec3(0, 0, 0)) << "this play starts at step 0: no move yet";
}

TEST_F(CharacterMove, AMissingScannedDestinationIsLoggedAndSkipped) {
    object("Desk", {2, 0, 0});
    timeline({{"S0", moveStep("Roy", "Desk")}, {"S1", moveStep("Roy", "Gone")}, {"S2", {}}});
    play({}, 0.1);
    // From S2 the latest move is S1's, whose object does not exist. Roy keeps the place S0 gave
    // him, and the missing name goes to the log.
    timeLineController::goTo(2);
    clickForNext::OnButtonClick.invoke();
    step(2);
    EXPECT_EQ(at(), glm::vec3(2, 0, 0));
    EXPECT_TRUE(log().contains("no object \"Gone\" to stand at"));
}

TEST_F(CharacterMove, LookStepAndMovesLookTargetTurnWithinOneSecond) {
    Object& poster = object("Poster", {0, 1, -10});
    timeline({{"Look", [](Object& t) { t.addComponent<NPClookAtPlayer>().NPCname = "Roy"; }}});
    play({}, 1.2);
    // From the origin the camera lies at x = -10, z = 5, which makes a heading of about -63.4
    // degrees.
    EXPECT_NEAR(heading(), glm::degrees(std::atan2(-10.0f, 5.0f)), 1e-2) << "the player's view";
    move().lookAt(&poster);
    play({}, 1.7);
    float halfway = heading();
    // Half a second into the turn: Roy has left the old heading of about 63 degrees but has not
    // reached 180, so the turn is gradual and not a jump.
    EXPECT_GT(std::abs(halfway), 64);
    EXPECT_LT(std::abs(halfway), 179.5f);
    play({}, 2.5);
    EXPECT_NEAR(std::abs(heading()), 180, 1e-2) << "the named object became the look target";
    EXPECT_EQ(move().lookAtTarget.get(), &poster);
}

// --- doors ------------------------------------------------------------------------------------

class DoorTest : public CharacterMove {
protected:
    Object* door = nullptr;
    doorScript* script = nullptr;
    // The door's collider is a trigger at (0, 0, 10). Roy gets a collider and the tag "NPC", so
    // that moving him there counts as a character entering it.
    void SetUp() override {
        CharacterMove::SetUp();
        World::Construction scope(world());
        door = &object("Office door", {0, 0, 10});
        door->addComponent<BoxCollider>().isTrigger = true;
        door->addComponent<Animator>();
        door->addComponent<AudioSource>();
        script = &door->addComponent<doorScript>();
        roy.root->setTag("NPC");
        roy.root->addComponent<BoxCollider>();
    }
    // The animator's flag, which is separate from the script's own open field; the tests check
    // both.
    bool openFlag() { return door->getComponent<Animator>()->getBool("open"); }
};

// The player stays at the origin, 10 units from the door. Roy's entry opens it in one step, and
// the distance to the player closes it in the next, although Roy still stands in the doorway.
TEST_F(DoorTest, ADoorOpenedByACharacterClosesNextFrameWithThePlayerFarAway) {
    playerController::playerPosition = {0, 0, 0};
    step();
    roy.root->transform().setPosition({0, 0, 10});
    step();
    EXPECT_TRUE(script->open);
    EXPECT_TRUE(openFlag());
    step();
    EXPECT_FALSE(script->open) << "the player is 10 away";
    EXPECT_EQ(transcript("world"),
              (std::vector<std::string>{"door opened: Office door", "door closed: Office door"}));
}

TEST_F(DoorTest, ADoorStaysOpenUntilThePlayerWalksAwayAndIgnoresEntriesMeanwhile) {
    Object& player = object("Player", {0, 0, 8});
    player.setTag("player");
    player.addComponent<BoxCollider>();
    Object& box = object("Box", {20, 0, 0});
    box.setTag("Untagged");
    box.addComponent<BoxCollider>();
    playerController::playerPosition = {0, 0, 8};
    step();
    // An untagged box enters first, to show that a collider alone is not enough to open the door.
    box.transform().setPosition({0, 0, 10});
    step(2);
    EXPECT_FALSE(script->open) << "other tags do not open it";
    // The object and playerPosition are moved separately because they do different work: the
    // object's collider makes the entry that opens the door, while playerPosition gives the
    // distance that closes it.
    player.transform().setPosition({0, 0, 10});
    playerController::playerPosition = {0, 0, 10};
    step(2);
    EXPECT_TRUE(script->open);
    roy.root->transform().setPosition({0, 0, 10}); // enters while open
    // 10 - 6.5 = 3.5 units from the door, which is near enough to keep it open for the whole
    // second.
    playerController::playerPosition = {0, 0, 6.5f};
    advance(1);
    EXPECT_TRUE(script->open) << "3.5 away";
    // 10 - 6 = 4 units is far enough to close it. The player's object has not left the doorway, so
    // it is the distance and not an exit from the trigger that counts.
    playerController::playerPosition = {0, 0, 6};
    step(2);
    EXPECT_FALSE(openFlag()) << "4 away";
    EXPECT_EQ(transcript("world").size(), 2u) << "the entry while open did nothing";
}

} // namespace
