/*
 * Describes, for each behaviour class that matters to a timeline, which events end its step and
 * where the timeline goes then. The core is one table from class name to a StepClass, whose
 * function reads a behaviour's authored fields and returns a list of StepEnd. Nothing is run or
 * changed: the answers come from field values and from looking up other objects in the same world.
 * stepClass gives callers one entry, and stepClassNames lists the keys. An empty list means that
 * the behaviour, as authored, doesn't end its step.
 */
#include "StepEnds.h"

#include "assessment/VR_multichoice.h"
#include "assessment/chatMultiChoice.h"
#include "assessment/checkList.h"
#include "assessment/checkListFinished.h"
#include "assessment/checkMark.h"
#include "assessment/doMathAtLocation.h"
#include "assessment/dropCollision.h"
#include "assessment/multiChoice.h"
#include "assessment/multipleSelection.h"
#include "assessment/questionController.h"
#include "characters/moveNpc.h"
#include "characters/speechScript.h"
#include "engine/World.h"
#include "flow/avatarSelect.h"
#include "phone/goLocation.h"
#include "phone/openApplication.h"
#include "phone/openPriceList.h"
#include "phone/sendChatMessages.h"
#include "player/fixedCameraView.h"
#include "player/steering.h"
#include "timeline/changeScene.h"
#include "timeline/clickForNext.h"
#include "timeline/clickOnQuad.h"
#include "timeline/cutScene.h"
#include "timeline/hangonForSeconds.h"
#include "timeline/nextSceneOnArrival.h"
#include "timeline/showDocument.h"
#include "timeline/showMessage.h"
#include "timeline/showPlotMessage.h"
#include "timeline/showPrompt.h"
#include "timeline/showTeleporters.h"
#include "timeline/taskComplete.h"

#include <fmt/format.h>
#include <map>

namespace play {

namespace {

// The g format drops trailing zeros: 10 gives "timer 10 s" and 0.2 gives "timer 0.2 s".
std::string seconds(float s) { return fmt::format("timer {:g} s", s); }

using Ends = std::vector<StepEnd>;

// The first object named `name`, active or not (the templates and a tool's world are inactive).
const engine::Object* anyNamed(const engine::Object& o, const std::string& name) {
    // Depth first, the object itself before its children, so with repeated names the match
    // earliest in the hierarchy wins.
    if (o.name() == name) return &o;
    for (const engine::Object* c : o.children())
        if (const engine::Object* found = anyNamed(*c, name)) return found;
    return nullptr;
}
const engine::Object* anyNamed(const engine::World& world, const std::string& name) {
    for (const engine::Object* root : world.roots())
        if (const engine::Object* found = anyNamed(*root, name)) return found;
    return nullptr;
}

// An entry that reads the behaviour as its own class.
template <class T> StepClass on(std::function<Ends(const T&)> ends) {
    // The cast is unchecked: the behaviour passed in must really be a T, so the key in the table
    // and the class given to `on` have to agree. Entries that need no fields of their own class
    // use engine::Behaviour instead.
    return {true, [ends](const engine::Behaviour& b) { return ends(static_cast<const T&>(b)); }};
}
// Keeps the class in the table, so that a lookup finds it and can tell it from an unknown class,
// while its list of ends is always empty.
StepClass notOnSteps() {
    return {false, [](const engine::Behaviour&) { return Ends{}; }};
}

// A prompt answer: the same four options for yes and no.
void promptAnswer(Ends& out, const char* answer, std::int32_t option, const std::string& jumpTo) {
    const std::string trigger = std::string("prompt ") + answer;
    // The numbers are the values of the prompt's option fields, cast by the caller. 0 goes to the
    // next step, 2 leaves the level, 3 jumps to `jumpTo`, and 1 lands in the default and adds no
    // end.
    switch (option) {
    case 0:
        out.push_back({trigger, ""});
        break;
    case 2:
        out.push_back({trigger, "", true});
        break;
    case 3:
        out.push_back({trigger, jumpTo});
        break;
    default: // Nothing: the step stays
        break;
    }
}

const std::map<std::string, StepClass, std::less<>>& table() {
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid. std::less<> allows a lookup by string_view without making a std::string.
    static const std::map<std::string, StepClass, std::less<>> classes{
        {"changeScene", on<changeScene>([](const changeScene& c) {
             // The conditions are independent, and each that holds adds a way out. With clickToEnd
             // set and a delayTime of 10 the list is "press" and "timer 10 s".
             Ends out;
             if (c.clickToEnd)
                 out.push_back({c.onlyOnTriggerHover ? "press on the clicked object" : "press", ""});
             if (c.delayTime > 0) out.push_back({seconds(c.delayTime), ""});
             if (c.waitForSpeech)
                 out.push_back({c.mustHaveClicked ? "press after the speech" : "speech ends", ""});
             // With no condition set the step still ends, after a short timer, so this entry never
             // returns an empty list.
             if (out.empty()) out.push_back({seconds(0.2f), ""});
             // Done last so that the fallback timer gets the jump target too; an empty target
             // means the next step.
             for (auto& e : out) e.jumpTo = c.sceneNameToJumpTo;
             return out;
         })},
        {"clickForNext", on<clickForNext>([](const clickForNext& c) {
             // A press and a timer may both apply, with the same target. With neither an object
             // name nor a positive delay the list stays empty.
             Ends out;
             if (!c.objectToClickOn.empty())
                 out.push_back({"press on " + c.objectToClickOn, c.sceneNameToJumpTo});
             if (c.autoClickDelay > 0)
                 out.push_back({seconds(static_cast<float>(c.autoClickDelay)), c.sceneNameToJumpTo});
             return out;
         })},
        {"clickOnQuad", on<clickOnQuad>([](const clickOnQuad& c) {
             return Ends{{"press on Quad", c.sceneNameToJumpTo}};
         })},
        {"cutScene", on<cutScene>([](const cutScene& c) {
             return c.showForSeconds > 0 ? Ends{{seconds(c.showForSeconds), ""}} : Ends{};
         })},
        {"hangonForSeconds", on<hangonForSeconds>([](const hangonForSeconds& c) {
             return Ends{{seconds(c.waitFor), ""}};
         })},
        {"nextSceneOnArrival", on<engine::Behaviour>([](const engine::Behaviour& b) {
             // The behaviour sits on the place itself, so the name of its own object says where
             // the arrival happens.
             return Ends{{"arrival at " + b.gameObject().name(), ""}};
         })},
        {"showDocument", on<showDocument>([](const showDocument&) {
             return Ends{{"press", ""}};
         })},
        {"showMessage", on<showMessage>([](const showMessage&) {
             return Ends{{"press", ""}};
         })},
        {"showPlotMessage", on<showPlotMessage>([](const showPlotMessage&) {
             return Ends{{"press", ""}};
         })},
        {"showPrompt", on<showPrompt>([](const showPrompt& c) {
             // Each answer adds at most one end. A yesOption of 3 with jumpToSceneYes "Desk" and a
             // noOption of 1 give the single end "prompt yes" to "Desk".
             Ends out;
             promptAnswer(out, "yes", static_cast<std::int32_t>(c.yesOption), c.jumpToSceneYes);
             promptAnswer(out, "no", static_cast<std::int32_t>(c.noOption), c.jumpToSceneNo);
             return out;
         })},
        {"showTeleporters", on<showTeleporters>([](const showTeleporters& c) {
             return c.triggerNextScene ? Ends{{"teleport", ""}} : Ends{};
         })},
        {"taskComplete", on<taskComplete>([](const taskComplete& c) {
             // The one second is a fixed time, not one of the fields read here.
             return c.moveNext ? Ends{{seconds(1), ""}} : Ends{};
         })},
        {"speechScript", on<speechScript>([](const speechScript& c) {
             return c.continueAfterSpeech ? Ends{{"speech ends", ""}} : Ends{};
         })},
        {"moveNpc", on<moveNpc>([](const moveNpc& c) {
             return c.moveToNextSceneWhenDone ? Ends{{"arrival of " + c.npcName, ""}} : Ends{};
         })},
        {"goLocation", on<goLocation>([](const goLocation& c) {
             // A given itemName takes precedence over lookAtObject. If no object has that name,
             // `place` is null and lookAtObject isn't tried instead, but the name still serves for
             // the text.
             const engine::Object* place =
                 !c.itemName.empty() ? anyNamed(c.gameObject().world(), c.itemName) : c.lookAtObject.get();
             // The best available name is used: the itemName, else the name of the object looked
             // at, else the number, as in "location 4".
             const std::string where = !c.itemName.empty() ? c.itemName
                                       : place             ? place->name()
                                               : "location " + std::to_string(c.destinationNumber);
             // The destination is told "activate": its own arrival trigger ends the step too, and
             // so does a question that the arrival starts there.
             if (c.nextScene || (place && place->getComponent<nextSceneOnArrival>()))
                 return Ends{{"arrival at " + where, ""}};
             // The order matters for a place with several of these components: an arrival hides a
             // calculation, and a calculation hides a question, so only one end is listed. A place
             // with none of them leaves the step without an end from this behaviour.
             if (place && place->getComponent<doMathAtLocation>())
                 return Ends{{"calculation at " + where, ""}};
             if (place && place->getComponent<multipleSelection>()) return Ends{{"question at " + where, ""}};
             return Ends{};
         })},
        // The phone: the home button (or a press) after an application, the chat's click or
        // delay after its messages, the right product of a price list.
        {"openApplication", on<openApplication>([](const openApplication& c) {
             // Closing takes precedence: waitForClick isn't looked at then, and no end is listed.
             if (c.closeApplication) return Ends{};
             Ends out{{"home button", ""}};
             if (c.waitForClick) out.push_back({"press", ""});
             return out;
         })},
        {"sendChatMessages", on<sendChatMessages>([](const sendChatMessages& c) {
             return Ends{{c.waitForMouseClick ? "release after the chat" : "chat posted", ""}};
         })},
        {"openPriceList", on<openPriceList>([](const openPriceList&) {
             return Ends{{"question", ""}};
         })},
        {"fixedCameraView", on<fixedCameraView>([](const fixedCameraView& c) {
             return c.endOnClick ? Ends{{"press", ""}} : Ends{};
         })},
        {"steering", on<steering>([](const steering& c) {
             // Only the exact name "Handlebars" ends the step; steering another object lists
             // nothing.
             return c.objectToSteer == "Handlebars" ? Ends{{"steering ends", c.sceneNameToJumpTo}} : Ends{};
         })},
        {"avatarSelect", on<avatarSelect>([](const avatarSelect&) {
             return Ends{{"press on an avatar", ""}};
         })},
        // Questions: the question kinds end their step once answered (the answer manager moves on
        // after a failure's click).
        {"multiChoice", on<multiChoice>([](const multiChoice&) {
             return Ends{{"question", ""}};
         })},
        {"chatMultiChoice", on<chatMultiChoice>([](const chatMultiChoice&) {
             return Ends{{"question", ""}};
         })},
        {"questionController", on<questionController>([](const questionController&) {
             return Ends{{"question", ""}};
         })},
        {"VR_multichoice", on<VR_multichoice>([](const VR_multichoice& c) {
             // Only the behaviour marked correct lists an end, so a wrong option doesn't show up
             // as a way out.
             return c.correct ? Ends{{"question", ""}} : Ends{};
         })},
        {"askQuestion", on<engine::Behaviour>([](const engine::Behaviour&) {
             return Ends{{"question", ""}};
         })},
        {"toggleBoxes", on<engine::Behaviour>([](const engine::Behaviour&) {
             return Ends{{"question", ""}};
         })},
        {"dragNdrop", on<engine::Behaviour>([](const engine::Behaviour&) {
             return Ends{{"question", ""}};
         })},
        // A multiple selection sits in the world; the steps that start it end with it.
        {"startMultipleSelection", on<engine::Behaviour>([](const engine::Behaviour&) {
             return Ends{{"question", ""}};
         })},
        {"startAnObjectGame", on<engine::Behaviour>([](const engine::Behaviour&) {
             return Ends{{"question", ""}};
         })},
        {"dropCollision", on<dropCollision>([](const dropCollision& c) {
             // The target reference may be empty, and the text then reads "its target in" followed
             // by the name of this object.
             const engine::Object* t = c.target.get();
             return Ends{
                 {(t ? t->name() : std::string("its target")) + " in " + c.gameObject().name(), c.goToScene}};
         })},
        // A checklist moves on by itself when its list is done: a reveal list on the tick of its
        // last line (as a step ticks them in order), an ordinary one when a step asks it to finish.
        {"checkMark", on<checkMark>([](const checkMark& c) {
             const engine::Object* o = anyNamed(c.gameObject().world(), c.checklistName);
             const checkList* l = o ? o->getComponent<checkList>() : nullptr;
             // itemToCheckOff counts from 0, so in a list of 5 lines only the tick of item 4 ends
             // the step (4 + 1 = 5). A missing checklist, or one that isn't a reveal list, gives
             // no end.
             if (!l || !l->reveal || c.itemToCheckOff + 1 != static_cast<std::int32_t>(l->list.size()))
                 return Ends{};
             return Ends{{"checklist " + c.checklistName + " complete", l->goToScene}};
         })},
        {"checkListFinished", on<checkListFinished>([](const checkListFinished& c) {
             const engine::Object* o = anyNamed(c.gameObject().world(), c.checklistName);
             const checkList* l = o ? o->getComponent<checkList>() : nullptr;
             // Unlike checkMark, this lists an end even when the checklist isn't found; the target
             // is then empty, which stands for the next step.
             return Ends{{"checklist " + c.checklistName + " complete", l ? l->goToScene : ""}};
         })},
        {"checkList", notOnSteps()},
        {"multipleSelection", notOnSteps()},
        {"doMathAtLocation", notOnSteps()},
        {"answerManager", notOnSteps()},
        {"NPCmove", notOnSteps()},
        {"timeLineController", notOnSteps()},
    };
    return classes;
}

} // namespace

const StepClass* stepClass(std::string_view className) {
    auto it = table().find(className);
    // The pointer refers to the static table, so the caller doesn't own it and may keep it.
    return it == table().end() ? nullptr : &it->second;
}

std::vector<std::string> stepClassNames() {
    std::vector<std::string> out;
    // The map's order makes the list sorted by character code, so names that start with a capital,
    // such as "NPCmove", come before the lower-case ones.
    for (auto& [name, entry] : table()) out.push_back(name);
    return out;
}

} // namespace play
