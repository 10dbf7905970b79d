#pragma once
// A phone as a level authors it, for the phone's tests: the home screen "Phone" (its animator
// slides it with "visible" through "phone slide in", "phone idle", "phone slide out" and "phone
// hidden") with five icons, each a button bound to the shell's "appClicked" with a hidden badge
// counting "0", and the home button; the map-home button; the shell "Apps" whose children are
// the application panels Calculator (0), Map (1), Chat (2), Contacts (3) and Browser (4); and
// a player that walks. The contact list holds Mr King, Bruce Ward and Roy Baker (chat ids 0 to
// 2: entries with their two buttons, name, job and picture) and its information card; the chat
// has its header, background, scroll view and templates, and the HUD's chat layout values are
// those of a level (30 characters a line). The map: the game camera "Main Camera" at (0, 1.6,
// -6), the map camera (disabled, depth 1) resting 30 units above the origin looking down, the
// key canvas lying flat with its marker template, three locations (Kitchen, Reception, Store room) and a
// ceiling tagged "hidOnMap". The browser: its search page with two links ("Cleaning link" and
// "Office link") to two pages of products (rows of a price text and a buy button: a bucket at
// $4.99 and a mop head at $12.50; a stapler at €7.25) and its home control; the answer manager.
// Built in one construction, so the hooks see it complete.
#include "HudLevel.h"
#include "StepLevel.h"
#include "assessment/answerManager.h"
#include "engine/Camera.h"
#include "engine/Navigation.h"
#include "engine/ui/Ui.h"
#include "flow/gameController.h"
#include "hud/uiController.h"
#include "phone/addInfo.h"
#include "phone/appManager.h"
#include "phone/browserController.h"
#include "phone/chatController.h"
#include "phone/chatMessage.h"
#include "phone/contactInfo.h"
#include "phone/contactsController.h"
#include "phone/keyId.h"
#include "phone/mapController.h"
#include "phone/mapCreate.h"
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
    chatController* chat = nullptr;
    contactsController* contacts = nullptr;
    Object* card = nullptr;
    std::vector<Object*> entries; // the contact entries, in chat id order
    Object* gameCamera = nullptr;
    engine::Camera* mapCamera = nullptr;
    Object* key = nullptr;
    Object* ceiling = nullptr;
    std::vector<Object*> places;
    browserController* browser = nullptr;
    Object* searchPage = nullptr;
    Object* browserHome = nullptr;
    std::vector<Object*> pages;

    void SetUp() override {
        StepTest::SetUp();
        panels.clear();
        icons.clear();
        entries.clear();
        places.clear();
        pages.clear();
        audioManager::instance->rightAnswerSound = step_level::clip("right", 0.3f);
        audioManager::instance->wrongAnswerSound = step_level::clip("wrong", 0.3f);
        uiController::maxMessageWidth = 30;
        uiController::charWidth = 9;
        uiController::chatMargin = 12;
        uiController::chatBaseHeight = 40;
        uiController::chatLineHeight = 18;
        uiController::chatTypeDelay = 0.1f;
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
        buildContacts(*panels[3]);
        buildChat(*panels[2]);
        buildMap(canvas);
        buildBrowser(*panels[4]);
        w.createObject("Referee").addComponent<answerManager>();
        player = &w.createObject("Player");
        player->transform().setPosition({0, 0, -4});
        player->addComponent<playerController>();
    }

    void buildContacts(Object& panel) {
        auto& w = world();
        contacts = &panel.addComponent<contactsController>();
        Object& list = hud_level::element(w, &panel, "List");
        list.addComponent<ui::VerticalLayout>();
        contacts->contacts = &list;
        const char* people[][3] = {
            {"Mr King", "Office manager", "Signs for deliveries."},
            {"Bruce Ward", "Caretaker", "Keeps the keys."},
            {"Roy Baker", "Team leader", "Shows new starters around."},
        };
        for (auto& p : people) {
            Object& entry = hud_level::element(w, &list, std::string("Entry ") + p[0], {0, 0}, {360, 60});
            entry.addComponent<ui::Image>();
            auto& info = entry.addComponent<contactInfo>();
            info.name = p[0];
            info.job = p[1];
            info.bio = p[2];
            info.pic = picture(std::string(p[0]) + " face");
            info.background = picture(std::string(p[0]) + " chat");
            hud_level::button(w, entry, "Info button", {0, 0}, &entry, "showInfo");
            hud_level::button(w, entry, "Chat button", {0, 0}, &entry, "openChat");
            hud_level::text(w, entry, "Name");
            hud_level::text(w, entry, "Job");
            hud_level::element(w, &entry, "Picture").addComponent<ui::Image>();
            entries.push_back(&entry);
        }
        card = &hud_level::element(w, &panel, "Card");
        auto& show = card->addComponent<addInfo>();
        show.name = &hud_level::text(w, *card, "Name");
        show.job = &hud_level::text(w, *card, "Job");
        show.bio = &hud_level::text(w, *card, "Bio");
        show.pic = &hud_level::element(w, card, "Picture").addComponent<ui::Image>();
        hud_level::button(w, *card, "Close card", {0, 0}, &panel, "hideInfo");
        card->setActive(false);
        contacts->infoPanel = card;
    }

    void buildChat(Object& panel) {
        auto& w = world();
        chat = &panel.addComponent<chatController>();
        chat->backdrop = &hud_level::element(w, &panel, "Backdrop").addComponent<ui::Image>();
        Object& header = hud_level::element(w, &panel, "Header");
        chat->pic = &hud_level::element(w, &header, "Picture").addComponent<ui::Image>();
        chat->name = &hud_level::text(w, header, "Name");
        Object& stack = hud_level::element(w, &panel, "Stack", {0, 0}, {360, 560});
        stack.addComponent<ui::RectMask>();
        stack.addComponent<ui::ScrollView>();
        chat->chatStack = &stack;
        Object& templates = hud_level::element(w, &panel, "Templates");
        templates.setActive(false);
        Object& conversation = hud_level::element(w, &templates, "Conversation", {0, 0}, {360, 560});
        conversation.addComponent<ui::VerticalLayout>().fitHeight = true;
        chat->chat = &conversation;
        chat->message = &bubble(templates, "Bubble");
        Object& row = hud_level::element(w, &templates, "Row", {0, 0}, {360, 40});
        bubble(hud_level::element(w, &row, "Container", {0, 0}, {300, 40}), "Bubble");
        chat->pMessage = &row;
        hud_level::text(w, hud_level::element(w, &templates, "Continue"), "Text").text = "Tap to continue";
        chat->clicker = templates.findChild("Continue");
        chat->spacer = &hud_level::element(w, &templates, "Spacer", {0, 0}, {10, 20});
        chat->contactList = contacts->contacts;
        uiController::chatControl = chat;
        uiController::chatList = &stack;
    }

    void buildMap(Object& canvas) {
        auto& w = world();
        gameCamera = &w.createObject("Main Camera");
        gameCamera->setTag("MainCamera");
        gameCamera->transform().setPosition({0, 1.6f, -6});
        gameCamera->addComponent<engine::Camera>();
        gameController::gameCamera = gameCamera;
        Object& overhead = w.createObject("Map camera");
        mapCamera = &overhead.addComponent<engine::Camera>();
        mapCamera->depth = 1;
        mapCamera->setEnabled(false);
        gameController::mapCamera = &overhead;
        gameController::mapCameraOrigin = {0, 30, 0};
        gameController::mapCameraRotation = glm::quat(glm::radians(glm::vec3(90, 0, 0)));
        w.createObject("Map").addComponent<mapController>();
        key = &w.createObject("Map key"); // lying flat over the level: a marker's depth is its height
        key->transform().setLocalEulerAngles({90, 0, 0});
        key->transform().setLocalScale({0.01f, 0.01f, 0.01f});
        key->addComponent<ui::Canvas>().renderMode = ui::RenderMode::WorldSpace;
        auto& keyMaker = key->addComponent<mapCreate>();
        keyMaker.keyCanvas = key;
        Object& marker = hud_level::element(w, &canvas, "Marker", {0, 0}, {80, 80});
        marker.addComponent<ui::Image>();
        marker.addComponent<ui::Button>().clickCalls = {{&marker, "pressed", {}}};
        marker.addComponent<keyId>();
        hud_level::text(w, marker, "Caption");
        hud_level::element(w, &marker, "Highlight");
        hud_level::text(w, hud_level::element(w, &marker, "Badge"), "Number");
        marker.setActive(false);
        keyMaker.keyButton = &marker;
        for (auto [name, at] :
             {std::pair{"Kitchen", glm::vec3(5, 0, 5)}, std::pair{"Reception", glm::vec3(-5, 0, 5)},
              std::pair{"Store room", glm::vec3(0, 0, 10)}}) {
            places.push_back(&w.createObject(name));
            places.back()->transform().setPosition(at);
            gameController::mapLocations.emplace_back(places.back());
        }
        ceiling = &w.createObject("Ceiling");
        ceiling->setTag("hidOnMap");
    }

    void buildBrowser(Object& panel) {
        auto& w = world();
        browser = &panel.addComponent<browserController>();
        searchPage = &hud_level::element(w, &panel, "Search page");
        browser->doogleHome = searchPage;
        struct Product {
            const char* name;
            const char* price;
        };
        const std::vector<std::pair<const char*, std::vector<Product>>> site{
            {"Cleaning", {{"bucket", "$4.99"}, {"mop head", "$12.50"}}},
            {"Office", {{"stapler", "€7.25"}}},
        };
        for (const auto& [name, products] : site) {
            auto& link = hud_level::button(w, *searchPage, std::string(name) + " link", {0, 0}, nullptr, "");
            browser->links.emplace_back(&link);
            Object& page = hud_level::element(w, &panel, std::string(name) + " page");
            for (const Product& p : products) {
                Object& row = hud_level::element(w, &page, std::string(p.name) + " row");
                hud_level::text(w, row, "Price").text = p.price;
                hud_level::button(w, row, std::string("Buy ") + p.name, {0, 0}, &panel, "prodPressed");
            }
            browser->pages.emplace_back(&page);
            pages.push_back(&page);
        }
        browserHome =
            &hud_level::button(w, panel, "Browser home", {0, 0}, &panel, "homeIconPressed").gameObject();
        browser->homeIcon = browserHome;
    }

    // The object named `name` under the browser (a link, a product's button).
    Object* inBrowser(const std::string& name) const {
        std::function<Object*(Object*)> find = [&](Object* o) -> Object* {
            if (o->name() == name) return o;
            for (Object* c : o->children())
                if (Object* f = find(c)) return f;
            return nullptr;
        };
        return find(panels[4]);
    }

    // The marker of map location `i`.
    Object* marker(int i) const { return mapCreate::buttons[static_cast<std::size_t>(i)].get(); }

    // A bubble template: 280 wide, a chatMessage, the text on its first child.
    Object& bubble(Object& parent, const std::string& name) {
        Object& b = hud_level::element(world(), &parent, name, {0, 0}, {280, 40});
        b.addComponent<ui::Image>().color = {1, 1, 1, 1};
        b.addComponent<chatMessage>();
        hud_level::text(world(), b);
        return b;
    }

    static ui::PictureRef picture(const std::string& id) {
        auto p = std::make_shared<engine::Picture>();
        p->id = id;
        return p;
    }

    // The posts of conversation `id`, as their object names.
    std::vector<std::string> posts(int id) const {
        std::vector<std::string> out;
        for (Object* o : chatController::chatList[static_cast<std::size_t>(id)]->children())
            if (!o->isDestroying()) out.push_back(o->name());
        return out;
    }
    Object* lastPost(int id) const {
        Object* list = chatController::chatList[static_cast<std::size_t>(id)].get();
        return list->childCount() ? list->child(list->childCount() - 1) : nullptr;
    }

    // Steps frames until `done` holds; the time it first held, or -1 when it did not by `limit`.
    template <class F> double when(F done, double limit = 20) {
        while (!done() && now() < limit) step();
        return done() ? now() : -1;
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
