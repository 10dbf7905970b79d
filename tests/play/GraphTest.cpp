// play --graph: a timeline as text and as Graphviz's dot, with each step's kind and what ends it,
// jumps by name, unknown targets and unreachable steps; and the table of what ends a step knows
// every class that moves the timeline.
#include "Graph.h"

#include "CommandLine.h"
#include "StepEnds.h"
#include "Timelines.h"
#include "common/Fixture.h"
#include "common/ScratchFolder.h"
#include "engine/ClassInfo.h"
#include "engine/level/Level.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using testing_support::ScratchFolder;

namespace {

const std::string source = TRAINER_SOURCE_DIR;

// Four steps: a timer, a prompt whose "no" names no step, a step nothing jumps to, and a last
// step that ends on a press.
const char* smallLevel = R"(objects:
  - name: Door
  - name: Hello
    active: false
    components: [{hangonForSeconds: {waitFor: 2}}]
  - name: Ask
    active: false
    components:
      - {showPrompt: {promptMessage: "Go on?", yesOption: JumpTo, jumpToSceneYes: End,
                      noOption: JumpTo, jumpToSceneNo: Hellp}}
  - name: Lost
    active: false
    components: [{showMessage: {message: Never shown}}]
  - name: End
    active: false
    components: [{clickForNext: {objectToClickOn: Door}}, {speechScript: {characterSpeaking: Roy}}]
  - name: TimeLine
    components:
      - timeLineController: {timeLine: [Hello, Ask, Lost, End]}
)";

// Loads one scene from text, reads its timelines and returns the written graph. The run is reset
// on both sides because readTimelines works with the global world, which must hold nothing from
// another test and keep nothing for the next.
std::string graphOf(const char* text, play::GraphFormat format) {
    engine::resetRun();
    auto level = engine::Level::fromSceneText(text, "small.yaml");
    EXPECT_TRUE(level);
    std::ostringstream out;
    // EXPECT_TRUE does not leave the function, so the level is tested again before it is used. A
    // text that fails to load gives an empty graph.
    if (level) play::writeGraph(play::readTimelines(*level, engine::world()), format, out);
    engine::resetRun();
    return out.str();
}

// Ask is step 1. Its yes names End, which is step 3; its no names "Hellp", which matches no step,
// so the graph tells where a run would go instead. Since both answers jump, nothing moves on from
// Ask to Lost, and Lost is unreachable although it has a way out itself.
TEST(Graph, TextShowsKindsEndsJumpsUnknownTargetsAndUnreachableSteps) {
    EXPECT_EQ(graphOf(smallLevel, play::GraphFormat::Text),
              "scene: timeline on TimeLine, 4 steps, starts at step 0\n"
              "  0 Hello [hangonForSeconds]\n"
              "      timer 2 s -> 1 Ask\n"
              "  1 Ask [showPrompt]\n"
              "      prompt yes -> 3 End\n"
              "      prompt no -> \"Hellp\"  UNKNOWN STEP: a run goes to 0 Hello\n"
              "  2 Lost [showMessage]  UNREACHABLE\n"
              "      press -> 3 End\n"
              "  3 End [clickForNext, speechScript]\n"
              "      press on Door -> stays (the last step)\n"
              "unreachable: Lost\n");
}

// Looks for whole line ends rather than the full text, so the order of the lines is free. The
// unknown target becomes a red node of its own, and the unreachable step is drawn dashed with its
// edge to End still there.
TEST(Graph, DotDrawsTheSameGraph) {
    const std::string dot = graphOf(smallLevel, play::GraphFormat::Dot);
    for (const char* line :
         {"digraph \"scene\" {", "  s0 [label=\"0 Hello\\nhangonForSeconds\"];",
          "  s2 [label=\"2 Lost\\nshowMessage\", style=dashed, color=gray50, fontcolor=gray50];",
          "  s0 -> s1 [label=\"timer 2 s\"];", "  s1 -> s3 [label=\"prompt yes\"];",
          "  u1_1 [label=\"unknown step\\nHellp\", shape=octagon, color=red, fontcolor=red];",
          "  s1 -> u1_1 [label=\"prompt no\", color=red];", "  s2 -> s3 [label=\"press\"];"})
        EXPECT_NE(dot.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << dot;
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}

// Goes through the command line, so the --graph option and the shipped level are tested together.
TEST(Graph, TheSampleLevelIsReachableThroughout) {
    const std::string level = source + "/levels/sample";
    const char* argv[] = {"play", "--graph", level.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(play::commandLine(3, argv, out, err), 0) << err.str();
    engine::resetRun();
    const std::string text = out.str();
    EXPECT_EQ(text.find("UNREACHABLE"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
    // Samples of the different ways in which a step of the level can end, each with the step it
    // leads to. Inserting a step into the timeline shifts these numbers.
    for (const char* end :
         {"      speech ends -> 1 Greet Roy\n", "      press on Roy -> 2 Say hello\n",
          "      arrival at Desk -> 6 At the desk\n", "      prompt yes -> 16 Signed\n",
          "      question -> 25 Ask Roy\n", "      Mop in Bin zone -> 37 Try the cupboard\n",
          "      checklist Kit list complete -> 42 Count the stock\n",
          "      calculation at Stock shelf -> 43 Finish\n", "      prompt yes -> leaves the level\n"})
        EXPECT_NE(text.find(end), std::string::npos) << end;
}

// A class that moves the timeline (or referees the questions that do), or that has a jump
// field, must say in the table what ends its step; otherwise the graph could not tell.
TEST(Graph, EveryClassThatEndsStepsHasAnEntry) {
    // Names come from two sources, a scan of the game's source files and the registered jump
    // fields, and are then compared with the table in both directions.
    std::set<std::string> movers;
    // Matches calls written with the class name in front, so a new class that moves the timeline
    // is found here if it uses that form.
    const std::regex moves(
        R"(timeLineController::(moveNext|advance|goTo|addSpeech)\(|answerManager::right\()");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source + "/game")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        // The file's name without its ending is taken as the class name.
        if (std::regex_search(text.str(), moves)) movers.insert(entry.path().stem().string());
    }
    // Without a lower bound, a scan that matched nothing would leave little to compare and the
    // test would pass.
    ASSERT_GT(movers.size(), 15u) << "the scan found too few classes: is TRAINER_SOURCE_DIR right?";
    for (const engine::ClassInfo* info : engine::ClassRegistry::all())
        for (const engine::FieldInfo& f : info->fields)
            if (f.options.nameOf && std::string_view(f.options.nameOf) == "step-template")
                movers.insert(info->name);
    for (const auto& name : movers) {
        // A file that matched but is not named after a registered class has no step to describe
        // and is passed over.
        if (!engine::ClassRegistry::find(name)) continue;
        EXPECT_TRUE(play::stepClass(name))
            << name << " ends steps but apps/play/StepEnds.cpp has no entry for it";
    }
    // The other direction catches an entry left behind when a class is renamed or removed.
    for (const auto& name : play::stepClassNames())
        EXPECT_TRUE(engine::ClassRegistry::find(name))
            << name << " has an entry but no class is registered by that name";
}

} // namespace
