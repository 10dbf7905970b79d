/*
 * Turns the input a window fed into the lines of an input script. The header records the screen,
 * and after that each frame's input is compared with the remembered screen size and pointer
 * position, so that a size or position is written again only when it changes. The header must come
 * first: the remembered size starts at 0 by 0, and a frame before it would write a screen change.
 */
#include "Recorder.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/World.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

namespace play {

namespace {
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A quote or backslash gets a backslash in front, so say "hi" is written as "say \"hi\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The object whose collider is under the pointer, as the camera drawn last sees it.
std::string under(engine::World& world, glm::vec2 pointer) {
    auto cameras = engine::Camera::drawOrder();
    engine::Physics* physics = world.service<engine::Physics>();
    // Without a camera or physics the name is empty, as when the ray hits nothing, and the press
    // is written without a comment.
    if (cameras.empty() || !physics) return {};
    auto hit = physics->raycast(cameras.back()->screenPointToRay(pointer));
    return hit ? hit->object().name() : std::string();
}
} // namespace

Recorder::Recorder(const std::filesystem::path& file) : m_out(file, std::ios::trunc) {}

void Recorder::begin(engine::World& world) {
    m_width = world.screen.width;
    m_height = world.screen.height;
    fmt::print(m_out, "# Recorded in the window by play --record: what the learner did, frame by frame.\n"
                      "# Replay it headless with the same --delta to get the same transcript.\n");
    if (world.screen.uiScale != 1)
        fmt::print(m_out, "screen {} {} scale {}\n", m_width, m_height, world.screen.uiScale);
    else
        fmt::print(m_out, "screen {} {}\n", m_width, m_height);
    m_out.flush();
}

void Recorder::frame(const std::vector<frontend::Fed>& fed, engine::World& world) {
    // Checked before the return for empty input, so a resize is recorded even in a frame where the
    // learner did nothing.
    if (world.screen.width != m_width || world.screen.height != m_height) {
        m_width = world.screen.width;
        m_height = world.screen.height;
        fmt::print(m_out, "at {} screen {} {}\n", world.clock().timeExact(), m_width, m_height);
    }
    if (fed.empty()) return;
    const double t = world.clock().timeExact();
    // The pointer is not queued: a frame sees where it was last put, so only that is written,
    // ahead of the buttons, which are queued and seen one change a frame.
    for (auto it = fed.rbegin(); it != fed.rend(); ++it)
        if (it->kind == frontend::Fed::Kind::Pointer) {
            // The search runs from the newest entry back and stops at the first pointer: moves to
            // 10 10 and then 20 20 in one frame write only 20 20. The flag gets the first position
            // written even if it is 0 0, which the fields already hold.
            if (!m_havePointer || it->point.x != m_x || it->point.y != m_y)
                fmt::print(m_out, "at {} pointer {} {}\n", t, it->point.x, it->point.y);
            m_havePointer = true;
            m_x = it->point.x;
            m_y = it->point.y;
            break;
        }
    for (const frontend::Fed& f : fed) {
        switch (f.kind) {
        case frontend::Fed::Kind::Primary:
            if (f.held) {
                // Uses the position just stored above, the frame's last one, which is also what a
                // replay will press at.
                const std::string on = under(world, {m_x, m_y});
                fmt::print(m_out, "at {} press{}\n", t, on.empty() ? "" : "  # on " + on);
            } else {
                fmt::print(m_out, "at {} release\n", t);
            }
            break;
        case frontend::Fed::Kind::Key:
            fmt::print(m_out, "at {} key {}\n", t, f.text);
            break;
        case frontend::Fed::Kind::Text:
            fmt::print(m_out, "at {} type {}\n", t, quoted(f.text));
            break;
        case frontend::Fed::Kind::Quit:
            fmt::print(m_out, "at {} quit\n", t);
            break;
        case frontend::Fed::Kind::Pointer:
        case frontend::Fed::Kind::None:
            break;
        }
    }
    m_out.flush();
}

void Recorder::note(const std::string& text) {
    fmt::print(m_out, "# {}\n", text);
    m_out.flush();
}

} // namespace play
