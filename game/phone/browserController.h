#pragma once
// The phone's browser, on its application panel: a fixed set of pages, a search home page
// (`doogleHome`) whose links (`links`) open the page of the same position in `pages`, and a home
// control (`homeIcon`, shown only while a page is open) back to the home page. Products on a
// page are buttons bound to prodPressed, each beside its price: the text element that is the
// first child of the button's parent, one currency sign and a number ("$12.50").
//
// Each time the panel is enabled the links are bound to pressed and the home page shows; so it
// does each time the panel slides in again, so the browser always opens on its home page.
// A link that is not one of `links` opens pages[0].
//
// prodPressed, while someone listens to onSelectedProduct: the price after its first character
// (not byte), read as a number without regard to the locale, is raised to the listeners; a text
// that holds no number is raised as not-a-number, which equals no price.
//
// Transcript ("browser"): "page: NAME" for the page shown while the browser shows, "product:
// PRICE" for a product pressed while a price is asked for.
#include "engine/Engine.h"
#include "engine/ui/Selectable.h"

#include <vector>

class browserController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(browserController)
public:
    using priceEvent = engine::Event<float>;

    // Authored.
    engine::ObjectRef doogleHome;                       // the home (search) page
    std::vector<engine::Ref<engine::ui::Button>> links; // the home page's links, in page order
    std::vector<engine::ObjectRef> pages;               // pages[i] opens from links[i]
    engine::ObjectRef homeIcon;                         // back to the home page

    // Shared.
    static inline engine::Ref<browserController> instance;
    ENGINE_RESET(instance);
    // Raised with the price of the product pressed.
    static inline priceEvent onSelectedProduct;
    ENGINE_RESET(onSelectedProduct);

    static void describe(engine::ClassBuilder<browserController>& c);
    void awake() override;
    void onEnable() override;
    void update() override;

    // Back to the home page; bound to homeIcon.
    void homeIconPressed();
    // Opens the page of the link just selected; every link is bound to it.
    void pressed();
    void clearScreen();
    // Raises the price of the product just selected; bound to the product buttons.
    void prodPressed();

    // The number after the first character of `text` (12.5 for "$12.50"), or not-a-number.
    static float price(std::string_view text);

private:
    void show(engine::Object* page);
    bool m_shown = false; // the panel's "visible", as last seen
};
