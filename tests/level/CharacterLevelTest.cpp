// A speaking character as a level file authors it: the talk behaviour, the body's animator, the
// face's clips as assets, and a speech step that makes it talk.
#include "characters/NPCtalk.h"
#include "characters/speechScript.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "level/Support.h"
#include "timeline/timeLineController.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// An animation has two names here: the component refers to the asset as "roy blink", while code
// plays and queries it as "blink". Both steps start inactive and are left to the timeline to show.
// continueAfterSpeech lets the first step end by itself, so the test never calls moveNext.
constexpr const char* scene = R"(
assets:
  - clip: welcome
    length: 1.5
  - animation: roy blink
    name: blink
    length: 0.2
    loop: true
  - animation: roy talking
    name: talking
    length: 0.4
    loop: true
objects:
  - name: Roy
    components: [NPCtalk]
    children:
      - name: Body
        components: [Animator]
        children:
          - name: Face
            components: [{Animation: {clip: roy blink, clips: [roy blink, roy talking]}}]
  - name: Line
    active: false
    components: [{speechScript: {characterSpeaking: Roy, speech: welcome, continueAfterSpeech: true}}]
  - name: Done
    active: false
  - name: TimeLine
    components: [{timeLineController: {timeLine: [Line, Done]}}]
)";

class CharacterLevel : public EngineTest {};

TEST_F(CharacterLevel, AuthoredCharacterSpeaksTheLineOfAStep) {
    auto level = Level::fromSceneText(scene, "roy.yaml");
    ASSERT_TRUE(level) << level_support::describe(level.error());
    // Installing comes first, because the scene can be loaded by name only once the world knows
    // it.
    level->install(world());
    ASSERT_TRUE(world().loadSceneNow("scene"));
    Object* roy = world().find("Roy");
    ASSERT_NE(roy, nullptr);
    // Reached by position, Roy to Body to Face, so a child added before either of them in the text
    // would break this.
    auto& face = *roy->child(0)->child(0)->getComponent<Animation>();
    EXPECT_TRUE(face.isPlaying("blink"));

    advance(0.5f);
    EXPECT_TRUE(world().transcript().contains("speech", "Roy: welcome"));
    EXPECT_TRUE(face.isPlaying("talking"));
    EXPECT_TRUE(roy->child(0)->getComponent<Animator>()->getBool("talking"));
    EXPECT_TRUE(speechScript::isSpeaking);

    // The line lasts 1.5 seconds and had begun by 0.5, so at 2.0 it is over whenever exactly it
    // started.
    advance(1.5f);
    EXPECT_TRUE(face.isPlaying("blink"));
    EXPECT_FALSE(speechScript::isSpeaking);
    advance(0.5f);
    EXPECT_EQ(timeLineController::currentScene, 1);
}

} // namespace
