#pragma once
// The desktop's side of the window for tests: a hidden window stepping a fixed delta, window
// points over world objects and UI elements, and SDL events pushed into the queue as the
// desktop would send them (pumpEvents then reads them).
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/ui/Ui.h"
#include "frontend/Window.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace frontend_test {

inline std::unique_ptr<frontend::Window> openWindow(int width, int height,
                                                    const std::filesystem::path& folder) {
    frontend::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.fixedDelta = true;
    auto w = frontend::Window::open(o, folder);
    if (!w) ADD_FAILURE() << w.error();
    return w ? std::move(*w) : nullptr;
}

// The window point (origin top left, y down) over the middle of a UI element.
inline glm::ivec2 windowPointOver(engine::Object& element, const frontend::Window& window) {
    auto corners = element.getComponent<engine::ui::RectTransform>()->worldCorners();
    glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
    engine::ui::Canvas* canvas = element.getComponent<engine::ui::RectTransform>()->rootCanvas();
    glm::vec2 screen(centre);
    if (engine::Camera* camera = canvas->eventCamera())
        screen = glm::vec2(camera->worldToScreenPoint(centre));
    return {static_cast<int>(std::lround(screen.x)),
            window.height() - static_cast<int>(std::lround(screen.y))};
}

// The window point over where the main camera sees a world object (its collider's centre).
inline glm::ivec2 windowPointOverObject(engine::Object& object, const frontend::Window& window) {
    glm::vec3 s = engine::Camera::main()->worldToScreenPoint(engine::aimPoint(object));
    return {static_cast<int>(std::lround(s.x)), window.height() - static_cast<int>(std::lround(s.y))};
}

inline void pushEvent(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void pushMouse(Uint32 type, glm::ivec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = at.x;
        e.motion.y = at.y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    pushEvent(e);
}

inline void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    pushEvent(e);
}

inline void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    pushEvent(e);
}

} // namespace frontend_test
