// The sample level's scripted scene played by the runner with its shipped input script: every
// step shown, every spoken line (speaker and clip), what the HUD shows, every sound, camera
// switch, highlight and animation change, in order and on time; the questions' choices,
// verdicts, chat posts and recorded answers; and the scene uses every step kind of the timeline,
// speech, character and question subsystems.
#include "CommandLine.h"
#include "common/Fixture.h"
#include "common/ScratchFolder.h"
#include "engine/level/Level.h"

#include <fstream>
#include <set>
#include <sstream>

using testing_support::ScratchFolder;

namespace {

const std::string source = TRAINER_SOURCE_DIR;
const std::string sample = source + "/levels/sample";

struct Line {
    double time;
    std::string text; // "channel: text"
};

struct Playthrough {
    int code = 0;
    std::string err;
    std::vector<Line> lines;
    std::string log;

    // The time of the first line that reads `text`, or -1.
    double at(const std::string& text) const {
        for (auto& l : lines)
            if (l.text == text) return l.time;
        return -1;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto& l : lines) out.push_back(l.text);
        return out;
    }
};

// Runs `play` on the sample level with its shipped script, as the README's main command does.
const Playthrough& playthrough() {
    static const Playthrough result = [] {
        ScratchFolder dir;
        const std::string logFile = dir.file("play.log");
        const std::string script = sample + "/playthrough.input";
        const std::string offline = source + "/tests/play/offline.toml";
        const char* argv[] = {"play",          sample.c_str(), "--headless",   "--seconds",
                              "120",           "--input",      script.c_str(), "--config",
                              offline.c_str(), "--log",        logFile.c_str()};
        std::ostringstream out, err;
        Playthrough p;
        p.code = play::commandLine(static_cast<int>(std::size(argv)), argv, out, err);
        engine::resetRun();
        p.err = err.str();
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            auto close = line.find("] ");
            if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
            p.lines.push_back({std::stod(line.substr(1, close - 1)), line.substr(close + 2)});
        }
        std::ifstream in(logFile);
        std::ostringstream log;
        log << in.rdbuf();
        p.log = log.str();
        return p;
    }();
    return result;
}

TEST(SamplePlaythrough, ShowsEveryStepAndLineInOrder) {
    const auto& p = playthrough();
    EXPECT_EQ(p.code, 0) << p.err;
    EXPECT_EQ(p.err, "") << "no warnings, and the script ran to its end";
    const std::vector<std::string> expected{
        "scene: boot",
        "scene: startup",
        "scene: menu",
        "view: camera: Menu camera (perspective)",
        "menu: main panel",
        "menu: loading",
        "scene: Area1",
        "view: camera: Main Camera (perspective)",
        "step: Welcome",
        "sound: muted",
        "scene: titles",
        "animation: Roy: wave",
        "speech: Roy: roy-welcome",
        "animation: Roy: talking on",
        "sound: effect: slide",
        "titles: title: Area 1 / A first morning at the office",
        "sound: effect: click",
        "sound: effect: select",
        "sound: music: office",
        "sound: unmuted",
        "hud: prompt: Do you want to watch the tutorial? [Yes] [Skip]",
        "hud: prompt answered: Skip",
        "hud: prompt hidden",
        "animation: Roy: talking off",
        "animation: Roy: idle on",
        "step: Greet Roy",
        "hud: hint: Press on Roy to say hello",
        "highlight: on: Roy",
        "speech: Roy: roy-over-here",
        "animation: Roy: idle off",
        "animation: Roy: nod on",
        "animation: Roy: nod off",
        "hud: hint hidden",
        "sound: effect: pop",
        "animation: Roy: idle on",
        "step: Say hello",
        "highlight: off: Roy",
        "speech: Player: player-hello",
        "step: Roy explains",
        "animation: Roy: point",
        "speech: Roy: roy-task",
        "animation: Roy: talking on",
        "animation: Roy: idle off",
        "animation: Roy: talking off",
        "animation: Roy: idle on",
        "step: First task",
        "hud: task: Walk to the desk",
        "highlight: on: Coat rack",
        "highlight: arrow on: Coat rack",
        "hud: task hidden",
        "step: Walk to the desk",
        "player: moved to: Desk spot",
        "highlight: arrow off",
        "highlight: off: Coat rack",
        "map: arrived: Desk", // placed beside it: the map never opens
        "step: At the desk",
        "hud: task: Walk to the desk",
        "hud: task flashes: Walk to the desk",
        "sound: effect: task-done",
        "step: Next task",
        "hud: message: Now check the door.",
        "npc: Roy walks to: Door spot",
        "animation: Roy: walking on",
        "hud: message hidden",
        "step: Close the door",
        "step: Open the door",
        "animation: Door: open",
        "animation: Office door: open on",
        "sound: Office door: door-open",
        "world: door opened: Office door",
        "animation: Office door: open off",
        "sound: Office door: door-close",
        "world: door closed: Office door",
        "step: Whiteboard",
        "npc: Roy arrived",
        "animation: Roy: walking off",
        "sound: effect: pop",
        "step: The story",
        "hud: plot: A parcel has arrived for the office.",
        "hud: plot hidden",
        "step: Delivery note",
        "hud: document: delivery-note",
        "sound: effect: slide",
        "sound: effect: pop",
        "hud: document hidden",
        "sound: effect: slide",
        "step: Ask to sign",
        "hud: pointer prompt: Sign for the parcel? [Sign] [Later]",
        "hud: pointer prompt answered: no",
        "sound: effect: select",
        "step: Sign now",
        "hud: pointer prompt: Sign now? [Sign] [Skip]",
        "hud: pointer prompt answered: yes",
        "sound: effect: select",
        "step: Signed", // the jump passes "Not signed" by
        "hud: flash",
        // Roy asks for a number: the calculator opens; a wrong number is answered and he asks again; the
        // right one gets a spoken reply.
        "step: Floor area",
        "animation: Roy: talking on",
        "view: camera: Roy cam (perspective)",
        "sound: music: office (fade out 1 s)",
        "hud: question: The floor by the door is 5 m by 2.5 m. How many square metres is that?",
        "phone: app opened: Calculator",
        "answer: calculator: 0",
        "answer: calculator: 1",
        "sound: Calculator: key-click",
        "answer: calculator: 12",
        "sound: Calculator: key-click",
        "sound: music: game-tune (fade in 1 s)",
        "answer: calculator: 12.",
        "sound: Calculator: key-click",
        "answer: calculator: 12.4",
        "sound: Calculator: key-click",
        "answer: calculator: 12.49",
        "sound: Calculator: key-click",
        "sound: Calculator: key-click",
        "answer: calculator: OK 12.49",
        "phone: app closed: Calculator",
        "answer: chose 12.49: wrong (1 of 3)",
        "sound: effect: wrong-answer",
        "hud: question: 12.49m©. Try again",
        "animation: Roy: talking off",
        "animation: Roy: talking on",
        "hud: question: The floor by the door is 5 m by 2.5 m. How many square metres is that?",
        "phone: app opened: Calculator",
        "answer: calculator: 0",
        "answer: calculator: 1",
        "sound: Calculator: key-click",
        "answer: calculator: 12",
        "sound: Calculator: key-click",
        "answer: calculator: 12.",
        "sound: Calculator: key-click",
        "answer: calculator: 12.5",
        "sound: Calculator: key-click",
        "sound: Calculator: key-click",
        "answer: calculator: OK 12.5",
        "phone: app closed: Calculator",
        "answer: chose 12.5: right",
        "step: generated reply",
        "speech: Roy: \"12.5m©. That sounds fine\"",
        "sound: effect: right-answer",
        "sound: music: game-tune (fade out 1 s)",
        "hud: question hidden",
        "hud: caption hidden",
        "animation: Roy: talking off",
        "animation: Roy: idle off",
        "animation: Roy: idle on",
        // Roy sends the learner to the kitchen (his line keeps "talking" on every other line of his); a wrong
        // pick, two right ones listed; the sign changes as the game is passed.
        "step: Roy on the kitchen",
        "view: camera: Main Camera (perspective)",
        "sound: music: office (fade in 1 s)",
        "speech: Roy: roy-kitchen",
        "animation: Roy: talking on",
        "animation: Roy: idle off",
        "animation: Roy: talking off",
        "animation: Roy: idle on",
        "step: Kitchen things",
        "hud: caption: Find the two things that belong in the kitchen",
        "hud: hint: Look on the shelf in front of Roy",
        "sound: music: office (fade out 1 s)",
        "answer: options: Stapler, Mug, Spoon",
        "view: camera: Kitchen view (perspective)",
        "highlight: on: Stapler",
        "answer: chose Stapler: wrong (1 of 3)",
        "hud: hint again: Look on the shelf in front of Roy",
        "sound: effect: wrong-answer",
        "hud: hint hidden", // the release of the wrong pick's click
        "sound: music: game-tune (fade in 1 s)",
        "highlight: on: Mug",
        "highlight: off: Mug",
        "sound: effect: click",
        "answer: chose Mug: right",
        "answer: listed: Mug",
        "highlight: on: Spoon",
        "highlight: off: Spoon",
        "sound: effect: click",
        "answer: chose Spoon: right",
        "answer: listed: Spoon",
        "answer: picture: Kitchen sign shows sign-kitchen",
        "sound: effect: right-answer",
        "sound: music: game-tune (fade out 1 s)",
        "hud: question hidden",
        "hud: caption hidden",
        // Toggle boxes: a wrong box, then the right ones; the panel slides out.
        "step: First-aid kit",
        "highlight: off: Stapler",
        "sound: effect: slide",
        "hud: caption: What goes in a first-aid kit?",
        "answer: options: Plasters, Sandwich, Bandage, Stapler",
        "answer: list hidden",
        "view: camera: Main Camera (perspective)",
        "answer: chose Sandwich: wrong (1 of 3)",
        "sound: effect: wrong-answer",
        "sound: effect: click",
        "answer: chose Plasters: right",
        "sound: music: office (fade in 1 s)",
        "sound: effect: click",
        "answer: chose Bandage: right",
        "sound: effect: slide",
        "answer: options hidden",
        "sound: effect: right-answer",
        "hud: question hidden",
        "hud: caption hidden",
        // Drag and drop: a sign on the wrong place, then each where it belongs.
        "step: Signs",
        "hud: caption: Put each sign where it belongs",
        "answer: options: Wet floor sign, Exit sign",
        "answer: targets: By the spill, Over the door",
        "answer: chose Exit sign on By the spill: wrong (1 of 3)",
        "sound: effect: wrong-answer",
        "answer: chose Wet floor sign on By the spill: right",
        "answer: chose Exit sign on Over the door: right",
        "answer: options hidden",
        "sound: effect: right-answer",
        "hud: question hidden",
        "hud: caption hidden",
        "step: Window view",
        "view: cutscene: Window cam",
        "sound: Window cam: street-noise",
        "view: camera: Window cam (perspective)",
        "sound: Window cam: stop",
        "step: Play the sorting game",
        "sound: music: office (fade out 1 s)",
        "view: camera: Game camera (perspective)",
        // The question on the HUD, failed to its chances.
        "step: Wet floor",
        "hud: caption: The floor by the door is wet. What do we need?",
        "hud: hint: Two things keep people safe here",
        "answer: options: A stapler, A wet floor sign, An umbrella, A mop",
        "hud: hint hidden", // the release of the click that ended the sorting game
        "sound: music: game-tune (fade in 1 s)",
        "answer: chose A stapler: wrong (1 of 3)",
        "hud: hint again: Two things keep people safe here",
        "sound: effect: wrong-answer",
        "answer: chose An umbrella: wrong (2 of 3)",
        "hud: hint again: Two things keep people safe here",
        "sound: effect: wrong-answer",
        "answer: chose A stapler: wrong (3 of 3)",
        "answer: failed",
        "sound: effect: wrong-answer",
        "hud: message: A wet floor sign, A mop,  was the right answer.",
        "answer: options hidden",
        "answer: waiting for a click",
        "sound: music: game-tune (fade out 1 s)",
        "hud: question hidden",
        "hud: caption hidden",
        "hud: message hidden",
        // The question in the chat: a wrong reply, then the right one.
        "sound: music: office (fade in 1 s)",
        "step: Ask Roy",
        "phone: app opened: Chat", // the question starts once the chat shows it
        "answer: question: Where do the mops live?",
        "sound: music: office (fade out 1 s)",
        "answer: options: In the kitchen, In the cleaning cupboard, Under Roy's desk",
        "answer: chose Under Roy's desk: wrong (1 of 3)",
        "sound: effect: wrong-answer",
        "answer: chose In the cleaning cupboard: right",
        "sound: effect: right-answer",
        "hud: question hidden",
        "hud: caption hidden",
        "sound: music: game-tune (fade in 1 s)",
        "sound: effect: pop",
        "answer: options hidden",
        "chat: Roy Baker: Where do the mops live?",
        "chat: you: In the cleaning cupboard",
        // The question in the world: Roy explains the broom.
        "step: Pick the tool",
        "answer: options: Bucket, Mop, Broom",
        "answer: chose Broom: wrong",
        "sound: effect: wrong-answer",
        "speech: Roy: roy-not-broom",
        "animation: Roy: idle off",
        "animation: Roy: idle on",
        "answer: chose Mop: right",
        "sound: effect: right-answer",
        "results: saved question 1",
        "answer: options hidden",
        // The phone: Roy's contact and chat, the browser's price list, the map's destination.
        "step: Phone out",
        "phone: app closed: Chat",
        "phone: phone out",
        "phone: contact added: Roy Baker",
        "phone: badge 3: 1",
        "step: Look at contacts",
        "phone: app opened: Contacts",
        "phone: badge 3: 0",
        "phone: contact card: Roy Baker",
        "phone: contact card closed",
        "phone: app opened: Chat", // from Roy's contact
        "phone: app closed: Chat",
        "phone: home",
        "step: Roy writes",
        "phone: app opened: Chat",
        "chat: Roy Baker: Morning! One more job for you.",
        "chat: Roy Baker: How much is a mop head? Look it up on the phone.",
        "chat: continue",
        "step: Reply to Roy",
        "chat: you: On it!",
        "step: Price list",
        "phone: app closed: Chat",
        "phone: home",
        "phone: app opened: Browser",
        "browser: page: Search page",
        "browser: page: Cleaning supplies",
        "browser: product: 4.99",
        "answer: chose 4.99: wrong",
        "sound: effect: wrong-answer",
        "browser: product: 12.5",
        "answer: chose 12.5: right",
        "phone: app closed: Browser",
        "sound: effect: right-answer",
        "sound: music: game-tune (fade out 1 s)",
        "hud: question hidden",
        "hud: caption hidden",
        "step: Find the cupboard",
        "phone: phone away",
        "view: camera: Map camera (perspective)",
        "phone: badge 1: 1",
        "sound: music: office (fade in 1 s)",
        "map: map opened",
        "hud: task: Check the door",
        "view: camera: Map camera (orthographic)",
        "map: walk to: Supply cupboard", // the kitchen's marker did nothing
        "player: walks to: Supply cupboard",
        "map: map closed",
        "sound: effect: click",
        "hud: task hidden",
        "view: camera: Game camera (perspective)",
        "phone: badge 1: 0",
        "map: arrived: Supply cupboard",
        "step: Teleports",
        "player: teleported: Point A",
        "sound: effect: pop",
        "step: Tidy up",
        "sound: effect: roy-laugh",
        "step: Goodbye",
        "speech: Roy: roy-bye",
        "animation: Roy: talking on", // "talking" follows every other line of Roy's
        "animation: Roy: idle off",
        "animation: Roy: talking off",
        "animation: Roy: idle on",
        // Drop zones: the bin first, then the cupboard; the attempts are recorded together.
        "step: Put the mop away",
        "hud: hint: Put the mop in the cupboard",
        "hud: hint hidden",
        "answer: Mop entered Bin zone: wrong",
        "sound: effect: wrong-answer",
        "step: Try the cupboard",
        "answer: Mop entered Cupboard zone: right",
        "sound: effect: right-answer",
        "results: saved question 2",
        // A reveal checklist ticked by three steps; it ends by itself; offline, its recorder records no
        // selection.
        "step: Kit",
        "hud: hint: Take the gloves, the goggles and the mask",
        "answer: checklist: 3 hidden lines",
        "sound: effect: pop",
        "sound: effect: box-rattle",
        "hud: hint hidden",
        "sound: effect: pop",
        "step: Take the goggles",
        "sound: effect: right-answer",
        "answer: checklist ticked: Gloves",
        "sound: effect: pop",
        "sound: effect: box-rattle",
        "sound: effect: pop",
        "step: Take the mask",
        "sound: effect: right-answer",
        "answer: checklist ticked: Goggles",
        "sound: effect: pop",
        "sound: effect: box-rattle",
        "sound: effect: pop",
        "step: Kit taken",
        "sound: effect: right-answer",
        "answer: checklist ticked: Mask",
        "answer: checklist complete",
        "results: saved question 3",
        // A calculation at a destination: the view moves to the shelf and the calculator opens.
        "step: Count the stock",
        "hud: hint: Count the stock: 4 shelves of 6 boxes",
        "player: moved to: Stock spot",
        "map: arrived: Stock shelf",
        "view: camera: Camera (perspective)",
        "phone: app opened: Calculator",
        "answer: calculator: 0",
        "answer: calculator: 4",
        "sound: Calculator: key-click",
        "sound: Calculator: key-click",
        "answer: calculator: 6",
        "sound: Calculator: key-click",
        "answer: calculator: 24",
        "sound: Calculator: key-click",
        "answer: calculator: OK 24",
        "phone: app closed: Calculator",
        "answer: chose 24: right",
        "sound: effect: right-answer",
        "hud: question hidden",
        "hud: caption hidden",
        "step: Finish",
        "step: Leave",
        "hud: pointer prompt: Leave the office? [Leave] [Stay]",
        "hud: pointer prompt answered: yes",
        "sound: effect: select",
        "scene: startup",
        "view: camera: none",
    };
    EXPECT_EQ(p.texts(), expected);
}

TEST(SamplePlaythrough, StepsEndOnTime) {
    const auto& p = playthrough();
    constexpr double frame = 1.0 / 60;
    struct Case {
        const char* from;
        const char* to;
        double seconds; // from the first line to the second
    } cases[] = {
        // The line is sent 0.25 s into its step; the timeline moves 0.5 s after its 2.5 s clip.
        {"step: Welcome", "speech: Roy: roy-welcome", 0.25},
        {"speech: Roy: roy-welcome", "step: Greet Roy", 2.5 + 0.5},
        {"step: Greet Roy", "speech: Roy: roy-over-here", 4},  // the first reminder
        {"step: Greet Roy", "step: Say hello", 5 + 0.2 + 0.3}, // pressed at 5.2 s, moved 0.3 s later
        {"step: Roy explains", "step: First task", 3 + 1},     // pressed after the line, moved 1 s later
        {"step: At the desk", "hud: task flashes: Walk to the desk", 1},
        {"hud: message hidden", "step: Close the door", 0.5},
        {"step: Whiteboard", "step: The story", 0.2 + 0.5 + 0.3 + 0.3}, // the long press did nothing
        {"hud: plot hidden", "step: Delivery note", 1.5},
        {"step: Delivery note", "hud: document hidden", 2}, // the press at 0.5 s was too early
        {"hud: document hidden", "step: Ask to sign", 1},
        {"hud: pointer prompt answered: no", "step: Sign now", 0.5}, // "Later" did nothing; a press did
        {"step: Window view", "step: Play the sorting game", 2},
        // A failure: the message 1 s after it, the click awaited 1 s later, the move 1.5 s after the click.
        {"answer: failed", "hud: message: A wet floor sign, A mop,  was the right answer.", 1},
        {"hud: message: A wet floor sign, A mop,  was the right answer.", "answer: waiting for a click", 1},
        {"answer: waiting for a click", "step: Ask Roy", 0.5 + 1.5}, // clicked 0.5 s later
        // The chat posts 1 s after the last right reply; the step moves once the question has gone.
        {"answer: chose In the cleaning cupboard: right", "chat: Roy Baker: Where do the mops live?", 1},
        {"chat: you: In the cleaning cupboard", "step: Pick the tool", 0.25},
        {"answer: chose Mop: right", "step: Phone out", 0.5},
        // The contacts open two slides after the step has closed the chat and waited one; the
        // badge clears 0.25 s after the list shows. Roy types 0.05 s a character; "continue"
        // follows sceneDelay (1 s) after his last message, and the reply's step moves on after it.
        {"step: Phone out", "step: Look at contacts", 1},
        {"step: Look at contacts", "phone: app opened: Contacts", 0.5 + 1},
        {"phone: app opened: Contacts", "phone: badge 3: 0", 0.25},
        {"step: Roy writes", "chat: Roy Baker: Morning! One more job for you.", 30 * 0.05},
        {"chat: Roy Baker: Morning! One more job for you.",
         "chat: Roy Baker: How much is a mop head? Look it up on the phone.", 48 * 0.05},
        {"chat: Roy Baker: How much is a mop head? Look it up on the phone.", "chat: continue", 1},
        {"chat: you: On it!", "step: Price list", 1},
        // The map opens one slide into its step and its badge rises one slide later.
        {"step: Find the cupboard", "phone: phone away", 0.5},
        {"phone: phone away", "phone: badge 1: 1", 0.5},
        {"step: Teleports", "step: Tidy up", 0.5 + 0.8},
        {"step: Tidy up", "step: Goodbye", 3},
        // Roy's question is shown 0.5 s in; his spoken reply moves on 0.5 s after its line (sent 0.25 s
        // in); a multiple selection is passed 3 s after its last pick, toggle boxes 2 s after the
        // last box, a matching game 1 s after its last drop; a checklist moves on after its delay.
        {"step: Floor area",
         "hud: question: The floor by the door is 5 m by 2.5 m. How many square metres is that?", 0.5},
        {"answer: chose 12.5: right", "step: Roy on the kitchen", 0.25 + 0.5 + frame},
        {"answer: chose Spoon: right", "answer: picture: Kitchen sign shows sign-kitchen", 3},
        {"answer: chose Bandage: right", "step: Signs", 2},
        {"answer: chose Exit sign on Over the door: right", "step: Window view", 1},
        {"answer: checklist complete", "step: Count the stock", 0.5},
        // The titles ask 2 s after they load; Roy's walk of 4.12 units takes 4.12 / 1.3 s.
        {"scene: titles", "hud: prompt: Do you want to watch the tutorial? [Yes] [Skip]", 2},
        {"npc: Roy walks to: Door spot", "npc: Roy arrived", 4.1231 / 1.3},
        {"world: door opened: Office door", "world: door closed: Office door", 1.0 / 60}, // the player is far
        {"step: Teleports", "player: teleported: Point A", 0.2 + 1.0 / 60},               // on the release
        // The first second of the level is silent; a cut scene's camera is seen at once; the
        // door's trigger fires 0.2 s into its step; the pop of a press comes 0.2 s after it.
        {"sound: muted", "sound: unmuted", 1},
        {"step: Window view", "view: camera: Window cam (perspective)", frame},
        {"view: camera: Window cam (perspective)", "sound: Window cam: stop", 2},
        {"step: Open the door", "animation: Door: open", 0.2},
        {"animation: Roy: nod on", "sound: effect: pop", 0.2},
    };
    for (auto& c : cases) {
        double from = p.at(c.from), to = p.at(c.to);
        ASSERT_GE(from, 0) << c.from;
        ASSERT_GE(to, 0) << c.to;
        EXPECT_NEAR(to - from, c.seconds, 2.5 * frame) << c.from << " -> " << c.to;
    }
}

TEST(SamplePlaythrough, WorldChangesAreLogged) {
    const auto& log = playthrough().log;
    for (const char* line :
         {"Player placed at Desk spot", "reset titles", "Added Roy Baker to contact list",
          "Roy moving to: Door spot", "Added Desk to visibility list as True", "***Disable collision on Desk",
          "info    nothing\n", "Playing cutscene Window cam", "gameController.endGame"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The world question's presses, broom then mop, as recorded.
    for (const char* line : {"> Saved question 1\n", "question 1: [3, 2, 0] wrong"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The drop zones' attempts, the bin then the cupboard; the checklist's selections, offline.
    for (const char* line : {"question 2: [1, 2] wrong", "a selection not recorded: not logged in",
                             "question 3: [0, 0, 0] wrong"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("No more tasks in lest"), std::string::npos) << "the second task is there";
}

// Every class a timeline step, a speech line or a character is made of appears in the scene.
TEST(SamplePlaythrough, TheSceneUsesEveryStepKind) {
    engine::resetRun();
    auto level = engine::Level::load(sample);
    ASSERT_TRUE(level);
    level->install(engine::world());
    ASSERT_TRUE(engine::world().loadSceneNow("Area1"));
    std::set<std::string> used;
    std::function<void(const engine::Object&)> collect = [&](const engine::Object& o) {
        for (auto& b : o.components()) used.insert(b->classInfo().name);
        for (auto* c : o.children()) collect(*c);
    };
    for (auto* root : engine::world().roots()) collect(*root);
    engine::resetRun();
    for (const char* kind :
         {// advance triggers
          "changeScene", "clickForNext", "clickOnQuad", "hangonForSeconds", "nextSceneOnArrival",
          "goLocation", "taskComplete", "nextTask", "timedPrompts",
          // presentation
          "showMessage", "showPlotMessage", "showTask", "showPrompt", "showHint", "showDocument", "showFader",
          "showMenubar", "show3DGame", "showQuestion", "showOnStart", "showTeleporters", "cutScene",
          "specialEffect",
          // world state
          "objectVisibility", "gObject", "colliderToggle", "swapMaterial", "positionObject", "hideObject",
          "hideParent", "destroyObject", "destroyParent",
          // speech and characters
          "speechScript", "speechController", "NPCtalk", "animationTrigger", "animationPress",
          "playAnimation", "animationSound", "pointAtCamera", "Animation", "NPCmove", "moveNpc", "doorScript",
          // questions
          "answerManager", "answerList", "multiChoice", "chatMultiChoice", "questionController",
          "answerButton", "VR_multichoice", "gameData", "chatMessage", "askQuestion", "doMathAtLocation",
          "multipleSelection", "objectClicked", "startMultipleSelection", "toggleBoxes", "switchTexture",
          "dragNdrop", "UIDraggable", "UIdropOn", "dropCollision", "checkList", "checkMark", "checklistData",
          // the calculator
          "Calculator", "ButtonSetup", "keyClick", "DragTitleBar",
          // the phone
          "appManager", "activatePhone", "openApplication", "contactsController", "contactInfo", "addInfo",
          "chatController", "sendChatMessages", "setChatter", "addContact", "mapController", "mapCreate",
          "keyId", "browserController", "openPriceList",
          // player and level controls
          "playerController", "VR_movePlayer", "teleporter", "addScene", "menuBar", "quitPrompt"})
        EXPECT_TRUE(used.count(kind)) << kind;
}

} // namespace
