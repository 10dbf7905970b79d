#pragma once
// A checklist: a panel of text lines (`list`, a line's index its item number) that steps tick
// off one by one (checkMark). When it starts it clears itself: every line hidden (alpha 0) for a
// `reveal` list, dimmed (0.85) otherwise, and `counter` 0; with `useButtons` every line becomes
// a button (its text takes pointer hits, highlight colour white) that jumps the timeline to the
// step named after the line followed by " link", pops and then takes no more clicks.
//
// checkMark(id): a line not yet fully visible plays the right-answer sound; the line becomes
// fully visible (alpha 1); a reveal list then checks whether it is done, and the tick is counted
// (every tick counts, a repeated one too). checkDone ("checkDone"): the list is done when
// `counter` has reached its threshold and every line is fully visible. The threshold of a reveal
// list is its number of lines less one, compared before the last tick is counted, so it finishes
// on the tick that shows its last line; that of an ordinary list is twice its number of lines
// (an ordinary list of three needs six ticks, as designed). When done it runs its end: "finished"
// to `PPEobjects` (the recorder), `delay` seconds, then frame by frame while the audio manager's
// effect plays (audioManager::isPlaying), then a jump to `goToScene` or, when empty, the next
// step. checkAll shows every line (counter and completion unchanged).
//
// Choices made here: one end runs at a time (a checkDone while it runs is ignored); an ignored
// checkDone is logged with the ticks counted and needed; a line index without a line is logged
// and skipped. A tick before the list's first frame is undone by its clearing: show the panel
// a step before its first tick. Transcript ("answer"): "checklist: LINE, LINE, ..." when it
// starts (a reveal list: "checklist: N hidden lines"), "checklist ticked: LINE" for a line that
// becomes visible (a repeated tick is silent), "checklist complete" as its end begins and
// "checklist link: LINE" for a line button.
#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <string>
#include <vector>

class checkList : public engine::Behaviour {
    ENGINE_BEHAVIOUR(checkList)
public:
    // Authored.
    std::vector<engine::Ref<engine::ui::Text>> list;
    engine::ObjectRef PPEobjects; // the recorder, told "finished" (optional)
    bool reveal = false;
    bool useButtons = false;
    std::string goToScene;
    float delay = 0.5f;
    std::int32_t counter = 0;

    static void describe(engine::ClassBuilder<checkList>& c);
    void start() override;
    // An end cut short (the panel deactivated) leaves nothing pending.
    void onDisable() override { m_ending = false; }

    void checkMark(std::int32_t id);
    void checkDone();
    void checkAll();
    void clicked(const std::string& nm, engine::ui::Button* b);
    // A line button's click: clicked with the line's text and button.
    void lineClicked(std::int32_t line);

    bool ending() const { return m_ending; }

private:
    engine::Routine end();
    bool m_ending = false;
};
