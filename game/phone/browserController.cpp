/*
 * Shows the phone browser's pages by switching objects on and off: clearScreen hides the home page
 * and every entry of pages, then show activates the one wanted. Clicks carry no argument, so
 * pressed and prodPressed ask the event system for the selected object and work out the page or
 * the price from it. Enabling the panel goes back to the home page, as does each later change from
 * hidden to visible that update notices. A product press ends in onSelectedProduct, which hands
 * the parsed price to its listeners.
 */
#include "phone/browserController.h"

#include "engine/Guard.h"
#include "engine/Utf8.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "hud/tools.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {
void tell(const std::string& line) { engine::world().transcript().add("browser", line); }

engine::Object* selected() {
    auto* events = engine::ui::EventSystem::current();
    return events ? events->currentSelectedGameObject() : nullptr;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
} // namespace

void browserController::describe(engine::ClassBuilder<browserController>& c) {
    ENGINE_FIELDS(c, doogleHome, links, pages, homeIcon);
    ENGINE_MESSAGES(c, homeIconPressed, pressed, prodPressed);
}

void browserController::awake() {
    if (!instance) instance = this;
}

void browserController::onEnable() {
    for (const auto& link : links)
        if (engine::ui::Button* b = link.get()) {
            // onEnable can run many times; removing the handler first keeps one subscription per
            // link, so one click does not call pressed twice.
            b->onClick.unsubscribe(this, &browserController::pressed);
            b->onClick.subscribe(this, &browserController::pressed);
        }
    homeIconPressed();
    // Records the state just handled, so the next update does not take a panel that is already
    // visible for one that has just slid in.
    m_shown = engine::ui::isVisible(gameObject());
}

void browserController::update() {
    const bool shown = engine::ui::isVisible(gameObject());
    if (shown && !m_shown) homeIconPressed();
    m_shown = shown;
}

void browserController::show(engine::Object* page) {
    if (!page) return;
    page->setActive(true);
    // The page is switched on even while the panel is hidden, but the transcript names only pages
    // that can be seen.
    if (gameObject().activeInHierarchy() && engine::ui::isVisible(gameObject()))
        tell("page: " + page->name());
}

void browserController::homeIconPressed() {
    if (engine::Object* icon = homeIcon.get()) icon->setActive(false);
    clearScreen();
    show(doogleHome.get());
}

void browserController::pressed() {
    clearScreen();
    engine::Object* link = selected();
    const std::int32_t index = tools::getButtonId(links, link ? link->name() : std::string());
    if (!engine::guard(index < static_cast<std::int32_t>(pages.size()),
                       "the browser opened no page: browserController.pages is empty",
                       "list the page of each link in browserController.pages, in the order of links"))
        return;
    show(pages[static_cast<std::size_t>(index)].get());
    if (engine::Object* icon = homeIcon.get()) icon->setActive(true);
}

void browserController::clearScreen() {
    if (engine::Object* home = doogleHome.get()) home->setActive(false);
    for (const engine::ObjectRef& page : pages)
        if (engine::Object* p = page.get()) p->setActive(false);
}

float browserController::price(std::string_view text) {
    // Trimmed twice because from_chars skips no leading blanks: " $ 12.50" becomes "$ 12.50", then
    // " 12.50", then "12.50". The first character goes whatever it is, so "12.50" without a sign
    // would read as 2.5.
    const std::string_view number = trimmed(engine::utf8::dropFirst(trimmed(text)));
    float value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole rest must be a number: "$1,250" stops at the comma and gives not-a-number.
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value))
        return std::numeric_limits<float>::quiet_NaN();
    return value;
}

void browserController::prodPressed() {
    if (onSelectedProduct.empty()) return;
    engine::Object* product = selected();
    engine::Object* row = product ? product->parent() : nullptr;
    engine::Object* label = row ? row->child(0) : nullptr;
    auto* text = label ? label->getComponent<engine::ui::Text>() : nullptr;
    if (!engine::guard(text != nullptr, "the browser read no price: the product's row has no text first",
                       "put the price text first in the row, before the product's button"))
        return;
    const float value = price(text->text);
    tell(std::isnan(value) ? fmt::format("product: no price in {}", engine::detail::quote(text->text))
                           : fmt::format("product: {}", value));
    onSelectedProduct.invoke(value);
}
