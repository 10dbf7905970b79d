/*
 * Swaps the picture on another object's shape by building a changed material first and handing it
 * to the shape last.
 */
#include "assessment/switchTexture.h"

#include "assessment/answerManager.h"
#include "engine/Guard.h"
#include "engine/Shape.h"

#include <fmt/format.h>

void switchTexture::rightAnswerUpdate() {
    engine::Object* target = objectToSwitch.get();
    // An unset reference and an object without a shape both leave this null; the log text below
    // tells the two apart.
    auto* shape = target ? target->getComponent<engine::Shape>() : nullptr;
    if (!engine::guard(shape != nullptr,
                       fmt::format("switchTexture on {} switched nothing: {}", gameObject().path(),
                                   target ? target->name() + " has no shape" : "`objectToSwitch` is not set"),
                       "set objectToSwitch to an object with a Shape"))
        return;
    // Its own copy: the material is shared, and only this object changes.
    auto material = shape->material ? std::make_shared<engine::Material>(*shape->material)
                                    : std::make_shared<engine::Material>();
    // A null image goes into both slots as well and is reported as "nothing".
    material->setTexture("_MainTex", image);
    material->setTexture("_EmissionMap", image);
    shape->material = material;
    answerManager::shows(fmt::format("picture: {} shows {}", target->name(), image ? image->id : "nothing"));
}
