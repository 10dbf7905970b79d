/*
 * Runs a Dear ImGui overlay that filters window events, holds the pause, step and speed choices
 * for the frame loop to read, and shows the live state of the world. Events pass through first and
 * are either kept, turned into a pick or released to the game. Drawing then rebuilds the panels
 * from the world each time, and the buttons change the members that the loop polls afterwards. The
 * selection is kept as an id and resolved anew at every draw, so no object pointer outlives a
 * frame.
 */
#include "frontend/Inspector.h"

#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Object.h"
#include "engine/Transcript.h"
#include "engine/World.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace frontend {

namespace {
const ImVec4 dimmed{0.55f, 0.55f, 0.55f, 1};
const ImVec4 problem{1, 0.45f, 0.4f, 1};
} // namespace

Inspector::Inspector(SDL_Window* window, SDL_GLContext context) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini beside the level
    ImGui::StyleColorsDark();
    // Both back ends need the ImGui context created above, and the OpenGL one a current GL
    // context; the destructor takes them down in reverse order.
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

Inspector::~Inspector() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// The order of the tests matters. F1 is handled before ImGui sees it, both down and up, and a held
// key's repeats are swallowed so that the panels do not flicker.
Inspector::Use Inspector::event(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
        if (e.key.repeat == 0) m_shown = !m_shown;
        return Use::Taken;
    }
    if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_F1) return Use::Taken;
    // ImGui gets the event even while hidden, so its idea of the mouse and keys is current when
    // the panels appear.
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (!m_shown) return Use::Pass;
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                       e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
    // Tested before the capture checks: a release over a panel would otherwise return early and
    // leave the flag set, swallowing a later release that belongs to the game.
    if (e.type == SDL_MOUSEBUTTONUP && m_pressTaken) {
        m_pressTaken = false;
        return Use::Taken;
    }
    // ImGui works out its capture flags when a frame begins, so they describe the panels as last
    // drawn. They also stay set while a drag that began on a panel leaves it.
    if (mouse && io.WantCaptureMouse) return Use::Taken;
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) && io.WantCaptureKeyboard)
        return Use::Taken;
    if (m_pick && e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        m_pressTaken = true;
        return Use::Pick;
    }
    return Use::Pass;
}

// Reading clears the request, so one click on the button yields one frame.
bool Inspector::takeStep() {
    const bool step = m_step;
    m_step = false;
    return step;
}

void Inspector::draw(engine::World& world, int width, int height) {
    if (!m_shown && m_problems.empty()) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Converts pixels to ImGui's units: 2560 pixels at a framebuffer scale of 2 are 1280 units
    // wide. The scale is filled in by the SDL back end's NewFrame, so this has to come after it;
    // the floor of 1 keeps the division from seeing zero.
    const float w = static_cast<float>(width) / std::max(1.0f, ImGui::GetIO().DisplayFramebufferScale.x);
    const float h = static_cast<float>(height) / std::max(1.0f, ImGui::GetIO().DisplayFramebufferScale.y);

    if (!m_problems.empty()) {
        ImGui::SetNextWindowPos({w * 0.5f, 10}, ImGuiCond_Always, {0.5f, 0});
        ImGui::SetNextWindowSizeConstraints({400, 0}, {w - 20, h * 0.5f});
        ImGui::Begin("Problems", nullptr,
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("The level was not reloaded; the running level is kept. Save again to retry.");
        // The line is passed as an argument, not as the format, so a percent sign in a message
        // prints as it is.
        for (const auto& line : m_problems) ImGui::TextColored(problem, "%s", line.c_str());
        ImGui::End();
    }
    if (m_shown) {
        // FirstUseEver applies the place and size once, after which the user's own moving and
        // resizing holds for the session.
        ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize({330, h - 20}, ImGuiCond_FirstUseEver);
        ImGui::Begin("Inspector (F1)");
        ImGui::Text("time %.3f s   frame %ld", world.clock().timeExact(), world.clock().frameCount());
        if (status) ImGui::TextWrapped("%s", status().c_str());
        if (ImGui::Button(m_paused ? "Resume" : "Pause")) m_paused = !m_paused;
        ImGui::SameLine();
        ImGui::BeginDisabled(!m_paused);
        if (ImGui::Button("One frame")) m_step = true;
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::Checkbox("Pick", &m_pick);
        ImGui::TextUnformatted("Speed");
        for (float f : {1.0f, 0.5f, 0.25f, 0.1f}) {
            ImGui::SameLine();
            // Rounds the inverse to name the speed: 0.25 gives 4.5, cut to 4, hence "1/4". The
            // exact comparison below works because m_slow takes its values from this same list,
            // starting at 1.
            const std::string label = f == 1 ? "1" : "1/" + std::to_string(static_cast<int>(1 / f + 0.5f));
            if (ImGui::RadioButton(label.c_str(), m_slow == f)) m_slow = f;
        }
        ImGui::Separator();
        if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::BeginChild("tree", {0, h * 0.35f}, true);
            objectTree(world);
            ImGui::EndChild();
        }
        if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) selectedPanel(world);
        ImGui::End();

        ImGui::SetNextWindowPos({w - 430, h - 230}, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize({420, 220}, ImGuiCond_FirstUseEver);
        ImGui::Begin("Transcript");
        const auto& lines = world.transcript().lines();
        // Starts 50 lines from the end: 120 lines start at 70. The size is tested first because
        // the unsigned subtraction would wrap with fewer than 50.
        for (std::size_t i = lines.size() > 50 ? lines.size() - 50 : 0; i < lines.size(); ++i)
            ImGui::Text("[%8.3f] %s: %s", lines[i].time, lines[i].channel.c_str(), lines[i].text.c_str());
        // Follows new lines only when the view already stood at the bottom, so scrolling up to
        // read is not undone.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1);
        ImGui::End();
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::objectTree(engine::World& world) {
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(engine::Object&)> node = [&](engine::Object& o) {
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
        if (o.id() == m_selected) flags |= ImGuiTreeNodeFlags_Selected;
        // Dimming follows the whole hierarchy, while "(off)" marks the object's own flag: a child
        // of an inactive parent can be dimmed without the mark.
        const bool active = o.activeInHierarchy();
        if (!active) ImGui::PushStyleColor(ImGuiCol_Text, dimmed);
        // The object's index serves as the node's ImGui id, so siblings with equal names keep
        // separate open states.
        const bool open =
            ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<std::uintptr_t>(o.id().index)), flags,
                              "%s%s", o.name().c_str(), o.activeSelf() ? "" : "  (off)");
        if (!active) ImGui::PopStyleColor();
        // Refers to the node just submitted, so it must stay before the children are drawn. A
        // click on the arrow folds the node without selecting it.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) m_selected = o.id();
        if (open) {
            for (engine::Object* c : o.children()) node(*c);
            ImGui::TreePop();
        }
    };
    for (engine::Object* root : world.roots()) node(*root);
}

void Inspector::selectedPanel(engine::World& world) {
    // Gives null when nothing is selected or the id no longer resolves, and the hint is shown
    // instead.
    engine::Object* o = world.resolve(m_selected);
    if (!o) {
        ImGui::TextDisabled("Click an object in the tree%s.", m_pick ? " or in the world" : "");
        return;
    }
    ImGui::Text("%s", o->name().c_str());
    ImGui::Text("active: %s (in the hierarchy: %s)   tag: %s", o->activeSelf() ? "yes" : "no",
                o->activeInHierarchy() ? "yes" : "no", o->tag().c_str());
    for (auto& b : o->components()) {
        const engine::ClassInfo& info = b->classInfo();
        // The component's address scopes the ids below, so two components of the same class on one
        // object do not share an open state.
        ImGui::PushID(b.get());
        const bool open = ImGui::TreeNodeEx(info.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen, "%s%s",
                                            info.name.c_str(), b->enabled() ? "" : "  (disabled)");
        if (open) {
            if (info.fields.empty()) ImGui::TextDisabled("no authored fields");
            // EndTable may be called only if BeginTable returned true, hence its place inside the
            // branch; likewise TreePop belongs to an open node, while PopID always runs.
            if (!info.fields.empty() && ImGui::BeginTable("fields", 2, ImGuiTableFlags_SizingStretchProp)) {
                for (const engine::FieldInfo& f : info.fields) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(f.name.c_str());
                    ImGui::TableNextColumn();
                    ImGui::TextWrapped("%s", f.show(*b).c_str());
                }
                ImGui::EndTable();
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

} // namespace frontend
