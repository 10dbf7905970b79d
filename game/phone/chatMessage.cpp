/*
 * Writes a message into a chat bubble and sizes the bubble by character count, not by measuring
 * the text. The measures are shared values of uiController, so they must be set before a message
 * is added.
 */
#include "phone/chatMessage.h"

#include "engine/Guard.h"
#include "engine/Utf8.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "hud/uiController.h"

#include <fmt/format.h>

void chatMessage::describe(engine::ClassBuilder<chatMessage>& c) { ENGINE_MESSAGES(c, addMessage); }

float chatMessage::height(std::size_t n) {
    const auto width = static_cast<std::size_t>(std::max(uiController::maxMessageWidth, 0));
    if (width == 0)
        engine::guardFailed("a chat bubble was sized as one line: the chat has no width per line",
                            "set uiController.chatMaxMessageBoxWidth to the characters of one line");
    // Whole division: with 20 characters per line, 19 give no extra line, 20 give one and 45 give
    // two. A width of 0 is kept out of the division.
    const std::size_t extra = width == 0 ? 0 : n / width;
    return static_cast<float>(uiController::chatBaseHeight) +
           static_cast<float>(uiController::chatLineHeight) * static_cast<float>(extra);
}

void chatMessage::addMessage(std::string mess) {
    engine::Object* holder = gameObject().child(0);
    auto* text = holder ? holder->getComponent<engine::ui::Text>() : nullptr;
    if (!text) {
        engine::guardFailed(
            fmt::format("chatMessage on {} shows nothing: its first child has no text", gameObject().path()),
            "give the bubble a first child with a Text");
        return;
    }
    // Counted before the move, which leaves mess without a dependable value.
    const std::size_t n = engine::utf8::characterCount(mess);
    text->text = std::move(mess);
    auto& rect = engine::ui::RectTransform::of(gameObject());
    // Strictly less, in step with height: a message of exactly the maximum keeps the bubble's
    // width and already gets a second line.
    const bool fits = static_cast<std::int64_t>(n) < uiController::maxMessageWidth;
    const float width = fits ? static_cast<float>(uiController::chatMargin) +
                                   static_cast<float>(uiController::charWidth) * static_cast<float>(n)
                             : rect.sizeDelta.x;
    rect.sizeDelta = {width, height(n)};
    gameObject().transform().setLocalScale({1, 1, 1});
}

void chatMessage::playerMessage(engine::Object* pmessage, std::string mess) {
    // addMessage takes over the string, so the count for the row's height is made first.
    const std::size_t n = engine::utf8::characterCount(mess);
    addMessage(std::move(mess));
    if (pmessage) engine::ui::RectTransform::of(*pmessage).sizeDelta.y = height(n);
}
