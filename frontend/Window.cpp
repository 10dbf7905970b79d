/*
 * Opens an SDL window with an OpenGL context and runs each frame from queued events to the swapped
 * picture. Events go first to the inspector, and those it passes on become engine input, recorded
 * in m_fed. The laser that aim() leaves in Parts is drawn by the next present(), which renders
 * world, UI and inspector into a private framebuffer and then copies it to the window.
 * screenshot() reads that same framebuffer, so it needs a present() before it. Sizes are kept in
 * pixels while mouse events arrive in window points, and m_pointScale converts between the two.
 */
#include "frontend/Window.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/VrInput.h"
#include "engine/World.h"
#include "frontend/FolderWatch.h"
#include "frontend/Fonts.h"
#include "frontend/Input.h"
#include "frontend/Inspector.h"
#include "frontend/Textures.h"
#include "frontend/UiRenderer.h"
#include "frontend/WorldRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <thread>

namespace frontend {

namespace {
using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
} // namespace

// Everything that needs the GL context, made after it and destroyed before it.
struct Window::Parts {
    Parts(const WindowOptions& o, const std::filesystem::path& folder, SDL_Window* window,
          SDL_GLContext context)
        : textures(folder), fonts(o.defaultFont, folder), world(textures), ui(textures, fonts),
          inspector(window, context) {}
    ~Parts() { dropTarget(); }

    // Frames are drawn into a framebuffer of our own and copied to the window, so that what a
    // screenshot reads does not depend on the window being shown.
    void makeTarget(int w, int h) {
        // This runs again on each resize, so the old buffers are released first. The new size is
        // stored after the completeness check, so a throw leaves width and height as they were.
        dropTarget();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // Depth and stencil share one buffer; the stencil half is what WorldRenderer marks
        // outlined shapes in. Renderbuffers are enough because nothing samples them as textures.
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the frame buffer cannot be made");
        width = w;
        height = h;
    }
    // Zeroing the names makes a second call harmless, which matters because both makeTarget() and
    // the destructor call this.
    void dropTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
    }

    // Declaration order is construction order: world borrows textures, and ui borrows textures and
    // fonts, so those two must stay above them. Destruction runs in reverse, so the borrowers go
    // first.
    Textures textures;
    Fonts fonts;
    WorldRenderer world;
    UiRenderer ui;
    Inspector inspector;
    engine::Ref<engine::Camera> drawn; // the camera of the last frame drawn (for picking)
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    std::optional<Laser> laser;
};

// Failures come back as text instead of exceptions. Once w exists, an early return destroys it,
// and ~Window() releases whatever had been made by then.
tl::expected<std::unique_ptr<Window>, std::string> Window::open(const WindowOptions& options,
                                                                const std::filesystem::path& levelFolder) {
    // The program keeps its own SIGINT and SIGTERM handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return tl::unexpected(std::string("no display to open a window on (") + SDL_GetError() + ")");
    // SDL falls back to drivers that show nothing; those count only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER=offscreen the driver and the request match and opening goes on; with
    // the variable unset, asked is null and the same driver is refused. The null test must come
    // before the string comparison.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return tl::unexpected(
            std::string("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)"));
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Window> w(new Window());
    w->m_options = options;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
    if (!w->m_window) {
        // The message is copied before SDL is shut down, since later SDL calls may replace it.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return tl::unexpected("cannot open a window (" + why + ")");
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) return tl::unexpected(std::string("no OpenGL 3.3 context (") + SDL_GetError() + ")");
    // epoxy reports the version as major times ten plus minor, so 3.3 is 33. It asks the current
    // context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) return tl::unexpected(std::string("OpenGL 3.3 is needed"));
    SDL_GL_SetSwapInterval(options.fixedDelta ? 0 : 1);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) return tl::unexpected(std::string("no fonts (") + TTF_GetError() + ")");
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->m_window, &ww, &wh);
    SDL_GL_GetDrawableSize(w->m_window, &w->m_width, &w->m_height);
    // Pixels per window point: a 1280-point window with a 2560-pixel drawable gives 2. A zero
    // width falls back to 1 instead of dividing by zero.
    w->m_pointScale = ww > 0 ? static_cast<float>(w->m_width) / static_cast<float>(ww) : 1;
    // Parts and makeTarget() report trouble by throwing; it is turned into the error result here,
    // so callers have one kind of failure to handle.
    try {
        w->m_parts = std::make_unique<Parts>(options, levelFolder, w->m_window, w->m_context);
        w->m_parts->makeTarget(w->m_width, w->m_height);
        w->m_parts->fonts.face("", 16); // the default font must be there before anything is drawn
    } catch (const std::exception& e) {
        return tl::unexpected(std::string("cannot draw: ") + e.what());
    }
    SDL_StartTextInput();
    return w;
}

Window::~Window() {
    // This must be explicit: members are destroyed after the destructor body, when the context
    // that the GL objects need would already be gone.
    m_parts.reset();
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    // open() can fail before TTF_Init has run, so the library is closed only if it was started.
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    // SDL's video stays initialised for the rest of the program: shutting it down unloads the
    // OpenGL driver, which keeps allocations of its own that would then count as leaked.
}

// The world gets pixel sizes, not points. Its services own the Sound installed here and m_sound
// merely borrows it; m_sound is null before this call, which present() checks for.
void Window::attach(engine::World& world) {
    world.screen.width = m_width;
    world.screen.height = m_height;
    world.screen.uiScale = m_options.uiScale;
    m_sound = &world.services().install(
        std::make_unique<Sound>(m_parts->textures.folder(), m_options.volumes, !m_options.sound));
}

namespace {
// Saved files reach the event loop as events of this type.
Uint32 filesChangedEvent() {
    // The static keeps one number for the whole run. Registering on each call would reserve a new
    // type each time, and the comparison in pumpEvents() would not match.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
} // namespace

bool Window::pumpEvents(engine::World& world) {
    m_fed.clear();
    // The change is pushed before the loop starts, so the same call normally picks it up again
    // below.
    if (m_watch && m_watch->poll()) {
        SDL_Event changed{};
        changed.type = filesChangedEvent();
        SDL_PushEvent(&changed);
    }
    bool sawChange = false;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        // The event is not consumed here: after the sizes and the framebuffer are renewed it still
        // goes on to the inspector and to feed().
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(m_window, &ww, &wh);
            SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
            m_pointScale = ww > 0 ? static_cast<float>(m_width) / static_cast<float>(ww) : 1;
            world.screen.width = m_width;
            world.screen.height = m_height;
            m_parts->makeTarget(m_width, m_height);
        }
        if (e.type == filesChangedEvent()) {
            sawChange = m_changed = true;
            continue;
        }
        // Closing clears the result but the rest of the queue is still handled. The inspector is
        // not offered this event, so it cannot swallow it.
        if (e.type == SDL_QUIT) open = false;
        // Inside this switch, continue moves on to the next event and skips feed(), while break
        // merely leaves the switch and lets the event through.
        switch (e.type == SDL_QUIT ? Inspector::Use::Pass : m_parts->inspector.event(e)) {
        case Inspector::Use::Taken:
            continue;
        case Inspector::Use::Pick: {
            // The ray goes through the camera of the picture the user clicked on. It is null until
            // a frame has been drawn with a camera; the click is then used up without selecting
            // anything.
            engine::Camera* camera = m_parts->drawn.get();
            engine::Physics* physics = world.service<engine::Physics>();
            // Mouse y runs down from the top in points, the camera's y runs up in pixels. With
            // scale 2 and height 1440, a click at y 100 becomes 1440 - 200 = 1240.
            const glm::vec2 at(static_cast<float>(e.button.x) * m_pointScale,
                               static_cast<float>(m_height) - static_cast<float>(e.button.y) * m_pointScale);
            if (camera && physics)
                if (auto hit = physics->raycast(camera->screenPointToRay(at)))
                    m_parts->inspector.select(hit->object().id());
            continue;
        }
        case Inspector::Use::Pass:
            break;
        }
        // One SDL event can yield two entries, and the pointer entry is recorded ahead of the
        // other. Those of kind None are left out of the record.
        Fed pointer;
        Fed fed = feed(e, world, m_pointScale, m_height, &pointer);
        if (pointer.kind != Fed::Kind::None) m_fed.push_back(pointer);
        if (fed.kind != Fed::Kind::None) m_fed.push_back(fed);
    }
    // A save often writes several files, or one in several parts: the change counts once a
    // frame has passed without another.
    m_settled = m_changed && !sawChange;
    return open;
}

// If frame 5 sees a change and frame 6 sees none, m_settled turns true in frame 6 and this returns
// true once. A further change in frame 6 would put it off to frame 7 or later. Clearing both flags
// waits for a new change.
bool Window::takeFilesChanged() {
    if (!m_settled) return false;
    m_changed = m_settled = false;
    return true;
}

void Window::watchFolder(const std::filesystem::path& folder) {
    m_watch = std::make_unique<FolderWatch>(folder);
}

Inspector& Window::inspector() { return m_parts->inspector; }

// The due time, not the wake-up time, is remembered, so oversleeping does not add up. With 0.1 s
// and a last mark of 1.00, a call at 1.03 sleeps to 1.10 and marks 1.10. A late call at 1.25 marks
// 1.25, so lost time is not made up by a burst of short frames.
void Window::pace(double seconds) {
    const auto due =
        m_paced + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto now = Clock::now();
    if (m_paced != Clock::time_point{} && now < due) std::this_thread::sleep_until(due);
    m_paced = std::max(due, now);
}

void Window::aim(engine::World& world) {
    // Cleared first, so that each early return below leaves no beam from an earlier frame.
    m_parts->laser.reset();
    if (m_options.mode != Mode::Headset) return;
    engine::Object* hand = world.findWithTag("VRcontroller");
    engine::Camera* camera = engine::Camera::main();
    // Without a main camera the last in draw order is taken, which is the one
    // WorldRenderer::draw() renders through.
    if (!camera) {
        auto all = engine::Camera::drawOrder();
        camera = all.empty() ? nullptr : all.back();
    }
    if (!camera) return;
    const engine::Transform& eye = camera->transform();
    // The offset is in the camera's own axes and is rotated into the world, so the hand keeps its
    // place in the view as the camera turns.
    const glm::vec3 from = eye.position() + eye.rotation() * glm::vec3(0.22f, -0.28f, 0.35f);
    const engine::Ray mouse = camera->screenPointToRay(world.input().pointerPosition());
    engine::Physics* physics = world.service<engine::Physics>();
    if (!physics) return;
    auto under = physics->raycast(mouse);
    // With nothing under the mouse the hand aims at a point 10 units along the mouse ray.
    const glm::vec3 target = under ? under->point : mouse.origin + mouse.direction * 10.0f;
    Laser laser;
    laser.from = from;
    const glm::vec3 dir = glm::normalize(target - from);
    if (hand) {
        hand->transform().setPosition(from);
        hand->transform().lookAt(target);
    }
    engine::LaserPointer* pointer = hand ? hand->getComponentInChildren<engine::LaserPointer>() : nullptr;
    const float reach = pointer ? pointer->maxLength : engine::unlimited;
    // A second ray is needed because the hand is not at the eye: something may block the beam that
    // does not block the view. The beam ends there, not at target.
    auto hit = physics->raycast({from, dir}, reach);
    laser.hit = hit.has_value();
    // A miss draws at most 5 units of beam: a maxLength of 3 gives 3, one of 20 gives 5.
    laser.to = hit ? hit->point : from + dir * std::min(reach, 5.0f);
    // lookAt makes a view matrix that looks down -Z, so its inverse places an object in the world.
    // Looking at from - dir turns +Z along dir, which lays the long 0.14 side along the beam.
    glm::mat4 m = glm::inverse(glm::lookAt(from, from - dir, glm::vec3(0, 1, 0)));
    laser.controller = glm::scale(m, glm::vec3(0.04f, 0.04f, 0.14f));
    m_parts->laser = laser;
}

// m_started marks the first call, when m_last holds no real time yet. After a stall of 2 s this
// returns 0.1, and the other 1.9 s are dropped because m_last still moves to now.
float Window::realDelta() {
    const auto now = Clock::now();
    float delta = m_started ? std::chrono::duration<float>(now - m_last).count() : 0.0f;
    m_started = true;
    m_last = now;
    return std::clamp(delta, 0.0f, 0.1f);
}

void Window::present(engine::World& world, float delta) {
    if (m_sound) m_sound->update();
    Parts& p = *m_parts;
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    auto t0 = Clock::now();
    engine::Camera* drawn = p.world.draw(world, p.width, p.height, p.laser);
    // Null when the world has no camera; the UI and the inspector are drawn all the same.
    p.drawn = drawn;
    if (measure) glFinish();
    m_times.world = millisecondsSince(t0);
    auto t1 = Clock::now();
    std::vector<std::string> subtitles;
    if (m_options.subtitles && m_sound) subtitles = m_sound->subtitles();
    p.ui.draw(world, p.width, p.height, drawn, delta, subtitles, m_options.uiScale);
    p.inspector.draw(world, p.width, p.height);
    if (measure) glFinish();
    m_times.ui = millisecondsSince(t1);
    if (!m_options.hidden) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, p.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // makeTarget() follows the window's pixel size, so this is a one-to-one copy. A hidden
        // window skips it, and its picture stays in the private framebuffer.
        glBlitFramebuffer(0, 0, p.width, p.height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(m_window);
    }
}

tl::expected<void, std::string> Window::screenshot(const std::filesystem::path& file) const {
    const Parts& p = *m_parts;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) *
                                      4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.fbo);
    // Four-byte pixels meet this alignment at any width, so rows arrive without padding and row
    // below can be width times 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Drawing leaves varying alpha behind that the window does not show; without this the PNG
    // could come out see-through in places.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return tl::unexpected(std::string(SDL_GetError()));
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    // In a 720-row picture, surface row 0 takes GL row 719. The target steps by pitch, which may
    // be longer than a row of pixels.
    for (int y = 0; y < p.height; ++y) // OpenGL's rows run bottom up
        std::memcpy(static_cast<unsigned char*>(s->pixels) +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                    pixels.data() + static_cast<std::size_t>(p.height - 1 - y) * row, row);
    const int rc = IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return tl::unexpected(std::string(IMG_GetError()));
    return {};
}

} // namespace frontend
