// Cameras: the main camera, projection into the viewport and rays through the screen.
#include "engine/Camera.h"

#include "common/Fixture.h"
#include "engine/Physics.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class CameraTest : public EngineTest {
protected:
    Camera& makeCamera(const std::string& name, const std::string& tag = "MainCamera") {
        Object& o = world().createObject(name);
        o.setTag(tag);
        return o.addComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstCameraInUseTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    makeCamera("other", "Untagged");
    Camera& first = makeCamera("first");
    Camera& second = makeCamera("second");
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ViewportPointsSpanTheViewWithDepthAlongForward) {
    world().screen = {1600, 900};
    Camera& cam = makeCamera("cam");
    cam.fieldOfView = 90; // the top edge is as far up as the point is deep
    cam.transform().setPosition({0, 1, 0});

    auto v = cam.worldToViewportPoint({0, 1, 5});
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, 5, 1e-5f);
    v = cam.worldToViewportPoint({0, 6, 5}); // top edge
    EXPECT_NEAR(v.y, 1, 1e-5f);
    v = cam.worldToViewportPoint({-5 * 16.0f / 9.0f, 1, 5}); // left edge
    EXPECT_NEAR(v.x, 0, 1e-5f);

    EXPECT_LT(cam.worldToViewportPoint({0, 1, -3}).z, 0);              // behind
    EXPECT_TRUE(std::isfinite(cam.worldToViewportPoint({2, 1, 0}).x)); // in the camera's plane

    // Turned to face +X, the camera sees +X straight ahead.
    cam.transform().setEulerAngles({0, 90, 0});
    v = cam.worldToViewportPoint({4, 1, 0});
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, 4, 1e-5f);

    auto s = cam.worldToScreenPoint({4, 1, 0});
    EXPECT_NEAR(s.x, 800, 1e-2f);
    EXPECT_NEAR(s.y, 450, 1e-2f);
}

TEST_F(CameraTest, ScreenRaysPassThroughWhatTheyProjectFrom) {
    Camera& cam = makeCamera("cam");
    cam.transform().setPosition({1, 2, 3});
    cam.transform().setEulerAngles({10, 30, 0});
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        for (glm::vec3 p : {glm::vec3(1, 2, 10), glm::vec3(4, 0, 9), glm::vec3(-2, 3, 8)}) {
            glm::vec3 screen = cam.worldToScreenPoint(p);
            Ray ray = cam.screenPointToRay({screen.x, screen.y});
            glm::vec3 toP = p - ray.origin;
            float along = glm::dot(toP, ray.direction);
            EXPECT_GT(along, 0) << "ortho " << ortho;
            EXPECT_NEAR(glm::length(toP - ray.direction * along), 0, 1e-3f) << "ortho " << ortho;
        }
    }
}

TEST_F(CameraTest, OrthographicRaysAreParallelAndSizeIsHalfTheHeight) {
    world().screen = {1000, 1000};
    Camera& cam = makeCamera("map");
    cam.orthographic = true;
    cam.orthographicSize = 10;
    cam.transform().setPosition({0, 50, 0});
    cam.transform().setEulerAngles({90, 0, 0}); // looking down

    Ray corner = cam.screenPointToRay({1000, 1000});
    Ray middle = cam.screenPointToRay({500, 500});
    EXPECT_NEAR(glm::length(corner.direction - middle.direction), 0, 1e-5f);
    EXPECT_NEAR(middle.direction.y, -1, 1e-5f);
    EXPECT_NEAR(corner.origin.x - middle.origin.x, 10, 1e-4f);
    auto v = cam.worldToViewportPoint({0, 0, 10});
    EXPECT_NEAR(v.y, 1, 1e-5f);
    EXPECT_NEAR(v.z, 50, 1e-4f);
}

TEST_F(CameraTest, ScreenPointRayHitsTheColliderUnderIt) {
    Camera& cam = makeCamera("cam");
    Object& target = world().createObject("target");
    target.transform().setPosition({3, 0, 10});
    target.addComponent<BoxCollider>();
    glm::vec3 s = cam.worldToScreenPoint({3, 0, 10});
    auto hit = world().service<engine::Physics>()->raycast(cam.screenPointToRay({s.x, s.y}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->object(), &target);
    EXPECT_FALSE(world().service<engine::Physics>()->raycast(cam.screenPointToRay({0, 0})));
}

// The camera seen through is the one in use with the highest depth, the later enabled of equals;
// each change that outlasts its frame is written once, at the end of the frame.
TEST_F(CameraTest, TheTranscriptSaysWhichCameraTheLearnerSeesThrough) {
    Camera& main = makeCamera("Main Camera");
    step();
    Camera& cut = makeCamera("Window cam", "Untagged");
    cut.setEnabled(false);
    step();
    cut.setEnabled(true); // enabled later, at the same depth: it draws over the main camera
    step();
    Camera& map = makeCamera("Map camera", "Untagged");
    map.depth = -1; // below the others: not seen
    step();
    cut.setEnabled(false);
    cut.setEnabled(true); // off and on within a frame: nothing to see
    step();
    cut.gameObject().setActive(false);
    map.depth = 2;
    step();
    map.orthographic = true;
    step();
    step(); // no change, no line
    map.setEnabled(false);
    main.setEnabled(false);
    step();
    EXPECT_EQ(lines("view"), (std::vector<std::string>{"camera: Main Camera (perspective)",
                                                       "camera: Window cam (perspective)",
                                                       "camera: Map camera (perspective)",
                                                       "camera: Map camera (orthographic)", "camera: none"}));
}

TEST_F(CameraTest, TheTranscriptNotesWhenAllSoundIsMutedAndUnmuted) {
    step();
    world().audioListenerVolume = 0;
    step();
    world().audioListenerVolume = 1;
    world().audioListenerVolume = 0; // undone within the frame
    step();
    world().audioListenerVolume = 0.5f;
    step();
    world().audioListenerVolume = 1;
    step();
    EXPECT_EQ(lines("sound"), (std::vector<std::string>{"muted", "unmuted (volume 0.5)", "volume 1"}));
}

} // namespace
