#pragma once
// --record FILE: writes what the learner does in the window as an input script (README.md
// beside this file), so that a manual playthrough becomes a regression test.
//
// Each frame that steps, the input the window fed since the previous one is written with the
// frame's simulated time, in the order it was fed: `at T pointer X Y` (the pointer's last
// position, when it moved), `at T press` / `at T release` (with the object under the pointer in
// a comment), `at T key NAME`, `at T type "TEXT"`, and `at T quit` when the window was closed.
// The first line, `screen W H`, gives a headless replay the window's screen, since positions and
// the UI layout depend on it. Played back headless with the window's fixed delta (--delta), the
// script feeds exactly the same input before exactly the same frames, and so gives the same
// transcript. Times and positions are written in full (shortest exact decimal).
#include "frontend/Input.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace play {

class Recorder {
public:
    explicit Recorder(const std::filesystem::path& file);
    bool ok() const { return static_cast<bool>(m_out); }
    // Before the first frame.
    void begin(engine::World& world);
    // Before a frame that steps: what the window fed since the previous one.
    void frame(const std::vector<frontend::Fed>& fed, engine::World& world);
    // A comment line (why the recording ends, for example).
    void note(const std::string& text);

private:
    std::ofstream m_out;
    bool m_havePointer = false;
    float m_x = 0, m_y = 0;
    int m_width = 0, m_height = 0;
};

} // namespace play
