#include "assessment/switchTexture.h"

#include "assessment/answerManager.h"
#include "engine/Guard.h"
#include "engine/Renderer.h"

#include <fmt/format.h>

void switchTexture::rightAnswerUpdate() {
    engine::Object* target = objectToSwitch.get();
    auto* renderer = target ? target->getComponent<engine::Renderer>() : nullptr;
    if (!engine::guard(
            renderer != nullptr,
            fmt::format("switchTexture on {} switched nothing: {}", gameObject().path(),
                        target ? target->name() + " has no renderer" : "`objectToSwitch` is not set"),
            "set objectToSwitch to an object with a Renderer"))
        return;
    engine::Material& material = renderer->ownMaterial();
    material.setTexture("_MainTex", image);
    material.setTexture("_EmissionMap", image);
    answerManager::shows(fmt::format("picture: {} shows {}", target->name(), image ? image->id : "nothing"));
}
