// The UI event system: hits under the pointer, pointer events, selection and the controls.
#include "common/Fixture.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/ui/Ui.h"

using namespace engine;
using namespace engine::ui;
using testing_support::EngineTest;

namespace {

// Records the pointer hooks it receives, as "name:hook".
std::vector<std::string> received;

// Overrides no drag hook, which lets a drag begun on such an object pass to a handler further up.
// The drag test relies on this.
class pointerProbe : public Behaviour {
    ENGINE_BEHAVIOUR(pointerProbe)
public:
    void onPointerEnter(PointerEvent&) override { note("enter"); }
    void onPointerExit(PointerEvent&) override { note("exit"); }
    void onPointerDown(PointerEvent&) override { note("down"); }
    void onPointerUp(PointerEvent&) override { note("up"); }
    void onPointerClick(PointerEvent&) override { note("click"); }

private:
    // The object's name is part of the entry, so one list shows the order of events across several
    // objects.
    void note(const char* what) { received.push_back(gameObject().name() + ":" + what); }
};
// Kept apart from pointerProbe so that a parent can take drags while its child takes presses.
// Entries carry no name, so use it on one object per test.
class dragProbe : public Behaviour {
    ENGINE_BEHAVIOUR(dragProbe)
public:
    void onBeginDrag(PointerEvent&) override { received.push_back("begin"); }
    // Logs the movement since the previous event; a whole number prints without a fraction, as in
    // "drag 15".
    void onDrag(PointerEvent& e) override { received.push_back(fmt::format("drag {}", e.delta.x)); }
    void onEndDrag(PointerEvent&) override { received.push_back("end"); }
};
// Receives authored message calls.
class callReceiver : public Behaviour {
    // Each receiver keeps its own list, unlike the probes' shared one, so a test can tell which
    // copy of an object was called.
    ENGINE_BEHAVIOUR(callReceiver)
public:
    std::vector<std::string> calls;
    static void describe(ClassBuilder<callReceiver>& c) {
        // Registers the methods under their names, which is how the call lists below reach them
        // from strings such as "clicked". A new receiver method has to be added here as well
        // before a call can name it.
        ENGINE_MESSAGES(c, clicked, numbered, changed, ended);
    }
    void clicked() { calls.push_back("clicked"); }
    void numbered(int n) { calls.push_back("numbered " + std::to_string(n)); }
    // The bool comes from the control: the toggle test authors this call with an empty argument
    // and still gets the new state.
    void changed(bool on) { calls.push_back(on ? "on" : "off"); }
    void ended(std::string text) { calls.push_back("ended " + text); }
};
class UiEventsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is a namespace variable that outlives a test, so entries from the previous one
        // must be dropped here.
        received.clear();
        // The canvas centre depends on this size: screen() adds half of it, (400, 300). Change
        // both together.
        world().screen = {800, 600};
        createEventSystem(world());
        canvasObject = &world().createObject("Canvas");
        canvasObject->addComponent<Canvas>();
    }
    // Positions are offsets from the parent's centre, with +y up, and the size spreads evenly
    // around them: at {20, 0} a width of 100 covers x from -30 to 70. Siblings created later lie
    // on top.
    Object& image(Object& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
        Object& o = world().createObject(name, &parent);
        auto& r = RectTransform::of(o);
        r.sizeDelta = size;
        r.setAnchoredPosition(at);
        o.addComponent<Image>();
        return o;
    }
    Object& image(const std::string& name, glm::vec2 at, glm::vec2 size) {
        return image(*canvasObject, name, at, size);
    }
    // Screen point of an anchored position on the canvas.
    static glm::vec2 screen(glm::vec2 anchored) { return anchored + glm::vec2(400, 300); }
    // The input is only stored by setPointer; the events go out during the frame that step() runs,
    // so each helper here costs one frame.
    void pointAt(glm::vec2 anchored) {
        world().input().setPointer(screen(anchored));
        step();
    }
    void press() {
        world().input().setPrimary(true);
        step();
    }
    void release() {
        world().input().setPrimary(false);
        step();
    }
    // Takes three frames, so the object is already hovered when the press arrives. That is why
    // enter comes before down in the recorded lists.
    void click(glm::vec2 anchored) {
        pointAt(anchored);
        press();
        release();
    }
    // Asks the event system directly without running a frame. No hooks fire, and anything that is
    // placed during a frame needs a step() first.
    std::vector<std::string> hitNames(glm::vec2 anchored) {
        std::vector<std::string> out;
        for (auto& h : EventSystem::current()->raycastAll(screen(anchored))) out.push_back(h.object->name());
        return out;
    }
    Object* canvasObject = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(UiEventsTest, RaycastListsEveryElementUnderThePointerTopMostFirst) {
    Object& back = image("Back", {0, 0}, {200, 200});
    image(back, "Child", {0, 0}, {50, 50});
    image("Front", {20, 0}, {100, 100});
    image("Elsewhere", {300, 0}, {50, 50});
    // x = 10 lies inside Front (-30 to 70), Child (-25 to 25) and Back (-100 to 100). A later
    // sibling comes before an earlier one and its children, and a child before its parent.
    EXPECT_EQ(hitNames({10, 0}), (Names{"Front", "Child", "Back"}));
    // Child ends at 25, so 60 is past it but still within Front and Back.
    EXPECT_EQ(hitNames({60, 0}), (Names{"Front", "Back"}));
    EXPECT_EQ(hitNames({-290, 0}), Names{});
}

TEST_F(UiEventsTest, RaycastSkipsWhatCannotBeHit) {
    image("Back", {0, 0}, {200, 200});
    image("Inactive", {0, 0}, {100, 100}).setActive(false);
    image("NoTarget", {0, 0}, {100, 100}).getComponent<Image>()->raycastTarget = false;
    Object& panel = image("Panel", {0, 0}, {100, 100});
    panel.addComponent<Animator>();
    // Hides the panel without deactivating it; its child must drop out of the hits too.
    setVisible(panel, false);
    image(panel, "InHiddenPanel", {0, 0}, {10, 10});
    Object& mask = image("Mask", {0, 0}, {20, 20});
    mask.addComponent<RectMask>();
    // With the mask's own image out of the hits, what remains of Mask is its clipping.
    mask.getComponent<Image>()->raycastTarget = false;
    image(mask, "Clipped", {0, 0}, {100, 100});
    // Clipped is 100 wide but is cut to the mask's -10 to 10, which still includes the centre. The
    // inactive, non-target and hidden elements are passed over.
    EXPECT_EQ(hitNames({0, 0}), (Names{"Clipped", "Back"}));
    // 30 is within Clipped's own rectangle but outside the mask, so the part that is cut away
    // cannot be hit.
    EXPECT_EQ(hitNames({30, 0}), (Names{"Back"}));
    setVisible(panel, true);
    // Shown again, the panel is hit at once, without a frame in between. Its child covers just -5
    // to 5 and is not under this point.
    EXPECT_EQ(hitNames({30, 0}), (Names{"Panel", "Back"}));
}

TEST_F(UiEventsTest, CanvasesOrderHitsBySortingOrder) {
    Object& upper = world().createObject("Upper");
    upper.addComponent<Canvas>().sortingOrder = 5;
    // Created before OnLower, so among plain siblings it would lie below. The canvas order of 5
    // puts it first.
    image(upper, "OnUpper", {0, 0}, {100, 100});
    image("OnLower", {0, 0}, {100, 100});
    EXPECT_EQ(hitNames({0, 0}), (Names{"OnUpper", "OnLower"}));
}

TEST_F(UiEventsTest, CameraCanvasesAreHitThroughTheirCamera) {
    Object& camObject = world().createObject("Camera");
    camObject.setTag("MainCamera");
    auto& cam = camObject.addComponent<Camera>();
    // A canvas in front of the camera that fills its view: screen pixels map as on an overlay.
    Object& screenCanvas = world().createObject("ScreenCanvas");
    auto& sc = screenCanvas.addComponent<Canvas>();
    sc.renderMode = RenderMode::ScreenSpaceCamera;
    // This canvas names its camera, while the world-space one below sets none.
    sc.worldCamera = &cam;
    sc.planeDistance = 5;
    sc.sortingOrder = 1;
    image(screenCanvas, "Corner", {300, 200}, {100, 100});
    // A world-space panel ten units ahead, turned towards the camera.
    Object& worldCanvas = world().createObject("WorldCanvas");
    worldCanvas.addComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    RectTransform::of(worldCanvas).sizeDelta = {4, 4};
    worldCanvas.transform().setPosition({0, 0, 10});
    image(worldCanvas, "Sign", {0, 0}, {2, 2});
    // hitNames runs no frame, so this step gives the canvases a chance to be placed for the camera
    // before the first query.
    step();
    // Corner covers 250 to 350 by 150 to 250, the same pixels it would have on an overlay canvas.
    EXPECT_EQ(hitNames({300, 200}), (Names{"Corner"}));
    EXPECT_EQ(hitNames({0, 0}), (Names{"Sign"}));
    EXPECT_EQ(hitNames({-300, 0}), Names{});
    camObject.transform().setEulerAngles({0, 90, 0}); // looking away from the sign
    // Needed after turning the camera, because the screen canvas has to be moved in front of it
    // again before it can be hit.
    step();
    EXPECT_EQ(hitNames({0, 0}), Names{});
    EXPECT_EQ(hitNames({300, 200}), (Names{"Corner"})); // the screen canvas follows its camera
}

TEST_F(UiEventsTest, EnterAndExitFollowTheHoveredChain) {
    Object& panel = image("Panel", {0, 0}, {200, 200});
    panel.addComponent<pointerProbe>();
    Object& inner = image(panel, "Inner", {50, 0}, {50, 50});
    inner.addComponent<pointerProbe>();
    pointAt({-50, 0});
    // Inner covers 25 to 75 and is a child of Panel, so Panel stays in the hovered chain and gets
    // neither an exit nor a second enter.
    pointAt({50, 0});
    pointAt({-50, 0});
    pointAt({300, 0});
    EXPECT_EQ(received, (Names{"Panel:enter", "Inner:enter", "Inner:exit", "Panel:exit"}));
}

TEST_F(UiEventsTest, AClickNeedsDownAndUpOnTheSameObject) {
    Object& a = image("A", {-100, 0}, {50, 50});
    a.addComponent<pointerProbe>();
    Object& b = image("B", {100, 0}, {50, 50});
    b.addComponent<pointerProbe>();
    click({-100, 0});
    EXPECT_EQ(received, (Names{"A:enter", "A:down", "A:up", "A:click"}));
    // The pointer still rests on A, so the next press brings no new enter.
    received.clear();
    press();
    pointAt({100, 0});
    release();
    // The release goes to the object that took the press, even though the pointer is over B by
    // then. Neither object gets a click.
    EXPECT_EQ(received, (Names{"A:down", "A:exit", "B:enter", "A:up"}));
}

TEST_F(UiEventsTest, APressOnAChildGoesToTheFirstHandlerAbove) {
    Object& button = image("Button", {0, 0}, {100, 40});
    button.addComponent<pointerProbe>();
    // Label lies on top and has no hooks, so it is what the pointer hits while Button is what must
    // be told.
    image(button, "Label", {0, 0}, {80, 20});
    click({0, 0});
    EXPECT_EQ(received, (Names{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

TEST_F(UiEventsTest, ButtonsSendTheirAuthoredCallsThenTheirListeners) {
    Object& target = world().createObject("Target");
    auto& receiver = target.addComponent<callReceiver>();
    Object& o = image("Button", {0, 0}, {100, 40});
    auto& button = o.addComponent<Button>();
    // Each entry holds a target, a method name and an argument. Entries run in list order, and
    // Value(3) arrives as the int that numbered() takes.
    button.clickCalls = {{&target, "clicked", {}}, {&target, "numbered", Value(3)}};
    int listened = 0;
    // The address of the counter serves as the subscriber's key. The listener captures locals by
    // reference, so it must not be called after this test body ends.
    button.onClick.subscribe(SubscriberKey{{}, &listened, {}}, [&] {
        receiver.calls.push_back("listener");
        ++listened;
    });
    click({0, 0});
    EXPECT_EQ(receiver.calls, (Names{"clicked", "numbered 3", "listener"}));
    button.setInteractable(false);
    click({0, 0});
    // Neither the listener nor the authored calls react to a click on a disabled button.
    EXPECT_EQ(listened, 1);
}

TEST_F(UiEventsTest, ButtonColoursFollowItsState) {
    Object& o = image("Button", {0, 0}, {100, 40});
    auto& button = o.addComponent<Button>();
    Image& img = *o.getComponent<Image>();
    pointAt({0, 0});
    // The colours are compared exactly after one frame, so a tint that faded in over time would
    // fail here.
    EXPECT_EQ(img.tint, button.colors.highlightedColor);
    press();
    EXPECT_EQ(img.tint, button.colors.pressedColor);
    release();
    pointAt({300, 0});
    // The press also selected the button, so after the pointer leaves it shows the selected colour
    // and not the normal one.
    EXPECT_EQ(img.tint, button.colors.selectedColor);
    button.setInteractable(false);
    // Disabling takes effect inside the call, with no step() before the check, and outranks the
    // selected colour.
    EXPECT_EQ(img.tint, button.colors.disabledColor);
}

TEST_F(UiEventsTest, PressingSelectsAndPressingElsewhereDeselects) {
    Object& a = image("A", {-100, 0}, {50, 50});
    a.addComponent<Button>();
    image("Plain", {100, 0}, {50, 50});
    auto* es = EventSystem::current();
    click({-100, 0});
    EXPECT_EQ(es->currentSelectedGameObject(), &a);
    // Plain can be hit but has no control, so pressing it clears the selection just as pressing
    // empty space does.
    click({100, 0});
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
    click({-100, 0});
    // Nothing lies under this point. The click before it selects A again, so that there is a
    // selection to lose.
    click({300, 300});
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
}

TEST_F(UiEventsTest, DraggingStartsPastTheThresholdAndCancelsTheClick) {
    Object& view = image("View", {0, 0}, {300, 300});
    view.addComponent<dragProbe>();
    // The button covers x from -50 to 50, so the pointer never leaves it during the drag. The
    // early "Button:up" therefore comes from the drag starting and not from an exit.
    Object& button = image(view, "Button", {0, 0}, {100, 40});
    button.addComponent<pointerProbe>();
    pointAt({0, 0});
    press();
    pointAt({5, 0}); // under the threshold
    pointAt({20, 0});
    pointAt({20, 0}); // no movement, no drag event
    pointAt({30, 0});
    release();
    // The first drag event reports 15, the step from 5 to 20, and not the 20 since the press.
    // Button gets its up when the drag begins, so the later release brings it no click.
    EXPECT_EQ(received,
              (Names{"Button:enter", "Button:down", "begin", "Button:up", "drag 15", "drag 10", "end"}));
}

TEST_F(UiEventsTest, TogglesFlipOnClickAndTellTheirListeners) {
    Object& target = world().createObject("Target");
    auto& receiver = target.addComponent<callReceiver>();
    Object& o = image("Box", {0, 0}, {30, 30});
    Object& mark = image(o, "Mark", {0, 0}, {20, 20});
    auto& toggle = o.addComponent<Toggle>();
    // The mark must be assigned before the state is set below, because setting the state is what
    // updates its alpha.
    toggle.graphic = mark.getComponent<Image>();
    toggle.changeCalls = {{&target, "changed", {}}};
    // Changes state and mark but makes no call, which is why the receiver's list starts with "on"
    // from the first click.
    toggle.setIsOnWithoutNotify(false);
    EXPECT_EQ(mark.getComponent<Image>()->tint.w, 0);
    click({0, 0});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(mark.getComponent<Image>()->tint.w, 1);
    click({0, 0});
    toggle.setInteractable(false);
    // The third click meets a disabled toggle, so the state stays off and nothing is reported.
    click({0, 0});
    EXPECT_EQ(receiver.calls, (Names{"on", "off"}));
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(UiEventsTest, InputFieldsTakeTypedTextWhileSelected) {
    Object& target = world().createObject("Target");
    auto& receiver = target.addComponent<callReceiver>();
    Object& o = image("Field", {0, 0}, {200, 30});
    Object& shown = world().createObject("Text", &o);
    auto& text = shown.addComponent<Text>();
    auto& field = o.addComponent<InputField>();
    field.textComponent = &text;
    field.characterLimit = 6;
    field.contentType = ContentType::Password;
    field.endEditCalls = {{&target, "ended", {}}};
    // Typed before the field is selected, so it is dropped. It is not held back and delivered on
    // focus either.
    world().input().typeText("ignored");
    step();
    EXPECT_EQ(field.text(), "");
    click({0, 0});
    EXPECT_TRUE(field.isFocused());
    world().input().typeText("héllo world");
    step();
    // The limit counts characters and not bytes: "héllo " is six characters but seven bytes in
    // UTF-8. The rest of the typed text is cut off.
    EXPECT_EQ(field.text(), "héllo ");
    // The mask also counts characters, one star for each. The shown text is separate from
    // field.text(), which keeps the real value.
    EXPECT_EQ(text.text, "******");
    world().input().pressKey("backspace");
    step();
    EXPECT_EQ(field.text(), "héllo");
    world().input().pressKey("Return");
    step();
    EXPECT_FALSE(field.isFocused());
    // Return ends the edit and drops the focus. The call receives the real text, not the stars.
    EXPECT_EQ(receiver.calls, (Names{"ended héllo"}));
}

TEST_F(UiEventsTest, NumberFieldsKeepOnlyNumbers) {
    Object& o = image("Field", {0, 0}, {200, 30});
    auto& field = o.addComponent<InputField>();
    field.contentType = ContentType::DecimalNumber;
    // Gives the field the focus without a pointer click.
    field.select();
    world().input().typeText("-1a2.5.3-");
    step();
    // The letter goes, the second point goes because one is already there, and the last minus goes
    // because it is not at the start: "-1a2.5.3-" leaves "-12.53".
    EXPECT_EQ(field.text(), "-12.53");
}

TEST_F(UiEventsTest, AButtonClickedByNameClicksWhereverThePointerIs) {
    Object& target = world().createObject("Target");
    auto& receiver = target.addComponent<callReceiver>();
    Object& o = image("Button", {200, 0}, {50, 50});
    auto& button = o.addComponent<Button>();
    button.clickCalls = {{&target, "clicked", {}}};
    Object& label = image(o, "Label", {0, 0}, {20, 20});
    pointAt({-300, 0});
    // The id is the label's, which has no control, so the click has to climb to the button above
    // it, as a pointer click would.
    world().input().clickUi(label.id());
    step();
    EXPECT_EQ(receiver.calls, Names{"clicked"});
    // A click by id selects the button too, although the pointer is over empty space.
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &o);
    button.setInteractable(false);
    world().input().clickUi(o.id());
    step();
    EXPECT_EQ(receiver.calls, Names{"clicked"});
}

TEST_F(UiEventsTest, ACopiedButtonCallsIntoItsCopy) {
    Object& tmpl = image("Row", {0, 0}, {100, 40});
    tmpl.addComponent<callReceiver>();
    // The call targets the object that holds the button. Such a reference inside the copied object
    // must point to the copy afterwards.
    tmpl.addComponent<Button>().clickCalls = {{&tmpl, "clicked", {}}};
    // The copy has the same place and size as its template, so the template is switched off to
    // keep it from taking the click. The copy starts inactive as well and is switched on below.
    tmpl.setActive(false);
    Object& copy = world().instantiate(tmpl, canvasObject);
    copy.setActive(true);
    EXPECT_EQ(copy.getComponent<Button>()->clickCalls[0].target.get(), &copy);
    click({0, 0});
    EXPECT_EQ(copy.getComponent<callReceiver>()->calls, Names{"clicked"});
}

TEST_F(UiEventsTest, ClassesKnowWhichPointerHooksTheyOverride) {
    const ClassInfo& probe = pointerProbe::staticClassInfo();
    EXPECT_TRUE(probe.handles(PointerHook::Click));
    EXPECT_FALSE(probe.handles(PointerHook::Drag));
    // The answer covers hooks overridden in a base class, not just in the class itself.
    EXPECT_TRUE(Button::staticClassInfo().handles(PointerHook::Enter)); // inherited from Selectable
    EXPECT_FALSE(Image::staticClassInfo().handles(PointerHook::Down));
    // Looks the controls up by the names they are registered under, so renaming a class fails
    // here.
    for (const char* name : {"RectTransform", "Canvas", "Text", "Image", "Button", "Toggle", "InputField",
                             "ScrollView", "RectMask", "VerticalLayout", "EventSystem", "TouchMouseInput"})
        EXPECT_NE(ClassRegistry::find(name), nullptr) << name;
}

TEST_F(UiEventsTest, OnlyTheFirstEnabledEventSystemIsCurrent) {
    EventSystem* first = EventSystem::current();
    // SetUp already made one event system, so this is the second, and creating it must not take
    // over.
    Object& second = createEventSystem(world());
    EXPECT_EQ(EventSystem::current(), first);
    first->gameObject().setActive(false);
    // The change shows at once, without a frame, so code that keeps the pointer from current()
    // across an activation change may hold the wrong system.
    EXPECT_EQ(EventSystem::current(), second.getComponent<EventSystem>());
}

} // namespace
