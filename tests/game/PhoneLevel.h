#pragma once
// A phone as a level authors it, for the phone's tests: the home screen "Phone" (its animator
// slides it with "visible" through "phone slide in", "phone idle", "phone slide out" and "phone
// hidden") with five icons, each a button bound to the shell's "appClicked" with a hidden badge
// counting "0", and the home button; the map-home button; the shell "Apps" whose children are
// the application panels Calculator (0), Map (1), Chat (2), Contacts (3) and Browser (4); and
// a player that walks. Built in one construction, so the hooks see it complete.
#include "HudLevel.h"
#include "StepLevel.h"
#include "engine/Navigation.h"
#include "engine/ui/Ui.h"
#include "phone/appManager.h"
#include "player/playerController.h"

#include <string>
#include <vector>

namespace phone_level {

using engine::Object;
using engine::World;
namespace ui = engine::ui;

inline engine::AnimatorControllerRef phoneAnimation() {
    using P = engine::AnimatorController::ParameterType;
    using M = engine::AnimatorController::ConditionMode;
    static auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->parameter("visible", P::Bool);
        c->state("phone hidden")
            .state("phone slide in", 0.5f)
            .state("phone idle")
            .state("phone slide out", 0.5f);
        c->transition("phone hidden", "phone slide in", {{"visible", M::If, 0}});
        c->transition("phone slide in", "phone slide out", {{"visible", M::IfNot, 0}});
        c->transition("phone slide in", "phone idle", {}, 0.5f);
        c->transition("phone idle", "phone slide out", {{"visible", M::IfNot, 0}});
        c->transition("phone slide out", "phone slide in", {{"visible", M::If, 0}});
        c->transition("phone slide out", "phone hidden", {}, 0.5f);
        return engine::AnimatorControllerRef(c);
    }();
    return controller;
}

inline const std::vector<std::string> appNames{"Calculator", "Map", "Chat", "Contacts", "Browser"};

class PhoneTest : public step_level::StepTest {
protected:
    appManager* shell = nullptr;
    Object* home = nullptr; // the home screen
    Object* homeButton = nullptr;
    Object* mapHome = nullptr;
    std::vector<Object*> panels;
    std::vector<Object*> icons;
    Object* player = nullptr;

    void SetUp() override {
        StepTest::SetUp();
        panels.clear();
        icons.clear();
        World::Construction scope(world());
        auto& w = world();
        Object& canvas = w.createObject("HUD");
        canvas.addComponent<ui::Canvas>();
        if (!ui::EventSystem::current()) ui::createEventSystem(w);
        Object& apps = hud_level::element(w, &canvas, "Apps");
        shell = &apps.addComponent<appManager>();
        home = &hud_level::element(w, &canvas, "Phone");
        home->addComponent<engine::Animator>().controller = phoneAnimation();
        shell->phone = home;
        for (std::size_t i = 0; i < appNames.size(); ++i) {
            auto& icon = hud_level::button(w, *home, appNames[i] + " icon", {0, 0}, &apps, "appClicked");
            icon.clickCalls[0].argument = static_cast<int>(i);
            Object& badge = hud_level::element(w, &icon.gameObject(), "Badge");
            hud_level::text(w, badge, "Count").text = "0";
            badge.setSiblingIndex(0);
            badge.setActive(false);
            shell->homeIcons.emplace_back(&icon.gameObject());
            icons.push_back(&icon.gameObject());
        }
        homeButton =
            &hud_level::button(w, *home, "Home button", {0, -200}, &apps, "homeButtonPressed").gameObject();
        mapHome = &hud_level::button(w, canvas, "Map home", {0, 300}, &apps, "pressedMapHome").gameObject();
        shell->mapHome = mapHome;
        for (const std::string& name : appNames) {
            Object& panel = hud_level::element(w, &apps, name, {0, 0}, {400, 600});
            hud_level::animated(panel);
            shell->appsList.emplace_back(&panel);
            panels.push_back(&panel);
        }
        player = &w.createObject("Player");
        player->transform().setPosition({0, 0, -4});
        player->addComponent<playerController>();
    }

    bool panelShown(int app) const {
        Object* p = panels[static_cast<std::size_t>(app)];
        return p->activeInHierarchy() && ui::isVisible(*p);
    }
    bool homeShown() const { return ui::isVisible(*home); }
    Object* badge(int icon) const { return icons[static_cast<std::size_t>(icon)]->child(0); }
    std::string count(int icon) const { return badge(icon)->child(0)->getComponent<ui::Text>()->text; }
    ui::Button& iconButton(int icon) const {
        return *icons[static_cast<std::size_t>(icon)]->getComponent<ui::Button>();
    }
    // Clicks a UI element as the input scripts' `button` does.
    void click(Object* o) { world().input().clickUi(o->id()); }
};

} // namespace phone_level
