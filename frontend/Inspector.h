#pragma once
// The inspector over the window (F1 shows and hides it), drawn with Dear ImGui (Debian's
// libimgui-dev, its SDL2 and OpenGL 3 back ends) after the frame and before a screenshot reads
// it, so that it never enters the world: its panels are no objects, take no part in the UI
// layer's event system and write nothing to the transcript.
//
// | panel      | shows                                                                       |
// |------------|-----------------------------------------------------------------------------|
// | Run        | the simulated time, the live step (the runner's `status`), pause, one frame, |
// |            | slow motion (1, 1/2, 1/4, 1/10), picking with the mouse                     |
// | Objects    | the object tree, inactive objects dimmed; a click selects                   |
// | Selected   | the selected object's active flag and components, each authored field      |
// |            | with its current value (the field tables' own text)                        |
// | Transcript | the last 50 transcript lines                                                |
// | Problems   | errors the runner reports (a level file that failed to reload), shown even  |
// |            | while the inspector is hidden, until cleared                                |
//
// While it is shown it takes the mouse events that land on its panels and the keys ImGui wants;
// with picking on, a press in the world selects the object whose collider is under the pointer
// (and does not reach the game). Everything else reaches the game as before. The runner reads
// `paused()`, `takeStep()` and `slowMotion()` to pace the frames.
#include "engine/Handle.h"

#include <SDL2/SDL_events.h>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;

namespace engine {
class World;
}

namespace frontend {

class Inspector {
public:
    enum class Use { Pass, Taken, Pick };

    Inspector(SDL_Window* window, SDL_GLContext context);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Every window event comes here first: Pass feeds it to the game; Pick asks the window to
    // select what lies under the event's pointer (select()).
    Use event(const SDL_Event& event);
    void select(engine::ObjectId object) { m_selected = object; }
    engine::ObjectId selected() const { return m_selected; }
    // Draws the panels into the bound frame buffer of `width` × `height` pixels.
    void draw(engine::World& world, int width, int height);

    bool shown() const { return m_shown; }
    void show(bool shown) { m_shown = shown; }
    bool paused() const { return m_paused; }
    void pause(bool paused) { m_paused = paused; }
    // True once after "one frame" was asked for while paused.
    bool takeStep();
    float slowMotion() const { return m_slow; }

    // The live step, or whatever the runner says of the run, in the Run panel.
    std::function<std::string()> status;
    void setProblems(std::vector<std::string> lines) { m_problems = std::move(lines); }
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    void objectTree(engine::World& world);
    void selectedPanel(engine::World& world);

    bool m_shown = false;
    bool m_paused = false;
    bool m_step = false;
    bool m_pick = true;
    bool m_pressTaken = false; // the button-up of a press that picked is taken too
    float m_slow = 1;
    engine::ObjectId m_selected;
    std::vector<std::string> m_problems;
};

} // namespace frontend
