// The phone's map: the camera's flight up and down, who sees through it, the key of markers,
// pressing markers, cancelling the view, and the destination step from its marker to the
// arrival.
#include "PhoneLevel.h"
#include "common/Fixture.h"
#include "engine/Perception.h"
#include "phone/goLocation.h"

#include <glm/geometric.hpp>

using engine::Object;
using phone_level::PhoneTest;
using step_level::near;
namespace ui = engine::ui;

namespace {

// Tests share the helpers below and the level PhoneTest sets up: three fixed locations, each with
// a marker in the key. The map's state is static in mapController, so the tests read it directly
// and run frames with step, advance or when.
class Map : public PhoneTest {
protected:
    glm::vec3 cameraAt() const { return mapCamera->gameObject().transform().position(); }
    // A marker's children are found by position: child 0 holds the name text, child 1 is the
    // highlight, and child 2 is the badge, whose own first child holds the number. Changing the
    // order in which a marker is built breaks the tests that use these indices.
    std::string badgeText(int i) const {
        return marker(i)->child(2)->child(0)->getComponent<ui::Text>()->text;
    }
    // Runs frames until the map reports itself open, then one more so that the view is up to date
    // for the caller. A failed ASSERT here returns from this helper and not from the test that
    // called it.
    void flyUp() {
        mapController::zoomMap(true);
        ASSERT_GT(when([] { return mapController::mapOpen; }), 0);
        step();
    }
    // Builds a timeline entry: when the step's object is made, it gets a goLocation and the setter
    // fills in its fields. The setter is captured by value because it is run after this function
    // has returned.
    static std::function<void(Object&)> destination(std::function<void(goLocation&)> set) {
        return [set](Object& t) { set(t.addComponent<goLocation>()); };
    }
};

TEST_F(Map, EachFrameTheCameraCoversThreeFrameTimesOfTheRestAndStopsAfterAFrameWithinOneUnit) {
    step();
    const glm::vec3 origin = gameController::mapCameraOrigin;
    mapController::zoomMap(true);
    EXPECT_TRUE(mapController::zooming);
    // The flight begins at the game camera, so its distance is the starting value. The next entry
    // is read before any frame has run and already contains the move made inside zoomMap. With 1 -
    // 3/60 = 0.95, a start of 10 units would give 10, 9.5, 9.025 and so on.
    std::vector<float> distances{glm::distance(gameCamera->transform().position(), origin)};
    while (mapController::zooming) {
        distances.push_back(glm::distance(cameraAt(), origin));
        step();
    }
    // The first move happens as the flight starts; each frame after it keeps 1 - 3 × 1/60 of the
    // way, until the first frame that began within 1 unit has moved the camera once more.
    for (std::size_t i = 1; i + 1 < distances.size(); ++i)
        EXPECT_NEAR(distances[i], distances[i - 1] * (1 - 3 * step_level::frame), 1e-3) << i;
    // The tail of the list shows the stopping rule. Take 1.04, then 0.99, then one last entry: the
    // frame that began at 0.99 still moved the camera, and the frame after it ended the flight.
    // The loop above leaves that last entry out of the ratio check.
    const std::size_t n = distances.size();
    EXPECT_LE(distances[n - 2], 1.0f);
    EXPECT_GT(distances[n - 3], 1.0f);
    EXPECT_TRUE(mapController::mapOpen);
}

TEST_F(Map, AtTheTopTheViewIsOrthographicWithMarkersShownAndTheCeilingHidden) {
    step();
    EXPECT_FALSE(mapCamera->enabled());
    flyUp();
    EXPECT_TRUE(mapCamera->enabled());
    EXPECT_EQ(gameController::activeView.get(), mapCamera);
    EXPECT_EQ(engine::Perception::viewCamera(world()), mapCamera);
    EXPECT_TRUE(mapCamera->orthographic);
    EXPECT_EQ(mapCamera->orthographicSize, 20.5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. A value above 0.9999 allows the camera to be about 1.6 degrees off.
    EXPECT_GT(
        std::abs(glm::dot(mapCamera->gameObject().transform().rotation(), gameController::mapCameraRotation)),
        0.9999f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(marker(i)->activeSelf()) << i;
    EXPECT_FALSE(ceiling->activeSelf());
    // Comparing the whole list also shows that the opening is reported once.
    EXPECT_EQ(lines("map"), std::vector<std::string>{"map opened"});
    EXPECT_EQ(lines("view").back(), "camera: Map camera (orthographic)");
}

TEST_F(Map, ZoomingDownWhileFlyingUpIsIgnored) {
    step();
    mapController::zoomMap(true);
    step(5);
    mapController::zoomMap(false);
    EXPECT_TRUE(mapController::mapZoom);
    when([] { return !mapController::zooming; });
    // The extra second would reveal a downward flight that had been queued instead of dropped.
    advance(1);
    EXPECT_TRUE(mapController::mapOpen) << "the map comes up and stays up";
}

TEST_F(Map, DownTheMapClosesAtOnceAndTheGameCameraIsSeenAgainAtTheEnd) {
    step();
    flyUp();
    // Closing has two stages. The map state and the markers change inside this call, while the
    // camera, the active view and the ceiling change when the flight ends.
    mapController::zoomMap(false);
    EXPECT_FALSE(mapController::mapOpen);
    EXPECT_EQ(lines("map").back(), "map closed");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(marker(i)->activeSelf()) << i;
    EXPECT_TRUE(mapCamera->enabled()) << "seen through on the way down";
    when([] { return !mapController::zooming; });
    // Downwards the goal is the game camera, with the same stopping distance of 1 unit as on the
    // way up.
    EXPECT_LE(glm::distance(cameraAt(), gameCamera->transform().position()), 1.0f);
    EXPECT_FALSE(mapCamera->enabled());
    EXPECT_EQ(gameController::activeView.get(), nullptr);
    EXPECT_TRUE(ceiling->activeSelf());
    EXPECT_TRUE(mapCamera->orthographic) << "the projection is not switched back";
    step();
    EXPECT_EQ(lines("view").back(), "camera: Main Camera (perspective)");
}

TEST_F(Map, TheKeyNumbersTheFixedLocationsAndMarksOneAddedLater) {
    step();
    ASSERT_EQ(mapCreate::fixedMapCount, 3);
    Object& cupboard = world().createObject("Cupboard");
    cupboard.transform().setPosition({2, 0, -3});
    // Adding a location does not number it by itself here: makeKey then builds the key again from
    // the list. Indices below fixedMapCount get index + 1 as their badge, so 0 to 2 show 1 to 3,
    // and index 3 shows the exclamation mark.
    gameController::addLocation(&cupboard);
    mapController::makeKey();
    ASSERT_EQ(mapCreate::buttons.size(), 4u);
    const char* numbers[] = {"1", "2", "3", "!"};
    const char* names[] = {"Kitchen", "Reception", "Store room", "Cupboard"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(badgeText(i), numbers[i]);
        EXPECT_EQ(marker(i)->name(), names[i]);
        EXPECT_EQ(marker(i)->child(0)->getComponent<ui::Text>()->text, names[i]);
        EXPECT_EQ(marker(i)->getComponent<keyId>()->id, i);
        EXPECT_FALSE(marker(i)->activeSelf()) << "hidden until the map is up";
        EXPECT_FALSE(marker(i)->child(1)->activeSelf()) << "no highlight";
        EXPECT_EQ(marker(i)->parent(), key);
        EXPECT_EQ(marker(i)->transform().localScale(), glm::vec3(0.3f, 0.3f, 1));
        EXPECT_EQ(ui::RectTransform::of(*marker(i)).anchoredPosition3D().z, -700);
    }
    // The marker takes x and z from the cupboard's position set above. Its height comes from the
    // key: 700 × 0.01 = 7.
    const glm::vec3 at = marker(3)->transform().position();
    EXPECT_NEAR(at.x, 2, 1e-3);
    EXPECT_NEAR(at.z, -3, 1e-3);
    EXPECT_NEAR(at.y, 7, 1e-3) << "depth -700 on the flat key is 7 units up";
}

TEST_F(Map, AMarkerPressWalksThePlayerThereAndLeavesTheMap) {
    step();
    flyUp();
    click(marker(0));
    step();
    // The order matters: the walk is sent off before the map closes.
    EXPECT_EQ(lines("map"), (std::vector<std::string>{"map opened", "walk to: Kitchen", "map closed"}));
    EXPECT_EQ(lines("player").back(), "walks to: Kitchen");
    EXPECT_EQ(sounds->times("click").size(), 1u);
    EXPECT_FALSE(mapController::mapZoom) << "flying down";
    EXPECT_TRUE(appManager::phoneOnscreen) << "the home button brought the phone out";
    const glm::vec3 before = player->transform().position();
    advance(0.5f);
    // The test asks just for a shorter distance after half a second, so it does not depend on the
    // walking speed or the route.
    EXPECT_LT(glm::distance(player->transform().position(), places[0]->transform().position()),
              glm::distance(before, places[0]->transform().position()));
}

TEST_F(Map, WhileOnlyTheDestinationCountsAnotherMarkerDoesNothing) {
    step();
    // The restriction and the destination are in place before the flight, so marker 1 is the one
    // that may be pressed once the map is up. The ignored press on marker 0 must leave the map
    // open and make no sound.
    mapController::onlyUseDestinationMarker = true;
    mapController::setDestinationMarker(1);
    flyUp();
    click(marker(0));
    step();
    EXPECT_TRUE(mapController::mapOpen);
    EXPECT_TRUE(sounds->times("click").empty());
    EXPECT_TRUE(marker(1)->child(1)->activeSelf()) << "the destination is highlighted";
    click(marker(1));
    step();
    EXPECT_FALSE(mapController::mapOpen);
    EXPECT_EQ(sounds->times("click").size(), 1u);
    EXPECT_FALSE(appManager::phoneOnscreen) << "no home button with the destination marker only";
}

TEST_F(Map, CancellingTheViewLetsThePhoneComeBack) {
    step();
    appManager::openApp(1);
    when([] { return mapController::mapOpen; });
    // Unlike zoomMap(false), this ends the view on the spot: no flight down follows, and the
    // camera, markers and ceiling are back in their resting state when the call returns.
    appManager::disableMap(true);
    EXPECT_FALSE(mapController::mapOpen);
    EXPECT_FALSE(mapController::zooming);
    EXPECT_FALSE(mapHome->activeSelf());
    EXPECT_TRUE(ceiling->activeSelf());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(marker(i)->activeSelf()) << i;
    EXPECT_FALSE(mapCamera->enabled());
    EXPECT_EQ(gameController::activeView.get(), nullptr);
    appManager::phoneActive(true);
    EXPECT_TRUE(appManager::phoneOnscreen);
}

TEST_F(Map, CancellingStopsAFlightWhereTheCameraIs) {
    step();
    mapController::zoomMap(true);
    step(3);
    const glm::vec3 stopped = cameraAt();
    mapController::cancelMapView();
    step(3);
    // Exact equality is right here, because a cancelled flight must not move the camera at all in
    // the three frames after it.
    EXPECT_EQ(cameraAt(), stopped);
    EXPECT_FALSE(mapController::zooming);
    mapController::cancelMapView(); // the camera is no longer in use: nothing
    mapController::zoomMap(true);
    EXPECT_TRUE(mapController::zooming) << "a new flight may start";
}

TEST_F(Map, MarkersAndLocationsOutsideTheMapAreLogged) {
    step();
    // With three locations the valid indices are 0 to 2, so 3 is the first one past the end and -1
    // lies just below the start.
    mapController::setDestinationMarker(3);
    mapController::setDestinationMarker(-1);
    EXPECT_TRUE(log().contains("Destination number wrong: 3"));
    EXPECT_TRUE(log().contains("Destination number wrong: -1"));
    mapController::setDestination(5);
    EXPECT_TRUE(log().contains("mapController.setDestination(5) sent the player nowhere"));
    EXPECT_TRUE(lines("player").empty());
}

// --- the destination step -------------------------------------------------------------------

TEST_F(Map, TheStepHighlightsItsMarkerOpensTheMapAndRaisesTheBadge) {
    // The phone is brought out first, so that finding it put away later shows the step's work.
    appManager::phoneActive(true);
    timeline({{"Go", destination([](goLocation& g) { g.destinationNumber = 1; })}});
    step();
    EXPECT_TRUE(marker(1)->child(1)->activeSelf());
    // The highlight is there after the first frame, the flight begins at half a second and the
    // badge follows at one second.
    EXPECT_TRUE(near(when([] { return mapController::zooming; }), 0.5));
    EXPECT_FALSE(appManager::phoneOnscreen);
    EXPECT_TRUE(near(when([&] { return badge(1)->activeSelf(); }), 1.0));
    EXPECT_EQ(count(1), "1");
}

TEST_F(Map, ArrivingWithinTwoUnitsEndsTheStep) {
    // The limit itself is outside: 1.99 units counts as arrived and 2.0 does not.
    struct Case {
        float away;
        bool arrives;
    } cases[] = {{1.99f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        // Each case gets a fresh level by calling SetUp and TearDown by hand, inside the pair that
        // the test framework runs around the whole test.
        SetUp();
        std::vector<glm::vec3> arrivals;
        // The callback holds a reference to arrivals, which lives for one pass of the loop, so no
        // arrival may be announced after that pass is over. The vector's address also serves as
        // the subscriber's key.
        goLocation::onArrive.subscribe(engine::SubscriberKey{{}, &arrivals, {}},
                                       [&arrivals](glm::vec3 at) { arrivals.push_back(at); });
        timeline({{"Go", destination([](goLocation& g) {
                       g.destinationNumber = 0;
                       g.nextScene = true;
                   })},
                  {"After", {}}});
        // The offset lies along x alone, so the distance to the kitchen is exactly the case's
        // value.
        player->transform().setPosition(places[0]->transform().position() + glm::vec3(c.away, 0, 0));
        advance(1.5f);
        EXPECT_EQ(arrivals.size(), c.arrives ? 1u : 0u) << c.away;
        EXPECT_EQ(step_level::liveStep("After") != nullptr, c.arrives) << c.away;
        if (c.arrives) {
            EXPECT_EQ(lines("map").back(), "arrived: Kitchen");
            EXPECT_EQ(gameController::mapLocations.size(), 3u) << "an authored location stays";
        }
        TearDown();
    }
}

TEST_F(Map, ArrivingEndsTheMapOpeningStillUnderWay) {
    player->transform().setPosition({0, 0, 9});
    timeline({{"Go", destination([](goLocation& g) { g.destinationNumber = 2; })}});
    // Two seconds go beyond the half second and the full second at which the flight and the badge
    // would otherwise come, so their absence shows that the arrival called them off.
    advance(2);
    EXPECT_EQ(lines("map"), std::vector<std::string>{"arrived: Store room"});
    EXPECT_FALSE(mapController::zooming);
    EXPECT_FALSE(mapController::mapOpen);
    EXPECT_FALSE(badge(1)->activeSelf());
    EXPECT_FALSE(marker(2)->child(1)->activeSelf());
}

TEST_F(Map, ANamedObjectIsALocationUntilTheArrival) {
    Object* cupboard = nullptr;
    {
        // The cupboard is made in a scope that closes before the timeline starts, so the step can
        // find it by name.
        engine::World::Construction scope(world());
        cupboard = &world().createObject("Cupboard");
        cupboard->transform().setPosition({8, 0, -8});
    }
    timeline({{"Go", destination([](goLocation& g) {
                   g.itemName = "Cupboard";
                   g.lockMapToLocation = true;
               })}});
    step();
    EXPECT_TRUE(mapController::onlyUseDestinationMarker);
    ASSERT_EQ(mapCreate::buttons.size(), 4u);
    EXPECT_EQ(badgeText(3), "!");
    // The named object is appended after the three fixed locations, which makes it index 3.
    EXPECT_EQ(mapController::selectedDestination, 3);
    // Markers are hidden until the map is up, so the press has to wait for that.
    when([] { return mapController::mapOpen; });
    click(marker(3));
    EXPECT_GT(when([&] { return step_level::liveStep("Go") && lines("map").back() == "arrived: Cupboard"; }),
              0);
    // The arrival undoes what the step set up: the added location, its marker and the lock on the
    // destination.
    EXPECT_EQ(gameController::mapLocations.size(), 3u);
    EXPECT_EQ(mapCreate::buttons.size(), 3u) << "the key is rebuilt";
    EXPECT_FALSE(mapController::onlyUseDestinationMarker);
}

TEST_F(Map, ANameNoObjectBearsFallsBackToTheFirstLocation) {
    timeline({{"Go", destination([](goLocation& g) {
                   g.itemName = "Nowhere";
                   // This number is there to be ignored: once a name is given, failing to find it
                   // leads to index 0 and not to 2.
                   g.destinationNumber = 2;
               })}});
    step();
    EXPECT_EQ(mapController::selectedDestination, 0);
    EXPECT_TRUE(marker(0)->child(1)->activeSelf());
}

// --- the level's authored locations ----------------------------------------------------------

class MapLocations : public testing_support::EngineTest {};

TEST_F(MapLocations, TheLevelControllerStartsTheMapWithItsAuthoredDestinations) {
    // The location list is static, so a leftover entry stands in for an earlier level. It must be
    // gone afterwards, which shows that the controller replaces the list and does not append to
    // it.
    gameController::mapLocations.emplace_back(&world().createObject("Left from before"));
    Object* shop = nullptr;
    Object* office = nullptr;
    {
        engine::World::Construction scope(world());
        shop = &world().createObject("Shop");
        office = &world().createObject("Office");
        // The destinations are assigned after the component is added, so the controller has to
        // read them later. No frame is run before the checks: closing the scope is enough.
        world().createObject("GameController").addComponent<gameController>().mapDestinations = {shop,
                                                                                                 office};
    }
    ASSERT_EQ(gameController::mapLocations.size(), 2u);
    EXPECT_EQ(gameController::mapLocations[0].get(), shop);
    EXPECT_EQ(gameController::mapLocations[1].get(), office);
}

} // namespace
