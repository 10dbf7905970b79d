// Outlines, materials and the sky, and the VR pointers.
#include "common/Fixture.h"
#include "common/YamlSource.h"
#include "engine/AssetTypes.h"
#include "engine/Material.h"
#include "engine/Outline.h"
#include "engine/VrInput.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::YamlSource;

namespace {

using PresentationTest = EngineTest;

// Compares two ways to switch an outline on: enabling it shows it fully at once, while
// highlightPermanently starts from 0 and fades in over time.
TEST_F(PresentationTest, OutlineShowsAtOnceOrFadesInWhenHighlighted) {
    auto& o = world().createObject("desk").addComponent<Outline>();
    EXPECT_EQ(o.visibility(), 1);
    o.setEnabled(false);
    EXPECT_EQ(o.visibility(), 0);
    o.highlightPermanently();
    EXPECT_TRUE(o.enabled());
    EXPECT_EQ(o.visibility(), 0);
    // Half visible after 0.25 seconds means the full fade takes half a second. The further 0.3
    // seconds go past its end, where the value must stop at exactly 1.
    advance(0.25f);
    EXPECT_NEAR(o.visibility(), 0.5f, 0.02f);
    advance(0.3f);
    EXPECT_EQ(o.visibility(), 1);
    o.highlightPermanently(); // already on: no fade back
    EXPECT_EQ(o.visibility(), 1);
    o.setEnabled(false);
    o.setEnabled(true); // plain switching on: no fade
    EXPECT_EQ(o.visibility(), 1);
}

TEST_F(PresentationTest, MaterialIsSharedAndReadFromItsAuthoredForm) {
    auto tex = std::make_shared<Texture>();
    tex->id = "wood";
    auto src = YamlSource::parse(R"(
floats: [{name: _Rotation, value: 2.5}]
colors: [{name: _Color, value: [1, 0, 0, 1]}]
textures: [{name: _MainTex, value: wood}]
)",
                                 {{"wood", tex}});
    FieldErrors errors;
    // Goes through the reader registered for the type name, as opposed to the direct call of
    // Material::read further down. The result has a general asset type and needs the cast.
    auto asset = (*AssetTypes::find("material"))(src, errors);
    auto m = std::dynamic_pointer_cast<Material>(asset);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getFloat("_Rotation"), 2.5f);
    EXPECT_EQ(m->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m->mainTexture(), tex);
    // Asking for a property the material lacks is harmless: a number reads as 0 and a texture as
    // null.
    EXPECT_EQ(m->getFloat("_Missing"), 0);
    EXPECT_EQ(m->getTexture("_EmissionMap"), nullptr);

    auto& sky = world().createObject("sky").addComponent<Skybox>();
    sky.material = m;
    // The material was assigned after the component was added. Switching the sky off and on makes
    // it hand that material to the world.
    sky.setEnabled(false);
    sky.setEnabled(true);
    ASSERT_EQ(world().skyMaterial, m);
    // Writes through the world's pointer and reads through m, which would still give 2.5 if the
    // sky held a copy.
    world().skyMaterial->setFloat("_Rotation", 5);
    EXPECT_EQ(m->getFloat("_Rotation"), 5); // one shared material

    // The short form fills the same properties as the long one: color becomes _Color and texture
    // becomes _MainTex.
    auto shorthand = YamlSource::parse("{color: [0, 1, 0, 1], texture: wood}", {{"wood", tex}});
    auto plain = Material::read(shorthand, errors);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getColor("_Color"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(plain->getTexture("_MainTex"), tex);

    // A value that is not a number makes the whole read fail with a null result and a recorded
    // error, instead of a material with that property left out.
    auto bad = YamlSource::parse("floats: [{name: _Rotation, value: fast}]");
    EXPECT_FALSE(Material::read(bad, errors));
    EXPECT_FALSE(errors.errors.empty());
}

TEST_F(PresentationTest, PointersReportWhatTheirRayHitsWhileEnabled) {
    Object& desk = world().createObject("desk");
    desk.transform().setPosition({0, 0, 5});
    desk.addComponent<BoxCollider>();
    Object& controller = world().createObject("controller");
    auto& laser = controller.addComponent<LaserPointer>();
    Object& head = world().createObject("head");
    head.transform().setEulerAngles({0, 180, 0}); // looking away
    auto& gaze = head.addComponent<GazePointer>();

    // Both pointers stand at the origin. The laser looks along z and meets the near face of the
    // desk at 5 - 0.5 = 4.5, while the gaze is turned the other way.
    EXPECT_EQ(laser.hitObject(), &desk);
    ASSERT_TRUE(laser.lastHit());
    EXPECT_NEAR(laser.lastHit()->distance, 4.5f, 1e-4f);
    EXPECT_EQ(gaze.hitObject(), nullptr);

    // One answer per frame, whatever moves in between.
    controller.transform().setEulerAngles({0, 90, 0});
    EXPECT_EQ(laser.hitObject(), &desk);
    // The new direction counts from the next frame on, so the step is what turns the answer to
    // null.
    step();
    EXPECT_EQ(laser.hitObject(), nullptr);
    controller.transform().setEulerAngles({0, 0, 0});
    head.transform().setEulerAngles({0, 0, 0});
    step();
    EXPECT_EQ(laser.hitObject(), &desk);
    EXPECT_EQ(gaze.hitObject(), &desk);

    // Disabling takes effect within the same frame, in spite of the answer already given for it.
    // Enabling again brings the desk back without a step.
    laser.setEnabled(false);
    EXPECT_EQ(laser.hitObject(), nullptr);
    laser.setEnabled(true);
    EXPECT_EQ(laser.hitObject(), &desk);
    // The desk is 4.5 away, out of reach for a length of 2. As with a turn, the change is checked
    // after a step.
    laser.maxLength = 2;
    step();
    EXPECT_EQ(laser.hitObject(), nullptr);
}

TEST_F(PresentationTest, TheTranscriptTellsOutlinesSwitchedOnAndOff) {
    Object& door = world().createObject("Door");
    auto& o = door.addComponent<Outline>();
    o.setEnabled(false);
    o.highlightPermanently();
    door.setActive(false); // the outline goes with its object
    door.setActive(true);
    Object& cup = world().createObject("Cup");
    cup.addComponent<Outline>();
    cup.destroy(); // gone with its object: nothing more to say
    step();
    // Door's lines come from adding the outline, disabling it, highlighting it, hiding the door
    // and showing it again. Cup adds one line when created and none when destroyed.
    EXPECT_EQ(lines("highlight"), (std::vector<std::string>{"on: Door", "off: Door", "on: Door", "off: Door",
                                                            "on: Door", "on: Cup"}));
}

} // namespace
