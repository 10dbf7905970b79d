// Every kind of load error is reported as "file:line:col: object path: field: message", and
// loading goes on to collect every error of a level.
#include "engine/Engine.h"
#include "level/Support.h"
#include "timeline/hangonForSeconds.h"

using namespace engine;
using testing_support::ScratchFolder;

namespace {

// A behaviour that refers to another behaviour, as some step behaviours do.
class refersToWait : public Behaviour {
    ENGINE_BEHAVIOUR(refersToWait)
public:
    // Written in a scene as an object's path. It fails in two ways that the cases below tell
    // apart: no object has the path, or the object has no hangonForSeconds.
    Ref<hangonForSeconds> wait;
    static void describe(ClassBuilder<refersToWait>& c) { ENGINE_FIELDS(c, wait); }
};
// Keeps the order of the errors, so comparing the result with a list checks number, order and
// wording at once.
std::vector<std::string> texts(const ContentErrors& errors) {
    std::vector<std::string> out;
    for (auto& e : errors) out.push_back(e.text());
    return out;
}

// Loads a scene from memory, without a folder on disk. The name scene.yaml only serves as the
// start of each message. An empty result means that the scene loaded.
std::vector<std::string> sceneErrors(const std::string& text) {
    auto level = Level::fromSceneText(text, "scene.yaml");
    return level ? std::vector<std::string>{} : texts(level.error());
}

// One faulty scene and the full text of the single error it must give. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores, as
// GoogleTest demands.
struct SceneCase {
    const char* name;
    const char* text;
    const char* error;
};

// Holds no state of its own; it only passes a SceneCase to the test body.
class SceneErrors : public ::testing::TestWithParam<SceneCase> {};

// Compares with a list of exactly one error, so a case also fails if its mistake causes a second,
// follow-on message.
TEST_P(SceneErrors, NameFileLineColumnObjectAndField) {
    EXPECT_EQ(sceneErrors(GetParam().text), std::vector<std::string>{GetParam().error});
}

// Lines and columns count from 1. An unknown key is reported where the key starts and a bad value
// where the value starts: in "      - hangonForSeconds: {waitFr: 2}" the key waitFr is at column
// 28, while in {waitFor: soon} the word soon is at 37. List items are counted from 0, so
// timeLine[1] is the second one, B/Step at column 49. Something that is absent is placed at the
// start of its owner (MissingName, AssetRequiredField), and text that ends too early at the end of
// the input, as in NotYaml at 2:1. A new case needs its position counted in the unescaped text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneErrors,
    ::testing::Values(
        SceneCase{"UnknownComponent", "objects:\n  - name: Door\n    components: [doorOpener]\n",
                  "scene.yaml:3:18: Door: components: unknown component \"doorOpener\""},
        SceneCase{
            "UnknownField",
            "objects:\n  - name: Wait\n    components:\n      - hangonForSeconds: {waitFr: 2}\n",
            "scene.yaml:4:28: Wait: hangonForSeconds.waitFr: unknown field (hangonForSeconds has waitFor)"},
        SceneCase{"WrongType",
                  "objects:\n  - name: Wait\n    components:\n      - hangonForSeconds: {waitFor: soon}\n",
                  "scene.yaml:4:37: Wait: hangonForSeconds.waitFor: expected a number, got \"soon\""},
        SceneCase{"NotFinite",
                  "objects:\n  - name: Wait\n    components:\n      - hangonForSeconds: {waitFor: .nan}\n",
                  "scene.yaml:4:37: Wait: hangonForSeconds.waitFor: expected a number, got \".nan\""},
        SceneCase{
            "EnumValue",
            "objects:\n  - name: T\n    components:\n      - timeLineController: {jumpTo: Sometimes}\n",
            "scene.yaml:4:38: T: timeLineController.jumpTo: expected one of useStartAtValue, FromStart, "
            "got \"Sometimes\""},
        SceneCase{
            "IntegerRange",
            "objects:\n  - name: T\n    components:\n      - timeLineController: {startAt: 99999999999}\n",
            "scene.yaml:4:39: T: timeLineController.startAt: expected a whole number from -2147483648 to "
            "2147483647, got \"99999999999\""},
        SceneCase{
            "WrongObjectKey", "objects:\n  - name: Door\n    colour: red\n",
            "scene.yaml:3:5: Door: colour: unknown key (an object has name, tag, active, layer, position, "
            "rotation, scale, components, children)"},
        SceneCase{"TransformType", "objects:\n  - name: Door\n    position: [1, 2]\n",
                  "scene.yaml:3:15: Door: position: expected a vector of 3 numbers, got a list"},
        SceneCase{"MissingName", "objects:\n  - tag: door\n", "scene.yaml:2:5: an object needs a name"},
        SceneCase{
            "DanglingReference",
            "objects:\n  - name: T\n    components:\n      - timeLineController: {timeLine: [Welcom]}\n",
            "scene.yaml:4:41: T: timeLineController.timeLine[0]: dangling reference: no object \"Welcom\" in "
            "this scene"},
        SceneCase{"DanglingChildPath",
                  "objects:\n  - name: Door\n  - name: R\n    components:\n      - refersToWait: {wait: "
                  "Door/Knob}\n",
                  "scene.yaml:5:30: R: refersToWait.wait: dangling reference: no object \"Door/Knob\" in "
                  "this scene"},
        SceneCase{
            "ReferenceToAnObjectWithoutThatBehaviour",
            "objects:\n  - name: Door\n  - name: R\n    components:\n      - refersToWait: {wait: Door}\n",
            "scene.yaml:5:30: R: refersToWait.wait: dangling reference: \"Door\" has no hangonForSeconds"},
        SceneCase{"AmbiguousReference",
                  "objects:\n  - name: Door\n  - name: Door\n  - name: T\n    components:\n"
                  "      - timeLineController: {timeLine: [Door]}\n",
                  "scene.yaml:6:41: T: timeLineController.timeLine[0]: reference \"Door\" is ambiguous: 2 "
                  "objects have "
                  "that path"},
        SceneCase{
            "DuplicateStepTemplateName",
            "objects:\n  - name: A\n    children: [{name: Step}]\n  - name: B\n    children: [{name: Step}]\n"
            "  - name: T\n    components:\n      - timeLineController: {timeLine: [A/Step, B/Step]}\n",
            "scene.yaml:8:49: T: timeLineController.timeLine[1]: duplicate step-template name \"Step\" (also "
            "item 0)"},
        SceneCase{"DanglingAsset",
                  "objects:\n  - name: Line\n    components:\n      - speechScript: {speech: hello}\n",
                  "scene.yaml:4:32: Line: speechScript.speech: dangling reference: no asset \"hello\""},
        SceneCase{"AssetOfAnotherType",
                  "assets:\n  - picture: hello\nobjects:\n  - name: Line\n    components:\n"
                  "      - speechScript: {speech: hello}\n",
                  "scene.yaml:6:32: Line: speechScript.speech: expected a clip, got the picture \"hello\""},
        SceneCase{"AssetField", "assets:\n  - clip: hello\n    length: long\n",
                  "scene.yaml:3:13: clip \"hello\": length: expected a number, got \"long\""},
        SceneCase{"AssetRequiredField", "assets:\n  - clip: hello\n",
                  "scene.yaml:2:5: clip \"hello\": a clip needs its length in seconds"},
        SceneCase{"UnknownAssetField", "assets:\n  - clip: a\n    length: 1\n    volume: 2\n",
                  "scene.yaml:4:5: clip \"a\": volume: unknown field of a clip"},
        SceneCase{
            "UnknownAssetType", "assets:\n  - sound: a\n",
            "scene.yaml:2:5: assets: an asset starts with its type and id (animation, animator, clip, font, "
            "material, mesh, picture, texture)"},
        SceneCase{
            "AssetNamingAnAssetOfAnotherType",
            "assets:\n  - material: paint\n    texture: logo\n  - picture: logo\n",
            "scene.yaml:3:14: material \"paint\": texture: expected a texture, got the picture \"logo\""},
        SceneCase{"DuplicateAsset", "assets:\n  - clip: a\n    length: 1\n  - picture: a\n",
                  "scene.yaml:4:14: picture: duplicate asset id \"a\""},
        SceneCase{"RepeatedKey", "objects:\n  - name: Door\n    tag: a\n    tag: b\n",
                  "scene.yaml:4:5: Door: \"tag\" is set twice"},
        SceneCase{"NotYaml", "objects: [a, b\n",
                  "scene.yaml:2:1: not valid YAML: end of sequence flow not found"},
        SceneCase{"NotAScene", "- just\n- a list\n",
                  "scene.yaml:1:1: expected a scene (a map with objects and assets), got a list"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST belongs to the suite SceneErrors, apart from the parameterised Kinds/SceneErrors,
// and takes no parameter. The five errors are the unknown component nothing, the text x for
// waitFor, the unknown field other, the value maybe for active, and the dangling A/C. A/B is not
// among them: B stays available to references although one of its own keys is wrong.
TEST(SceneErrors, LoadingGoesOnToCollectEveryError) {
    auto errors = sceneErrors("objects:\n"
                              "  - name: A\n"
                              "    components: [nothing, hangonForSeconds: {waitFor: x, other: 1}]\n"
                              "    children:\n"
                              "      - name: B\n"
                              "        active: maybe\n"
                              "  - name: T\n"
                              "    components:\n"
                              "      - timeLineController: {timeLine: [A/B, A/C]}\n");
    EXPECT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
}

// The counterpart to the cases above, covering forms that must stay accepted: a reference to an
// inactive object, a reference to a disabled behaviour, one object used both as a step and as a
// reference target, and jumpTo given as the number 1 where the EnumValue case lists names.
TEST(SceneErrors, AValidSceneHasNone) {
    EXPECT_EQ(sceneErrors("objects:\n"
                          "  - name: Step\n"
                          "    active: false\n"
                          "    components: [{hangonForSeconds: {waitFor: 2, enabled: false}}]\n"
                          "  - name: R\n"
                          "    components: [{refersToWait: {wait: Step}}]\n"
                          "  - name: T\n"
                          "    components: [{timeLineController: {timeLine: [Step], jumpTo: 1}}]\n"),
              std::vector<std::string>{});
}

// Level folders: the level file, missing scenes and unreadable files.
class LevelErrors : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own folder and
    // sees no files of another.
    ScratchFolder dir;
    // Loads the folder as it is at the time of the call, so a test has to write its files first.
    // As with sceneErrors, an empty result means success.
    std::vector<std::string> errors() {
        auto level = Level::load(dir.path());
        return level ? std::vector<std::string>{} : texts(level.error());
    }
    // Errors of a level folder carry the full path of the file, and the scratch folder's location
    // is only known at run time, so expected texts are put together with this.
    std::string file(const std::string& name) { return (dir.path() / name).string(); }
};

TEST_F(LevelErrors, MissingSceneFile) {
    dir.write("level.yaml", "firstScene: boot\nscenes:\n  boot: boot.yaml\n  menu: menu.yaml\n");
    dir.write("boot.yaml", "objects: []\n");
    EXPECT_EQ(errors(), std::vector<std::string>{file("level.yaml") +
                                                 ":4:9: scenes.menu: missing scene \"menu\": "
                                                 "there is no file " +
                                                 file("menu.yaml")});
}

// The empty boot.yaml is a valid scene, which leaves the unknown name bot as the only error. It is
// placed at the value, column 13, just after "firstScene: ".
TEST_F(LevelErrors, FirstSceneNotAmongTheScenes) {
    dir.write("level.yaml", "firstScene: bot\nscenes:\n  boot: boot.yaml\n");
    dir.write("boot.yaml", "");
    EXPECT_EQ(errors(), std::vector<std::string>{
                            file("level.yaml") +
                            ":1:13: firstScene: missing scene \"bot\": it is not among the scenes"});
}

// A string field of a behaviour can name a scene too, and it is checked against the scenes of the
// level when the level loads, not when the behaviour runs. The message lists the scenes that
// exist, so a misspelling such as Aera1 is easy to spot.
TEST_F(LevelErrors, SceneNamedByAFieldThatTheLevelLacks) {
    dir.write("level.yaml", "firstScene: boot\nscenes:\n  boot: boot.yaml\n");
    dir.write("boot.yaml",
              "objects:\n  - name: Menu\n    components:\n      - loadScene: {sceneToLoad: Aera1}\n");
    EXPECT_EQ(errors(),
              std::vector<std::string>{file("boot.yaml") +
                                       ":4:34: Menu: loadScene.sceneToLoad: missing scene \"Aera1\" (the "
                                       "level has boot)"});
}

// One scene path leads to a folder and another to malformed text. Both are reported, so a file
// that can't be read does not keep the next one from being checked.
TEST_F(LevelErrors, UnreadableFiles) {
    dir.write("level.yaml",
              "firstScene: boot\nscenes:\n  boot: boot.yaml\n  menu: menu\n  broken: broken.yaml\n");
    dir.write("boot.yaml", "objects: []\n");
    // The path menu exists but is a folder, which must give a different message from a missing
    // file.
    std::filesystem::create_directories(dir.path() / "menu");
    dir.write("broken.yaml", "objects:\n  - name: [unclosed\n");
    auto found = errors();
    // An ASSERT, since the lines below index the list and must not run if it is shorter.
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    // Nothing was read, so this message has no line and column.
    EXPECT_EQ(found[0], file("menu") + ": cannot read file: it is a folder");
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    // The parser's own wording after it is left open. The unclosed list is noticed where the input
    // ends, after two lines, so at 3:1.
    EXPECT_EQ(found[1].rfind(file("broken.yaml") + ":3:1: not valid YAML: ", 0), 0u) << found[1];
}

// The folder is left empty. Without level.yaml no scenes are known, so this one error is the whole
// result. Its last words are the system's own text for a missing file, as POSIX systems give it.
TEST_F(LevelErrors, UnreadableLevelFile) {
    EXPECT_EQ(errors(),
              std::vector<std::string>{file("level.yaml") + ": cannot read file: No such file or directory"});
}

// The path is refused for its form: the error is about leaving the folder, not about a missing
// file, although no boot.yaml was written. The message repeats the path as it stands in
// level.yaml.
TEST_F(LevelErrors, FilesOutsideTheFolder) {
    dir.write("level.yaml", "firstScene: boot\nscenes:\n  boot: ../boot.yaml\n");
    EXPECT_EQ(errors(),
              std::vector<std::string>{file("level.yaml") +
                                       ":3:9: scenes.boot: a file of the level must be a relative path "
                                       "inside its folder, not \"../boot.yaml\""});
}

// Each file holds one mistake. The negative length in level.yaml does not stop the scenes from
// being read, and the errors come out as level file first, then the scenes in their listed order.
// The comparison is exact, so a change in the order of loading shows up here.
TEST_F(LevelErrors, ErrorsOfEveryFileAreListedInFileOrder) {
    dir.write("level.yaml",
              "firstScene: a\nscenes:\n  a: a.yaml\n  b: b.yaml\nassets:\n  - clip: x\n    length: -1\n");
    dir.write("a.yaml", "objects:\n  - name: A\n    components: [nothing]\n");
    dir.write("b.yaml", "objects:\n  - name: B\n    components: [{hangonForSeconds: {waitFor: []}}]\n");
    EXPECT_EQ(errors(),
              (std::vector<std::string>{
                  file("level.yaml") + ":7:13: clip \"x\": length: must not be negative",
                  file("a.yaml") + ":3:18: A: components: unknown component \"nothing\"",
                  file("b.yaml") + ":3:47: B: hangonForSeconds.waitFor: expected a number, got a list",
              }));
}

// Files the window reads are checked when the level loads, so that --check finds them.
TEST_F(LevelErrors, MediaFilesTheWindowCannotUse) {
    dir.write("level.yaml", "firstScene: s\nscenes: {s: s.yaml}\n"
                            "assets:\n"
                            "  - {clip: beep, length: 1, file: beep.mp3}\n"
                            "  - {clip: hum, length: 1, file: hum.ogg}\n"
                            "  - {picture: note, file: note.png}\n"
                            "  - {texture: wall, file: wall.bmp}\n"
                            "  - {font: serif, file: serif.ttf}\n"
                            "  - {font: sans, file: missing.ttf}\n"
                            "  - {mesh: chair, file: chair.gltf}\n"
                            "  - {mesh: lamp, file: lamp.gltf}\n"
                            "  - {mesh: cup, file: cup.gltf}\n");
    dir.write("s.yaml", "objects: []\n");
    dir.write("beep.mp3", "ID3\x03");
    // The text starts with OggS but names opus, so it is recognised as Ogg and then refused for
    // not being Vorbis. The length of 6 keeps the zero byte inside the first piece, which would
    // otherwise end after OggS.
    dir.write("hum.ogg", std::string("OggS\0\x02", 6) + std::string(22, '\0') + "\x01" + "opus");
    // The name says PNG and the content says GIF, so a fitting extension alone is not enough to be
    // accepted.
    dir.write("note.png", "GIF89a");
    dir.write("wall.bmp", "BM");
    dir.write("serif.ttf", "<html>");
    // The JSON is cut short by a wrong bracket, so parsing itself fails.
    dir.write("chair.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [}");
    // This JSON is well formed, but its buffer points outside the level's folder.
    dir.write("lamp.gltf",
              R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "../../outside.bin", "byteLength": 4}]})");
    // Readable and complete, but with an empty list of meshes. It reaches the later check for
    // triangles and gets its own message.
    dir.write("cup.gltf", R"({"asset": {"version": "2.0"}, "meshes": []})");
    auto found = errors();
    // missing.ttf was never written and still counts as one of the nine. The check has to stop the
    // test on a mismatch, because fixed indexes follow.
    ASSERT_EQ(found.size(), 9u) << ::testing::PrintToString(found);
    const std::string at = file("level.yaml") + ":";
    EXPECT_EQ(found[0], at + "4:35: clip \"beep\": file: " + file("beep.mp3") +
                            ": not a sound file the game can play (clips are Ogg Vorbis or WAV)");
    EXPECT_EQ(found[1], at + "5:34: clip \"hum\": file: " + file("hum.ogg") +
                            ": an Ogg file that is not Vorbis (clips are Ogg Vorbis or WAV)");
    EXPECT_EQ(found[2], at + "6:27: picture \"note\": file: " + file("note.png") +
                            ": not a picture the game can show (pictures are PNG or JPEG files)");
    // Only place, asset and field are fixed here; the rest of the message may vary.
    EXPECT_EQ(found[3].rfind(at + "7:27: texture \"wall\": file: ", 0), 0u) << found[3];
    EXPECT_EQ(found[4], at + "8:25: font \"serif\": file: " + file("serif.ttf") +
                            ": not a font file (fonts are TrueType or OpenType files)");
    // A missing file is told apart from one with the wrong content, such as serif.ttf just above.
    EXPECT_EQ(found[5], at + "9:24: font \"sans\": file: there is no file " + file("missing.ttf"));
    // Compared as a prefix, so that details of the parse failure may follow the fixed part.
    EXPECT_EQ(found[6].rfind(at + "10:25: mesh \"chair\": file: " + file("chair.gltf") +
                                 ": not a readable glTF 2.0 file",
                             0),
              0u)
        << found[6];
    // Looks for the file and the verdict anywhere in the message, leaving position and detail
    // open.
    EXPECT_NE(found[7].find("lamp.gltf: not a readable glTF 2.0 file"), std::string::npos) << found[7];
    EXPECT_EQ(found[8],
              at + "12:23: mesh \"cup\": file: " + file("cup.gltf") + ": a glTF file without triangles");
}

} // namespace
