#pragma once
// SDL events into the engine's input (engine/Input.h), between frames:
//
// | event                              | becomes                                               |
// |------------------------------------|-------------------------------------------------------|
// | left mouse button, a touch         | the primary button (SDL turns touches into the mouse) |
// | mouse motion                       | the pointer position (origin bottom left, y up), so   |
// |                                    | the pointer controller's ray and the UI event system  |
// |                                    | follow it; dragging with the button held moves it as  |
// |                                    | touch look reads it (pointer delta, primary held)     |
// | keys                               | their names (the input scripts' list): a-z, 0-9,       |
// |                                    | escape, enter, space, tab, backspace, delete, arrows, |
// |                                    | home, end, pageup, pagedown, shift, control, alt,     |
// |                                    | f1-f12; Escape so reaches the game's quit prompt       |
// | text input                         | typed text (UTF-8, so accented letters arrive whole)  |
// | closing the window                 | World::quit                                           |
//
// Window coordinates are scaled to the drawable's pixels, which the world's screen measures.
#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace frontend {

// The engine's name for a key, or none for keys the game does not know.
std::optional<std::string> keyName(SDL_Keycode key);

// What one event fed into the engine's input, for a recorder of the learner's input (the
// runner's --record): None for an event that fed nothing.
struct Fed {
    enum class Kind { None, Pointer, Primary, Key, Text, Quit } kind = Kind::None;
    glm::vec2 point{0, 0}; // Pointer: the pointer position fed
    bool held = false;     // Primary: down (true) or up
    std::string text;      // Key: its name; Text: the text typed
};

// Feeds one event; `scale` is drawable pixels per window unit and `height` the drawable's
// height in pixels. A button event feeds the pointer position and then the button: it
// returns the button, and `pointer` (when given) gets the position.
Fed feed(const SDL_Event& event, engine::World& world, float scale, int height, Fed* pointer = nullptr);

} // namespace frontend
