/*
 * Translates SDL events into calls on the world's input and reports each translation back as a
 * value, so a caller can record it. An event without a translation, such as another mouse button
 * or an unknown key, changes nothing and returns kind None. Key presses and typed text are
 * separate paths: one keystroke may arrive as both.
 */
#include "frontend/Input.h"

#include "engine/World.h"

namespace frontend {

std::optional<std::string> keyName(SDL_Keycode key) {
    // Letters, digits and F1 to F12 are consecutive keycodes, so the distance from the first gives
    // the name: SDLK_F1 + 4 becomes "f5". Keycodes ignore Shift, so capitals arrive through text
    // input.
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
    if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "enter";
    case SDLK_SPACE:
        return "space";
    case SDLK_TAB:
        return "tab";
    case SDLK_BACKSPACE:
        return "backspace";
    case SDLK_DELETE:
        return "delete";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_HOME:
        return "home";
    case SDLK_END:
        return "end";
    case SDLK_PAGEUP:
        return "pageup";
    case SDLK_PAGEDOWN:
        return "pagedown";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return "shift";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return "control";
    case SDLK_LALT:
    case SDLK_RALT:
        return "alt";
    default:
        return std::nullopt;
    }
}

Fed feed(const SDL_Event& event, engine::World& world, float scale, int height, Fed* pointer) {
    engine::Input& input = world.input();
    // Scales window units to pixels and flips y: with scale 2 and height 1200, window point (50,
    // 100) becomes (100, 1000).
    auto point = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale,
                         static_cast<float>(height) - static_cast<float>(y) * scale);
    };
    Fed fed;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        input.setPointer(point(event.motion.x, event.motion.y));
        fed.kind = Fed::Kind::Pointer;
        fed.point = point(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        // The position goes in before the button, so the press or release counts at its own place
        // even if no motion event came first.
        input.setPointer(point(event.button.x, event.button.y));
        input.setPrimary(event.type == SDL_MOUSEBUTTONDOWN);
        if (pointer) *pointer = {Fed::Kind::Pointer, point(event.button.x, event.button.y), false, {}};
        fed.kind = Fed::Kind::Primary;
        fed.held = event.type == SDL_MOUSEBUTTONDOWN;
        break;
    case SDL_KEYDOWN:
        // Key repeats are fed like first presses, so a held key presses again; key releases are
        // not fed.
        if (auto name = keyName(event.key.keysym.sym)) {
            input.pressKey(*name);
            fed.kind = Fed::Kind::Key;
            fed.text = *name;
        }
        break;
    case SDL_TEXTINPUT:
        input.typeText(event.text.text);
        fed.kind = Fed::Kind::Text;
        fed.text = event.text.text;
        break;
    case SDL_QUIT:
        world.quit();
        fed.kind = Fed::Kind::Quit;
        break;
    default:
        break;
    }
    return fed;
}

} // namespace frontend
