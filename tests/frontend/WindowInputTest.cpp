// The window's own input path: SDL events pushed into the queue, as the desktop would send
// them, reach the game through frontend::Window::pumpEvents: a mouse click answers the
// pointer's prompt, and text events type into an input field (accented letters whole). The
// UI layer's elements drawn in one frame look as stored.
#include "Driver.h"
#include "Events.h"
#include "Images.h"
#include "InputScript.h"
#include "Runner.h"
#include "common/ScratchFolder.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/World.h"
#include "engine/level/Level.h"
#include "engine/ui/Ui.h"
#include "frontend/Window.h"

#include <SDL2/SDL.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Paths to the sample level and the stored picture start from this build-time macro instead of
// being written relative to the working directory.
const std::string source = TRAINER_SOURCE_DIR;

using frontend_test::Driver;
using frontend_test::openWindow;
using frontend_test::pushKey;
using frontend_test::pushMouse;
using frontend_test::pushText;
using frontend_test::windowPointOver;

// The hook asks this once a frame. It looks through the whole transcript rather than only the
// newest line, so a line logged between two calls is still found.
bool transcriptHas(engine::World& w, std::string_view channel, std::string_view text) {
    return w.transcript().contains(channel, text);
}

TEST(WindowInput, AMouseClickInTheWindowAnswersThePointerPrompt) {
    // The shipped playthrough up to the first prompt; the answer is the window's click.
    std::ifstream in(source + "/levels/sample/playthrough.input");
    // getline drops the line ends, so each is put back before the text is parsed. The marker line
    // itself is kept: it is the script's last instruction, and the click that answers the prompt
    // comes from the hook below instead of from the script.
    std::string text, line;
    while (std::getline(in, line)) {
        text += line + "\n";
        if (line == "when log \"Scene: *Ask to sign*\"") break;
    }
    auto script = play::InputScript::parse(text, "playthrough up to the prompt");
    ASSERT_TRUE(script);
    auto level = engine::Level::load(source + "/levels/sample");
    ASSERT_TRUE(level);
    auto window = openWindow(640, 360, level->folder());
    ASSERT_TRUE(window);

    // The click is played as a small state machine. Each call of the hook handles one phase and
    // then breaks, so the press and the release are pushed in different calls and can't fall into
    // the same one. The final value also tells the checks after the run how far the sequence got.
    enum class Phase { Waiting, Shown, Pressed, Released } phase = Phase::Waiting;
    // Game time at which the prompt's log line was first seen. Both the pause before the click and
    // the time limit after it count from here, so it means nothing while the phase is still
    // Waiting.
    double shownAt = 0;
    bool answered = false;
    // The lambda returns false when it has nothing more to do and true to go on. It writes to the
    // locals above by reference, which are read after play::run has returned.
    Driver driver(*window, [&](engine::World& w) {
        const double now = w.clock().timeExact();
        switch (phase) {
        case Phase::Waiting:
            if (transcriptHas(w, "hud", "pointer prompt: Sign for the parcel?")) {
                phase = Phase::Shown;
                shownAt = now;
            }
            break;
        case Phase::Shown:
            // The click waits a quarter of a second after the log line. A prompt logged at 12.0 s
            // is pressed in the first frame at or after 12.25 s.
            if (now >= shownAt + 0.25) {
                engine::Object* no = w.find("Prompt no");
                EXPECT_TRUE(no);
                // ASSERT_TRUE can't be used here, because it returns without a value and this
                // lambda returns a bool. The check is therefore an EXPECT followed by its own
                // return, which also keeps the null pointer from being used below.
                if (!no) return false;
                // The point is worked out from the object's place at this moment, and both events
                // use it. The motion goes first so that the pointer is already over the object
                // when the button goes down.
                const glm::ivec2 at = windowPointOver(*no, *window);
                pushMouse(SDL_MOUSEMOTION, at);
                pushMouse(SDL_MOUSEBUTTONDOWN, at);
                phase = Phase::Pressed;
            }
            break;
        case Phase::Pressed: {
            engine::Object* no = w.find("Prompt no");
            // The object is looked up again, since a pointer kept from an earlier frame could be
            // stale and the object may have moved. If it is gone no release is pushed, but the
            // phase still goes on, so the time limit below applies.
            if (no) pushMouse(SDL_MOUSEBUTTONUP, windowPointOver(*no, *window));
            phase = Phase::Released;
            break;
        }
        case Phase::Released:
            answered = transcriptHas(w, "hud", "pointer prompt answered: no");
            // Two seconds after the prompt was seen the hook gives up. An unanswered click then
            // shows as a failed check on `answered` soon afterwards instead of using up the whole
            // minute.
            if (answered || now > shownAt + 2) return false;
            break;
        }
        return true;
    });
    play::RunOptions options;
    // An upper limit for the case where the prompt never appears. The phase then stays Waiting and
    // the check on it fails.
    options.seconds = 60;
    // The options hold plain pointers to the script and the driver, so both locals must live until
    // play::run returns.
    options.script = &*script;
    options.hooks = &driver;
    // The reachability address is on the local machine, so the test doesn't need an outside host.
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    play::run(*level, options);
    // The two checks separate two failures: a phase other than Released means the click was never
    // completed, while a false `answered` means it was made but had no effect.
    EXPECT_EQ(phase, Phase::Released) << "the prompt was shown and clicked";
    EXPECT_TRUE(answered) << "the click on \"Later\" answered the prompt";
    engine::resetRun();
}

// A screen of the UI layer's elements: a panel with a picture, a title in a font of its own,
// texts in three alignments and a wrapped paragraph, a button, a toggle that is on, a scroll view whose mask
// cuts its list, and an input field being typed into (with its caret).
const char* uiScene = R"(
assets:
  - {picture: note, file: @SAMPLE@/delivery-note}
  - {font: serif, file: /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf}
objects:
  - name: Main Camera
    tag: MainCamera
    components: [Camera]
  - name: EventSystem
    components: [EventSystem, TouchMouseInput]
  - name: Canvas
    components: [{Canvas: {renderMode: ScreenSpaceOverlay}}]
    children:
      - name: Panel
        components: [{RectTransform: {sizeDelta: [600, 380]}}, {Image: {color: [0.12, 0.16, 0.24, 1]}}]
        children:
          - name: Title
            components:
              - {RectTransform: {anchorMin: [0, 1], anchorMax: [1, 1], pivot: [0.5, 1], sizeDelta: [-20, 40], anchoredPosition: [0, -8, 0]}}
              - {Text: {text: "Réglages – Settings", fontSize: 26, font: serif, alignment: UpperCenter}}
          - name: Picture
            components: [{RectTransform: {sizeDelta: [120, 120], anchoredPosition: [-220, 60, 0]}}, {Image: {picture: note}}]
          - name: Left
            components:
              - {RectTransform: {sizeDelta: [200, 30], anchoredPosition: [-40, 100, 0]}}
              - {Image: {color: [1, 1, 1, 0.08]}}
            children:
              - {name: Text, components: [{RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}}, {Text: {text: Left, fontSize: 16, alignment: MiddleLeft}}]}
          - name: Right
            components:
              - {RectTransform: {sizeDelta: [200, 30], anchoredPosition: [-40, 60, 0]}}
              - {Image: {color: [1, 1, 1, 0.08]}}
            children:
              - {name: Text, components: [{RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}}, {Text: {text: Right, fontSize: 16, alignment: MiddleRight}}]}
          - name: Paragraph
            components:
              - {RectTransform: {sizeDelta: [200, 80], anchoredPosition: [-40, -5, 0]}}
              - {Text: {text: "A longer text wraps between its words to fit the width of its rectangle.", fontSize: 15, alignment: UpperCenter, color: [0.8, 0.9, 1, 1]}}
          - name: Save
            components:
              - {RectTransform: {sizeDelta: [120, 40], anchoredPosition: [-220, -60, 0]}}
              - Image
              - {Button: {colors: {normalColor: [0.2, 0.6, 0.35, 1]}}}
            children:
              - {name: Label, components: [{RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}}, {Text: {text: Save, fontSize: 18, alignment: MiddleCenter, raycastTarget: false}}]}
          - name: Sound
            components:
              - {RectTransform: {sizeDelta: [28, 28], anchoredPosition: [-255, -120, 0]}}
              - {Image: {color: [0.9, 0.9, 0.9, 1]}}
              - {Toggle: {isOn: true, graphic: Canvas/Panel/Sound/Mark}}
            children:
              - {name: Mark, components: [{RectTransform: {sizeDelta: [16, 16]}}, {Image: {color: [0.15, 0.5, 0.25, 1], raycastTarget: false}}]}
              - {name: Label, components: [{RectTransform: {sizeDelta: [120, 28], anchoredPosition: [80, 0, 0]}}, {Text: {text: Sound on, fontSize: 16, alignment: MiddleLeft}}]}
          - name: List
            components:
              - {RectTransform: {sizeDelta: [170, 130], anchoredPosition: [205, 50, 0]}}
              - {Image: {color: [0, 0, 0, 0.3]}}
              - RectMask
              - {ScrollView: {content: Canvas/Panel/List/Content}}
            children:
              - name: Content
                components:
                  - {RectTransform: {anchorMin: [0, 1], anchorMax: [1, 1], pivot: [0.5, 1], sizeDelta: [0, 0]}}
                  - {VerticalLayout: {spacing: 4, padding: [8, 8, 6, 6], childControlWidth: true, fitHeight: true}}
                children:
                  - {name: Item 1, components: [{RectTransform: {sizeDelta: [0, 26]}}, {Image: {color: [0.3, 0.45, 0.7, 1]}}]}
                  - {name: Item 2, components: [{RectTransform: {sizeDelta: [0, 26]}}, {Image: {color: [0.35, 0.5, 0.75, 1]}}]}
                  - {name: Item 3, components: [{RectTransform: {sizeDelta: [0, 26]}}, {Image: {color: [0.4, 0.55, 0.8, 1]}}]}
                  - {name: Item 4, components: [{RectTransform: {sizeDelta: [0, 26]}}, {Image: {color: [0.45, 0.6, 0.85, 1]}}]}
                  - {name: Item 5, components: [{RectTransform: {sizeDelta: [0, 26]}}, {Image: {color: [0.5, 0.65, 0.9, 1]}}]}
          - name: Field
            components:
              - {RectTransform: {sizeDelta: [300, 44], anchoredPosition: [100, -110, 0]}}
              - {Image: {color: [0.96, 0.96, 0.94, 1]}}
              - {InputField: {textComponent: Canvas/Panel/Field/Text, placeholder: Canvas/Panel/Field/Placeholder}}
            children:
              - {name: Text, components: [{RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-20, 0]}}, {Text: {fontSize: 20, color: [0.1, 0.1, 0.12, 1], alignment: MiddleLeft, raycastTarget: false}}]}
              - {name: Placeholder, components: [{RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-20, 0]}}, {Text: {text: Your dessert..., fontSize: 20, color: [0.5, 0.5, 0.55, 1], alignment: MiddleLeft, raycastTarget: false}}]}
)";

TEST(WindowInput, TextEventsTypeIntoTheFocusedInputField) {
    std::string text = uiScene;
    // The placeholder is 8 characters long, and only its first occurrence is replaced, which is
    // enough for the one picture in the scene. If it were missing, find would give npos and
    // replace would throw. The picture's path becomes the source folder followed by
    // /levels/sample/delivery-note.
    text.replace(text.find("@SAMPLE@"), 8, source + "/levels/sample");
    auto level = engine::Level::fromSceneText(text, "ui.yaml");
    ASSERT_TRUE(level) << level.error().front().text();
    auto window = openWindow(640, 400, "");
    ASSERT_TRUE(window);
    testing_support::ScratchFolder dir;

    // Counts the hook's calls, starting at 1 because it is raised before it is used. The whole
    // test is scheduled by this number instead of by the clock.
    int frame = 0;
    // Copied out while the world is still running, because the checks on them come after play::run
    // has returned.
    std::string typed, shown;
    bool focused = false;
    Driver driver(*window, [&](engine::World& w) {
        ++frame;
        engine::Object* field = w.find("Field");
        EXPECT_TRUE(field);
        if (!field) return false;
        auto* input = field->getComponent<engine::ui::InputField>();
        // Input is spread over frames 3, 4, 6 and 7. The frames between do nothing but let the UI
        // handle what was pushed before.
        switch (frame) {
        case 3: // the press selects the field, which starts an edit
            pushMouse(SDL_MOUSEMOTION, windowPointOver(*field, *window));
            pushMouse(SDL_MOUSEBUTTONDOWN, windowPointOver(*field, *window));
            break;
        case 4:
            // The release comes one frame after the press, at a freshly computed point, so that
            // the two make a click on the same field.
            pushMouse(SDL_MOUSEBUTTONUP, windowPointOver(*field, *window));
            break;
        case 6:
            // Read before any text is pushed, so a true value can only come from the click.
            focused = input->isFocused();
            // Three separate events build up "Crème brûlées", which shows that later text is added
            // to what is there. The letters è, û and é take two bytes each in UTF-8, so a field
            // that cut text by bytes would not give the expected string.
            pushText("Crème ");
            pushText("brûlée");
            pushText("s");
            break;
        case 7:
            // Sent a frame after the text, so that it removes the final s and leaves "Crème
            // brûlée". This also shows that key events reach the field while text is being typed.
            pushKey(SDLK_BACKSPACE);
            break;
        case 25: // 0.4 s in: the caret shows in the first half of each second
            typed = input->text();
            // The field's own value and the text of its child are read separately: the first is
            // what the game gets, the second what the player sees, and the two could differ.
            shown = field->findChild("Text")->getComponent<engine::ui::Text>()->text;
            // The picture includes the caret, so the frame number is part of what is compared. A
            // capture after the first half second would lack the caret and differ from the stored
            // picture.
            EXPECT_TRUE(window->screenshot(dir.file("ui-elements.png")));
            return false;
        }
        return true;
    });
    play::RunOptions options;
    // Only a limit. The hook normally ends the run itself at frame 25.
    options.seconds = 10;
    options.hooks = &driver;
    options.reachabilityUrl = "http://127.0.0.1:9/health";
    play::run(*level, options);
    EXPECT_TRUE(focused) << "the click through the window selected the field";
    EXPECT_EQ(typed, "Crème brûlée");
    EXPECT_EQ(shown, "Crème brûlée");
    // The comparison gives back a text and not a bool, so gtest prints that text when the pictures
    // differ.
    EXPECT_EQ(frontend_test::compareWithStored(dir.file("ui-elements.png"),
                                               source + "/tests/frontend/screenshots/ui-elements.png"),
              "");
    engine::resetRun();
}

} // namespace
