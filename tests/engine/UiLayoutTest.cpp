// The UI layer's rectangles, canvases, layouts and scroll views.
#include "common/Fixture.h"
#include "engine/ui/Ui.h"

using namespace engine;
using namespace engine::ui;
using testing_support::EngineTest;

namespace {

// No event system is created here; these tests read rectangles directly and send no input.
class UiLayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world().screen = {800, 600};
    }
    // Returns the object and not the component, since the elements are created as its children.
    Object& canvas(RenderMode mode = RenderMode::ScreenSpaceOverlay) {
        Object& o = world().createObject("Canvas");
        o.addComponent<Canvas>().renderMode = mode;
        return o;
    }
    // Anchors and pivot are left at their defaults, which centre the element on its parent, so {0,
    // 0} is the parent's middle. Tests that change them do so on the returned reference.
    RectTransform& rect(Object& parent, const std::string& name, glm::vec2 size, glm::vec2 at = {0, 0}) {
        Object& o = world().createObject(name, &parent);
        auto& r = RectTransform::of(o);
        r.sizeDelta = size;
        r.setAnchoredPosition(at);
        return r;
    }
};

TEST_F(UiLayoutTest, AnOverlayCanvasPutsElementsAtTheirScreenPixels) {
    Object& c = canvas();
    auto& centred = rect(c, "Centred", {100, 50}, {10, 20});
    // No position is given, because anchors and pivot change right below and an offset means
    // something else once they have.
    auto& corner = rect(c, "Corner", {40, 40});
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.pivot = {1, 1};
    corner.setAnchoredPosition3D({-5, -5, 3});
    // Half the screen plus the offset: 400 + 10 and 300 + 20. On an overlay canvas one world unit
    // is one pixel, with the origin at the bottom left.
    EXPECT_EQ(centred.transform().position(), glm::vec3(410, 320, 0));
    // Anchor and pivot are both the top right corner, so this is (800 - 5, 600 - 5), and z passes
    // through unchanged.
    EXPECT_EQ(corner.transform().position(), glm::vec3(795, 595, 3));
    auto corners = corner.worldCorners();
    // Corner 0 is the bottom left: 40 less than the pivot on both axes.
    EXPECT_EQ(corners[0], glm::vec3(755, 555, 3));
    EXPECT_TRUE(centred.containsScreenPoint({455, 340}));
    // The element spans x from 360 to 460, so 461 misses by one pixel while 455 above is inside.
    EXPECT_FALSE(centred.containsScreenPoint({461, 340}));
}

TEST_F(UiLayoutTest, StretchedAnchorsFollowTheParentAndTheScreen) {
    Object& c = canvas();
    // Where the anchors are apart, the size is an addition to the span between them, so -20 means
    // 20 less than the parent's width. Where they meet, as in y, it is the size itself.
    auto& band = rect(c, "Band", {-20, 30});
    band.anchorMin = {0, 0.5f};
    band.anchorMax = {1, 0.5f};
    // 800 - 20 = 780, read right after the anchors change and without a frame.
    EXPECT_EQ(band.size(), glm::vec2(780, 30));
    world().screen = {1000, 600};
    step(); // canvases refresh after the updates
    EXPECT_EQ(band.size(), glm::vec2(980, 30));
    EXPECT_EQ(band.transform().position(), glm::vec3(500, 300, 0));
}

TEST_F(UiLayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
    Object& c = canvas();
    auto& panel = rect(c, "Panel", {200, 200}, {0, 0});
    auto& item = rect(panel.gameObject(), "Item", {20, 20}, {0, 0});
    item.transform().setPosition({450, 310, 0});
    // The panel's centre is at (400, 300), so the world position (450, 310) turns into the offset
    // (50, 10). The two values must agree, or the next refresh would put the item back at its old
    // place.
    EXPECT_EQ(item.anchoredPosition(), glm::vec2(50, 10));
    step();
    EXPECT_EQ(item.transform().position(), glm::vec3(450, 310, 0)); // a refresh keeps it there
    // Re-parenting without keeping the world pose keeps the anchored position.
    auto& other = rect(c, "Other", {100, 100}, {-200, 0});
    item.gameObject().setParent(&other.gameObject(), WorldPosition::Reset);
    step();
    EXPECT_EQ(item.anchoredPosition(), glm::vec2(50, 10));
    // Other's centre is at (200, 300), and the kept offset of (50, 10) is now measured from there.
    EXPECT_EQ(item.transform().position(), glm::vec3(250, 310, 0));
}

TEST_F(UiLayoutTest, ACopyOfAnElementKeepsItsAnchoredPlace) {
    Object& c = canvas();
    auto& tmpl = rect(c, "Template", {20, 20}, {30, 40});
    auto& list = rect(c, "List", {100, 100}, {-100, 0});
    // The copy takes over the offset and not the world position: List's centre is (300, 300), so
    // the copy lands at (330, 340) while the template is at (430, 340).
    Object& copy = world().instantiate(tmpl.gameObject(), &list.gameObject());
    EXPECT_EQ(copy.getComponent<RectTransform>()->anchoredPosition(), glm::vec2(30, 40));
    EXPECT_EQ(copy.transform().position(), glm::vec3(330, 340, 0));
}

TEST_F(UiLayoutTest, AVerticalLayoutStacksActiveChildrenFromTheTop) {
    Object& c = canvas();
    auto& list = rect(c, "List", {200, 0});
    auto& layout = list.gameObject().addComponent<VerticalLayout>();
    // As the checks below show, the first two values are the side margins and the last two those
    // at top and bottom.
    layout.padding = {5, 5, 10, 10};
    layout.spacing = 4;
    layout.childControlWidth = true;
    layout.fitHeight = true;
    auto& a = rect(list.gameObject(), "A", {0, 30});
    auto& hidden = rect(list.gameObject(), "Hidden", {0, 500});
    // An inactive child takes neither height nor spacing. If it counted, the list would grow by
    // 504.
    hidden.gameObject().setActive(false);
    auto& b = rect(list.gameObject(), "B", {0, 50});
    // Lays the tree out at once, so the sizes can be read without running a frame.
    refreshLayout(c);
    EXPECT_FLOAT_EQ(list.size().y, 10 + 30 + 4 + 50 + 10);
    // The child's own width is 0; the layout gives it the list's 200 less 5 on each side. Its
    // height stays its own.
    EXPECT_EQ(a.size(), glm::vec2(190, 30));
    // The pivot is in the middle, so the top edge is half the fitted height of 104 above the
    // position. Fitting thus moves the top edge too, and it has to be read after the layout.
    float top = list.transform().position().y + list.size().y / 2;
    EXPECT_FLOAT_EQ(a.worldCorners()[1].y, top - 10);
    EXPECT_FLOAT_EQ(b.worldCorners()[1].y, top - 10 - 30 - 4);
    EXPECT_FLOAT_EQ(b.worldCorners()[1].x, list.worldCorners()[1].x + 5);
}

TEST_F(UiLayoutTest, AScrollViewScrollsItsContentToTheBottomAndBack) {
    Object& c = canvas();
    auto& view = rect(c, "View", {200, 100});
    view.gameObject().addComponent<RectMask>();
    auto& scroll = view.gameObject().addComponent<ScrollView>();
    auto& content = rect(view.gameObject(), "Content", {0, 0});
    // The content hangs from the view's top edge: anchors and pivot are at the top, so it grows
    // downwards as lines are added, and offset 0 means the tops meet.
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    content.setAnchoredPosition({0, 0});
    auto& layout = content.gameObject().addComponent<VerticalLayout>();
    layout.fitHeight = true;
    scroll.content = &content;
    for (int i = 0; i < 5; ++i) rect(content.gameObject(), "Line" + std::to_string(i), {200, 60});
    // 1 is the top and 0 the bottom.
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    scroll.scrollToBottom();
    // Five lines of 60. No step() or refreshLayout() was called, so scrollToBottom() has to bring
    // the layout up to date before it can know how far to go.
    EXPECT_FLOAT_EQ(content.size().y, 300);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0, 1e-5);
    // The content is 200 taller than the view and has moved up by that much, so the bottom edges
    // meet.
    EXPECT_NEAR(content.worldCorners()[0].y, view.worldCorners()[0].y, 1e-3);
    scroll.scrollToTop();
    EXPECT_NEAR(content.worldCorners()[1].y, view.worldCorners()[1].y, 1e-3);
}

TEST_F(UiLayoutTest, ShortContentStaysAtTheTop) {
    Object& c = canvas();
    auto& view = rect(c, "View", {200, 100});
    auto& scroll = view.gameObject().addComponent<ScrollView>();
    // 40 high in a view of 100, so there is no distance to scroll.
    auto& content = rect(view.gameObject(), "Content", {200, 40});
    content.anchorMin = content.anchorMax = {0.5f, 1};
    content.pivot = {0.5f, 1};
    content.setAnchoredPosition({0, 0});
    scroll.content = &content;
    // Lining up the bottom edges would pull the content 60 down from the top. It stays put
    // instead, and the position still reads 1.
    scroll.scrollToBottom();
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    EXPECT_NEAR(content.worldCorners()[1].y, view.worldCorners()[1].y, 1e-3);
}

} // namespace
