#pragma once
// Input scripts for headless runs: what the learner does, line by line, at a time or when
// something appears. The format is described in README.md beside this file.
//
// Steps run strictly in order, each once: a step waits until its condition holds, acts, and
// only then does the next step start waiting. Steps are run between frames (before each
// frame's input sampling), so what a step feeds in is seen by the next frame.
#include "engine/Input.h"

#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace engine {
class Object;
class World;
} // namespace engine

namespace play {

// "file:line: message"
struct ScriptError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

class InputScript {
public:
    enum class When { Now, At, After, Log, Transcript, Object };
    enum class Action {
        None,
        Press,
        Release,
        Click,
        PressTeleport,
        ReleaseTeleport,
        PointAt,
        PointTo,
        Key,
        Type,
        Button,
        Choose,
        Drag,
        Keys,
        Head,
        Screen,
        Quit
    };
    struct Step {
        int line = 0;
        When when = When::Now;
        double seconds = 0; // At: absolute time; After: delay after the previous step
        std::string text;   // Log, Transcript: text a line contains; Object: object name
        Action action = Action::None;
        std::string argument;          // object name, key name, text, a button's label or a drag's item
        std::string target;            // a drag's target, by name
        std::vector<std::string> keys; // the keys of `keys`, one a frame
        glm::vec2 point{0, 0}; // a screen point; a drag's start; the head's yaw and pitch; a screen's size
        glm::vec2 to{0, 0};    // a drag's end
        int fingers = 1;       // a drag's fingers
        double duration = 0;   // a drag's seconds; a screen's UI scale
    };

    static tl::expected<InputScript, std::vector<ScriptError>> parse(std::string_view text,
                                                                     std::string fileName);
    // Reads and parses a file; an unreadable file is an error of line 0.
    static tl::expected<InputScript, std::vector<ScriptError>> load(const std::filesystem::path& file);

    // Runs, in order, every step whose condition holds now. A drag and the keys of `keys` run
    // over several frames; the steps after them wait until they have ended.
    void beforeFrame(engine::World& world);
    bool finished() const { return m_next >= m_steps.size() && !m_drag && !m_typing; }
    // The step waiting now, as "file:line: waiting for ...", or empty when finished.
    std::string waiting() const;

    const std::vector<Step>& steps() const { return m_steps; }
    const std::string& fileName() const { return m_file; }

    // Key names a script may press.
    static bool isKeyName(std::string_view name);
    // The engine's name of the key a script names: the name itself, or "*" for "×" and "/" for
    // "÷"; none for a name that is no key.
    static std::optional<std::string> keyName(std::string_view name);
    // Where the learner sees `target` on the screen: a UI element's centre (as it is, on a canvas
    // drawn over the screen; else through its canvas's camera), or else the point of it (its
    // collider's centre, if any) that the main camera sees. None when no camera sees it.
    static std::optional<glm::vec2> screenPointOf(engine::Object& target);

private:
    bool due(const Step& step, engine::World& world);
    void perform(const Step& step, engine::World& world);
    void aim(engine::Object& target, const std::string& where, engine::World& world);
    // Moves the drag under way on by one frame; false once it has ended.
    bool dragOn(engine::World& world);
    // Presses the next key of the `keys` under way; false once every key is pressed.
    bool typeOn(engine::World& world);

    struct Drag {
        Step step;
        double start = 0;
        bool atEnd = false; // the fingers reached the end; they lift before the next frame
    };
    static engine::Object* labelled(const std::string& label, engine::World& world);
    // The first active object whose path is `path` or ends with "/" + `path`.
    static engine::Object* byPath(const std::string& path, engine::World& world);

    std::string m_file;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::optional<Drag> m_drag;
    struct Typing {
        std::vector<std::string> keys;
        std::size_t next = 0;
    };
    std::optional<Typing> m_typing;
    double m_lastTime = 0;
    std::size_t m_logFrom = 0;        // log lines before this one happened before the previous step
    std::size_t m_logScanned = 0;     // lines already searched for the waiting step
    std::size_t m_transcriptFrom = 0; // likewise for transcript lines
};

} // namespace play
