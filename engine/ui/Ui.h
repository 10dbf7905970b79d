#pragma once
// The UI layer: canvases of rectangles with texts, images and controls, and the event system
// that delivers the pointer to them. Everything here is plain state a front end can draw.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MessageCall.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
