#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy) that
// draws the engine's state and feeds it the window's input. It is the front end's one entry
// point; the runner (apps/play) owns the frame loop and calls, between two steps of the world:
//
//   pumpEvents(world)   SDL events into the engine's input (frontend/Input.h)
//   aim(world)          in headset-style mode, points the simulated controller at the mouse
//   world.step(...)     the runner's
//   present(world, dt)  sound follows the sources, then world, UI and subtitles are drawn
//
// Frame pacing is the runner's too: realDelta() gives the real seconds since the previous
// call, clamped to 0.1 s so that a stall never makes the game jump. With `fixedDelta` (tests,
// screenshots) the window neither waits for the display (no vsync) nor reads the clock.
//
// Headset-style mode draws a hand controller below and right of the camera, turned towards
// the point under the mouse, and its laser: the object tagged "VRcontroller" is placed there,
// so its laser pointer (engine/VrInput.h) casts along the beam. The level's own settings
// decide whether the game reads the laser (a level authored for the headset).
#include "frontend/Input.h"
#include "frontend/Sound.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tl/expected.hpp>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;

namespace engine {
class World;
}

namespace frontend {

class FolderWatch;
class Inspector;

enum class Mode { Mobile, Headset };

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool fixedDelta = false; // no vsync, no clock: tests and screenshots
    bool hidden = false;     // no window on screen (tests, benchmarks); drawing is the same
    float uiScale = 1;
    bool subtitles = true;
    bool sound = true; // false: no sound device is opened (subtitles still show)
    Volumes volumes;
    Mode mode = Mode::Mobile;
    std::string title = "Training game";
    std::string defaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

// Milliseconds of the last present(), drawing split from the GPU's own work only when
// `measure` is set (it waits for the GPU after each part).
struct DrawTimes {
    double world = 0;
    double ui = 0;
};

class Window {
public:
    // Opens the window; the error says why it cannot (for example no display).
    static tl::expected<std::unique_ptr<Window>, std::string> open(const WindowOptions& options,
                                                                   const std::filesystem::path& levelFolder);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes `world` draw on this window: its screen size, UI scale and sound output.
    void attach(engine::World& world);
    // Feeds the window's events; false once the window was closed (the world is told to quit).
    bool pumpEvents(engine::World& world);
    void aim(engine::World& world);
    // Real seconds since the previous call, at most 0.1 (0 on the first call).
    float realDelta();
    void present(engine::World& world, float delta);
    // Writes what the last present() showed as a PNG.
    tl::expected<void, std::string> screenshot(const std::filesystem::path& file) const;

    // The inspector (frontend/Inspector.h): F1 shows it; the runner paces frames by it.
    Inspector& inspector();
    // What the last pumpEvents fed into the engine's input, in order (the runner's --record).
    const std::vector<Fed>& fed() const { return m_fed; }
    // Watches `folder` for saved files: each change reaches pumpEvents as a window event, and
    // takeFilesChanged() is true once, at the first pumpEvents with no further change after it.
    void watchFolder(const std::filesystem::path& folder);
    bool takeFilesChanged();
    // Waits until `seconds` of real time have passed since the previous call (slow motion with
    // a fixed delta). The front end's frame pacing; nothing else waits.
    void pace(double seconds);

    const WindowOptions& options() const { return m_options; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Sound* sound() const { return m_sound; }
    bool measure = false;
    const DrawTimes& lastTimes() const { return m_times; }

private:
    Window() = default;
    struct Parts;
    WindowOptions m_options;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    int m_width = 0, m_height = 0;
    float m_pointScale = 1;
    std::unique_ptr<Parts> m_parts;
    Sound* m_sound = nullptr; // owned by the world's services
    std::chrono::steady_clock::time_point m_last{}, m_paced{};
    std::vector<Fed> m_fed;
    std::unique_ptr<FolderWatch> m_watch;
    bool m_changed = false, m_settled = false;
    bool m_started = false;
    DrawTimes m_times;
};

} // namespace frontend
