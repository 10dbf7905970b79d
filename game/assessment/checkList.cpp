/*
 * Keeps a checklist's progress in two places, the alpha of its text lines and a tick counter, and
 * judges completion from both. checkMark raises a line to alpha 1 and counts the tick; checkDone
 * compares both values with what the list needs and starts end, which waits and then moves the
 * timeline. Line buttons take a separate path through lineClicked and clicked, which jump the
 * timeline without touching ticks or counter.
 */
#include "assessment/checkList.h"

#include "assessment/answerManager.h"
#include "characters/audioManager.h"
#include "engine/Guard.h"
#include "engine/World.h"
#include "timeline/timeLineController.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

void checkList::describe(engine::ClassBuilder<checkList>& c) {
    ENGINE_FIELDS(c, list, PPEobjects, reveal, useButtons);
    ENGINE_FIELD(c, goToScene, {.nameOf = "step-template"});
    ENGINE_FIELDS(c, delay, counter);
    ENGINE_MESSAGES(c, checkDone, checkAll, lineClicked);
}

void checkList::start() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::ui::Text* line = list[i].get();
        if (!line) continue;
        names.push_back(line->text);
        if (useButtons) {
            engine::Object& o = line->gameObject();
            auto* button = o.getComponent<engine::ui::Button>();
            // A button already on the line is reused; one is added only where none exists.
            if (!button) button = &o.addComponent<engine::ui::Button>();
            line->raycastTarget = true;
            button->colors.highlightedColor = {1, 1, 1, 1};
            // Replaces the button's call list. The index travels as the argument, so lineClicked
            // can find the line again.
            button->clickCalls = {{&gameObject(), "lineClicked", static_cast<int>(i)}};
        }
        // Alpha 1 is what marks a line as ticked, so both starting values must stay below 1.
        line->color.w = reveal ? 0.0f : 0.85f;
    }
    counter = 0;
    answerManager::shows(reveal ? fmt::format("checklist: {} hidden lines", list.size())
                                : fmt::format("checklist: {}", fmt::join(names, ", ")));
}

void checkList::checkMark(std::int32_t id) {
    engine::ui::Text* line = id >= 0 && id < static_cast<std::int32_t>(list.size())
                                 ? list[static_cast<std::size_t>(id)].get()
                                 : nullptr;
    // A bad index returns before `counter` changes, so it never brings the list closer to its
    // threshold.
    if (!line) {
        engine::guardFailed(fmt::format("checkList on {}: there is no line {} to tick (it has {} lines)",
                                        gameObject().path(), id, list.size()),
                            "tick only the index of one of its lines");
        return;
    }
    if (line->color.w != 1) {
        audioManager::rightAnswer();
        answerManager::shows("checklist ticked: " + line->text);
    } else {
        engine::log().infof("checkList on {}: {} was ticked already; counted again", gameObject().path(),
                            line->text);
    }
    line->color.w = 1;
    // The alpha must be set before this check, which counts visible lines. With three lines, the
    // third tick arrives with `counter` 2, meeting the threshold 3 - 1, and finds 3 lines visible.
    if (reveal) checkDone();
    ++counter;
}

void checkList::checkDone() {
    if (m_ending) {
        engine::log().infof("checkList on {}: checkDone ignored: the list is already finishing",
                            gameObject().path());
        return;
    }
    const auto lines = static_cast<std::int32_t>(list.size());
    const std::int32_t threshold = reveal ? lines - 1 : 2 * lines;
    std::int32_t visible = 0;
    // Every entry of `list` has to refer to a line: an empty one is not counted as visible but is
    // included in `lines`.
    for (auto& l : list)
        if (l.get() && l->color.w == 1) ++visible;
    if (counter >= threshold && visible == lines) {
        startRoutine(end());
        return;
    }
    engine::log().infof("checkList on {}: checkDone ignored: {} of {} ticks, {} of {} lines ticked",
                        gameObject().path(), counter, threshold, visible, lines);
}

engine::Routine checkList::end() {
    m_ending = true;
    answerManager::shows("checklist complete");
    if (engine::Object* recorder = PPEobjects.get()) recorder->sendMessage("finished");
    co_await engine::waitSeconds(delay);
    // Looked at only after the delay, so an effect that ends within `delay` adds no further wait.
    co_await engine::waitWhile([] { return audioManager::isPlaying; });
    m_ending = false;
    timeLineController::advance(goToScene);
}

void checkList::checkAll() {
    for (auto& l : list)
        if (engine::ui::Text* line = l.get()) line->color.w = 1;
}

void checkList::lineClicked(std::int32_t line) {
    engine::ui::Text* text = line >= 0 && line < static_cast<std::int32_t>(list.size())
                                 ? list[static_cast<std::size_t>(line)].get()
                                 : nullptr;
    if (!text) return;
    clicked(text->text, text->gameObject().getComponent<engine::ui::Button>());
}

void checkList::clicked(const std::string& nm, engine::ui::Button* b) {
    answerManager::shows("checklist link: " + nm);
    // The line's text doubles as a key: rewording a line means renaming its link step as well.
    timeLineController::goTo(timeLineController::getSceneId(nm + " link"));
    audioManager::pop();
    if (b) b->setInteractable(false);
}
