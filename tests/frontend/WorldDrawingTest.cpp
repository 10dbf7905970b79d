// The world as the window draws it, through an orthographic camera (as the map's is): each
// primitive, a glTF mesh, a textured material, a see-through shape, an outlined object, a
// shape drawn on top, the scene's light, and a camera canvas over it all.
#include "Driver.h"
#include "Images.h"
#include "Runner.h"
#include "common/ScratchFolder.h"
#include "engine/Engine.h"
#include "engine/level/Level.h"
#include "frontend/Window.h"

#include <gtest/gtest.h>

namespace {

// Both the asset files copied from the sample level and the stored picture are found from this
// folder.
const std::string source = TRAINER_SOURCE_DIR;

// The camera is 8 up and tilted down 60 degrees, so its centre line meets the ground 8 / tan 60 =
// 4.62 ahead, at z of about 0, the middle of the scene. Centres at 0.5 for the cube and sphere and
// at 1 for the capsule and cylinder stand them on the ground. The quad lies 0.02 above the plane
// so the two surfaces don't fight for the same depth, and the glass sphere is over it so that
// something dark shows through. Arrow and Hider are only 0.3 apart, which brings drawOnTop into
// play.
const char* scene = R"(
assets:
  - {texture: notes, file: wall-notes.png}
  - {material: board, texture: notes}
  - {mesh: arrow, file: arrow.gltf}
objects:
  - name: Map camera
    tag: MainCamera
    position: [0, 8, -4.6]
    rotation: [60, 0, 0]
    components: [{Camera: {orthographic: true, orthographicSize: 3.2}}]
  - name: Sun
    rotation: [50, -30, 0]
    components: [{Light: {intensity: 0.8}}]
  - name: Ground
    components: [{Shape: {primitive: Plane, size: [0.9, 1, 0.7], color: [0.45, 0.55, 0.4, 1]}}]
  - name: Cube
    position: [-3, 0.5, 1]
    components: [{Shape: {primitive: Cube, color: [0.85, 0.3, 0.25, 1]}}]
  - name: Sphere
    position: [-1.5, 0.5, 1]
    components: [{Shape: {primitive: Sphere, color: [0.95, 0.8, 0.3, 1]}}]
  - name: Capsule
    position: [0, 1, 1]
    components: [{Shape: {primitive: Capsule, color: [0.3, 0.5, 0.9, 1]}}]
  - name: Cylinder
    position: [1.5, 1, 1]
    components: [{Shape: {primitive: Cylinder, color: [0.6, 0.4, 0.8, 1]}}]
  - name: Outlined
    position: [3, 0.5, 1]
    components:
      - {Shape: {primitive: Cube, size: [0.8, 1, 0.8], color: [0.9, 0.9, 0.9, 1]}}
      - {Outline: {outlineColor: [1, 0.6, 0, 1], outlineWidth: 4}}
  - name: Board
    position: [-2, 1, -1.5]
    components: [{Shape: {primitive: Cube, size: [2.4, 1.2, 0.1], material: board}}]
  - name: Quad
    position: [1, 0.02, -1.5]
    rotation: [90, 0, 0]
    components: [{Shape: {primitive: Quad, size: [1.2, 1.2, 1], color: [0.2, 0.2, 0.25, 1]}}]
  - name: Glass
    position: [1, 0.6, -1.5]
    components: [{Shape: {primitive: Sphere, size: [1.1, 1.1, 1.1], color: [0.4, 0.8, 1, 0.45]}}]
  - name: Arrow
    position: [3, 0.6, -1.5]
    components: [{Shape: {mesh: arrow, size: [5, 5, 5], color: [1, 0.55, 0.1, 1], drawOnTop: true}}]
  - name: Hider
    position: [3, 0.6, -1.2]
    components: [{Shape: {primitive: Cube, size: [0.6, 1.2, 0.3], color: [0.3, 0.3, 0.3, 1]}}]
  - name: Canvas
    components: [{Canvas: {renderMode: ScreenSpaceCamera, worldCamera: Map camera, planeDistance: 5}}]
    children:
      - name: Label
        components:
          - {RectTransform: {anchorMin: [0, 1], anchorMax: [0, 1], pivot: [0, 1], sizeDelta: [300, 40], anchoredPosition: [12, -10, 0]}}
          - {Text: {text: "Map view", fontSize: 24}}
)";

TEST(WorldDrawing, ShapesMaterialsLightOutlineAndAnOrthographicCameraLookAsStored) {
    // A level folder of its own, so that its files are read as a level's are.
    testing_support::ScratchFolder dir;
    // The smallest level description: firstScene names the key s, and that key leads to the file
    // written next. Both files and the assets must be in place before Level::load reads the
    // folder.
    dir.write("level.yaml", "firstScene: s\nscenes: {s: s.yaml}\n");
    dir.write("s.yaml", scene);
    // The files are copied flat: filename() turns textures/wall-notes.png into wall-notes.png,
    // because the scene names its assets without a folder. copy_file throws if a source is absent,
    // so a lost asset fails the test here and not as a puzzling picture.
    for (const char* file : {"textures/wall-notes.png", "meshes/arrow.gltf"})
        std::filesystem::copy_file(source + "/levels/sample/" + file,
                                   dir.path() / std::filesystem::path(file).filename());
    auto level = engine::Level::load(dir.path());
    ASSERT_TRUE(level) << level.error().front().text();
    frontend::WindowOptions o;
    // The size decides the picture's pixels and its width to height ratio, so changing it calls
    // for a new stored picture.
    o.width = 640;
    o.height = 400;
    o.hidden = true;
    // A fixed time step keeps the run the same on a slow and a fast machine, which a comparison of
    // pictures depends on.
    o.fixedDelta = true;
    auto window = frontend::Window::open(o, level->folder());
    ASSERT_TRUE(window) << window.error();

    // The first star unwraps the result of open and the second the pointer inside it. No callback
    // is given, so nothing in the test ends the run early and the seconds below decide its length.
    frontend_test::Driver hooks(**window);
    play::RunOptions options;
    // A tenth of a second is enough for some frames to be drawn, and the scene has nothing
    // scripted to move.
    options.seconds = 0.1;
    options.hooks = &hooks;
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    play::run(*level, options);
    // The picture is taken after the run has returned, so it shows the last frame drawn. It must
    // come before resetRun and while the window is open.
    ASSERT_TRUE((*window)->screenshot(dir.file("world.png")));
    EXPECT_EQ(frontend_test::compareWithStored(dir.file("world.png"),
                                               source + "/tests/frontend/screenshots/world.png"),
              "");
    engine::resetRun();
}

} // namespace
