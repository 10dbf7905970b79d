#include "phone/chatMessage.h"

#include "engine/ui/Graphic.h"

void chatMessage::describe(engine::ClassBuilder<chatMessage>& c) { ENGINE_MESSAGES(c, addMessage); }

void chatMessage::addMessage(std::string mess) {
    engine::Object* holder = gameObject().child(0);
    auto* text = holder ? holder->getComponent<engine::ui::Text>() : nullptr;
    if (!text) {
        engine::log().warningf("chatMessage on {} shows nothing: its first child has no text. Fix: give the "
                               "bubble a first child with a Text",
                               gameObject().path());
        return;
    }
    text->text = std::move(mess);
}
