#include "phone/chatMessage.h"

#include "engine/Guard.h"
#include "engine/ui/Graphic.h"

#include <fmt/format.h>

void chatMessage::describe(engine::ClassBuilder<chatMessage>& c) { ENGINE_MESSAGES(c, addMessage); }

void chatMessage::addMessage(std::string mess) {
    engine::Object* holder = gameObject().child(0);
    auto* text = holder ? holder->getComponent<engine::ui::Text>() : nullptr;
    if (!text) {
        engine::guardFailed(
            fmt::format("chatMessage on {} shows nothing: its first child has no text", gameObject().path()),
            "give the bubble a first child with a Text");
        return;
    }
    text->text = std::move(mess);
}
