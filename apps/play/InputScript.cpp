/*
 * Reads a line-based script into steps, each a condition with an optional action, and plays them
 * against the engine world frame by frame. Parsing gathers errors over the whole text and yields a
 * script only if there were none. During play beforeFrame has to be called ahead of each frame: it
 * first continues a running drag or key sequence, then asks due about the next step and hands it
 * to perform, strictly in file order. Marks for the last step's time and for the log and
 * transcript lines already used up are shared between due and beforeFrame, so a condition reacts
 * to what came after the step before it.
 */
#include "InputScript.h"

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PanelAnimation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace play {

namespace {

// The quoted flag keeps a text apart from a command word: at is a condition, "at" in quotes is
// just a text.
struct Token {
    std::string text;
    bool quoted = false;
};

// Words and double-quoted strings (\" and \\ inside); '#' outside a string starts a comment.
tl::expected<std::vector<Token>, std::string> tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Only these two escapes are resolved; a backslash before another character stays
                // in the text as it is.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
                t.text += d;
            }
            if (!closed) return tl::unexpected(std::string("a text in quotes is not closed"));
            out.push_back(std::move(t));
        } else {
            Token t;
            // A word also ends at a quote or '#', so click#now is the word click followed by a
            // comment. The first character is none of these, so at least one is consumed and the
            // outer loop moves on.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"' && line[i] != '#')
                t.text += line[i++];
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The whole token has to be a finite number: "5s", "inf" and anything in quotes give none.
// from_chars ignores the locale, so the decimal sign is a point everywhere.
std::optional<double> number(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc() || p != t.text.data() + t.text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

constexpr std::array keyNames{"escape", "enter", "space", "tab", "backspace", "delete",   "up",    "down",
                              "left",   "right", "home",  "end", "pageup",    "pagedown", "shift", "control",
                              "alt",    "f1",    "f2",    "f3",  "f4",        "f5",       "f6",    "f7",
                              "f8",     "f9",    "f10",   "f11", "f12"};

// What a person writes; `screen`, which the recorder writes, is left out of the messages.
const char* actionList =
    "press, release, click, pointer, key, keys, type, button, choose, drag, head or quit";

// The calculator's keys besides letters and digits, and the signs a script may write for two.
constexpr std::string_view symbolKeys = ".+-*/=%";
// Both signs take two bytes in UTF-8, which is why keysOf has to cut them out as pairs.
constexpr std::array<std::pair<std::string_view, const char*>, 2> keyAliases{{{"×", "*"}, {"÷", "/"}}};

// A drag by names moves the pointer from the item to the target over this time.
constexpr double namedDragSeconds = 0.2;

// Fingers of a multi-finger drag stand this far apart, side by side.
constexpr float fingerSpacing = 40;

} // namespace

// Answers the name under which a key is pressed, which differs from the one written only for the
// aliases. Capital letters are no keys. The size test comes first so that an empty name is not
// indexed.
std::optional<std::string> InputScript::keyName(std::string_view name) {
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9') ||
                             symbolKeys.find(name[0]) != std::string_view::npos))
        return std::string(name);
    for (auto* k : keyNames)
        if (name == k) return std::string(name);
    for (auto& [sign, key] : keyAliases)
        if (name == sign) return std::string(key);
    return std::nullopt;
}

bool InputScript::isKeyName(std::string_view name) { return keyName(name).has_value(); }

namespace {
// The keys that type `text`, one per character ("space" for a blank, "×" and "÷" as "*" and
// "/"); none when a character is no key.
std::optional<std::vector<std::string>> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        // A first byte of the form 110xxxxx opens a two-byte sign. The text 2×3 thus takes four
        // bytes but gives three keys: 2, * and 3. Longer signs are tried byte by byte, match no
        // key and make the whole text fail.
        if ((static_cast<unsigned char>(text[i]) & 0xE0) == 0xC0) n = 2; // a two-byte sign
        std::string one = text.substr(i, n);
        i += n;
        auto key = one == " " ? std::optional<std::string>("space") : InputScript::keyName(one);
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}
} // namespace

// A line that fails is dropped and parsing goes on with the next one, so the caller gets the first
// error of each bad line in one pass.
tl::expected<InputScript, std::vector<ScriptError>> InputScript::parse(std::string_view text,
                                                                       std::string fileName) {
    InputScript script;
    script.m_file = std::move(fileName);
    std::vector<ScriptError> errors;
    double lastAt = 0;
    int lastAtLine = 0;
    int lineNumber = 0;
    std::size_t start = 0;
    // The test includes the end position so that a last line without a line break is read too.
    // After it start lies past the end and the loop stops; an empty text counts as one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any early continue, so blank, comment and failing lines keep the
        // numbering in step with the file.
        ++lineNumber;
        auto fail = [&](std::string message) {
            errors.push_back({script.m_file, lineNumber, std::move(message)});
        };

        auto tokens = tokenize(line);
        if (!tokens) {
            fail(tokens.error());
            continue;
        }
        if (tokens->empty()) continue;
        const auto& t = *tokens;
        Step step;
        step.line = lineNumber;
        std::size_t i = 0;

        // The condition.
        if (!t[0].quoted && (t[0].text == "at" || t[0].text == "after")) {
            auto seconds = t.size() > 1 ? number(t[1]) : std::nullopt;
            if (!seconds || *seconds < 0) {
                fail(t[0].text + " needs a time in seconds (a number, 0 or more)");
                continue;
            }
            step.when = t[0].text == "at" ? When::At : When::After;
            step.seconds = *seconds;
            if (step.when == When::At) {
                // Compares with the last accepted "at" and ignores "after" and "when" steps in
                // between. Equal times pass, so several steps can share one moment.
                if (*seconds < lastAt) {
                    fail(fmt::format("at {} comes after at {} on line {}: steps run in order", *seconds,
                                     lastAt, lastAtLine));
                    continue;
                }
                lastAt = *seconds;
                lastAtLine = lineNumber;
            }
            i = 2;
        } else if (!t[0].quoted && t[0].text == "when") {
            if (t.size() < 3 || t[1].quoted ||
                (t[1].text != "log" && t[1].text != "transcript" && t[1].text != "object") || !t[2].quoted) {
                fail("when needs log \"TEXT\", transcript \"TEXT\" or object \"NAME\"");
                continue;
            }
            step.when = t[1].text == "log"          ? When::Log
                        : t[1].text == "transcript" ? When::Transcript
                                                    : When::Object;
            step.text = t[2].text;
            i = 3;
        }

        // The action (none: the line only waits).
        if (i < t.size()) {
            const Token& verb = t[i];
            const std::size_t rest = t.size() - i - 1;
            // Checks that exactly one quoted text follows the verb and stores it; otherwise it
            // records the error, and the caller drops the line through ok.
            auto argument = [&](const char* what) -> bool {
                if (rest != 1 || !t[i + 1].quoted) {
                    fail(verb.text + " needs " + what + " in double quotes");
                    return false;
                }
                step.argument = t[i + 1].text;
                return true;
            };
            bool ok = true;
            if (verb.quoted) {
                fail("expected " + std::string(actionList) + ", got a text in quotes");
                ok = false;
            } else if ((verb.text == "press" || verb.text == "release") && rest == 1 && !t[i + 1].quoted &&
                       t[i + 1].text == "teleport") {
                // Matched ahead of the plain press and release below, which refuse any further
                // word.
                step.action = verb.text == "press" ? Action::PressTeleport : Action::ReleaseTeleport;
            } else if (verb.text == "press" || verb.text == "release" || verb.text == "click" ||
                       verb.text == "quit") {
                step.action = verb.text == "press"     ? Action::Press
                              : verb.text == "release" ? Action::Release
                              : verb.text == "click"   ? Action::Click
                                                       : Action::Quit;
                if (rest != 0) {
                    fail(verb.text == "press" || verb.text == "release"
                             ? verb.text + " takes nothing after it, or teleport"
                             : verb.text + " takes nothing after it");
                    ok = false;
                }
            } else if (verb.text == "drag" && rest >= 1 && t[i + 1].quoted) {
                // A quoted first argument selects the form by names, so a mistake after it is
                // answered with that form's message.
                step.action = Action::Drag;
                if (rest != 2 || !t[i + 2].quoted) {
                    fail("drag needs the names of the item and of the target in double quotes");
                    ok = false;
                } else {
                    step.argument = t[i + 1].text;
                    step.target = t[i + 2].text;
                }
            } else if (verb.text == "drag") {
                step.action = Action::Drag;
                std::optional<double> v[5];
                // Positions past the end of the line become empty instead of being read, so a line
                // that is too short ends in the same message as a wrong number.
                for (std::size_t k = 0; k < 5; ++k) v[k] = k < rest ? number(t[i + 1 + k]) : std::nullopt;
                bool numbers = v[0] && v[1] && v[2] && v[3] && v[4] && *v[4] >= 0;
                bool fingers = rest == 5;
                // Seven arguments are the five numbers, the word fingers and N. N must be whole:
                // "fingers 3" sets 3, "fingers 2.5" is refused.
                if (rest == 7 && !t[i + 6].quoted && t[i + 6].text == "fingers") {
                    auto n = number(t[i + 7]);
                    fingers = n && *n >= 1 && *n <= 10 && *n == std::floor(*n);
                    if (fingers) step.fingers = static_cast<int>(*n);
                }
                if (!numbers || !fingers) {
                    fail("drag needs X1 Y1 X2 Y2 SECONDS (screen points, seconds 0 or more), then optionally "
                         "fingers N (1 to 10)");
                    ok = false;
                } else {
                    step.point = {static_cast<float>(*v[0]), static_cast<float>(*v[1])};
                    step.to = {static_cast<float>(*v[2]), static_cast<float>(*v[3])};
                    step.duration = *v[4];
                }
            } else if (verb.text == "head") {
                step.action = Action::Head;
                auto yaw = rest == 2 ? number(t[i + 1]) : std::nullopt;
                auto pitch = rest == 2 ? number(t[i + 2]) : std::nullopt;
                if (!yaw || !pitch) {
                    fail("head needs YAW PITCH in degrees");
                    ok = false;
                } else {
                    // Yaw is stored in x and pitch in y, the order in which they are written;
                    // perform swaps them for the Euler angles.
                    step.point = {static_cast<float>(*yaw), static_cast<float>(*pitch)};
                }
            } else if (verb.text == "screen") {
                step.action = Action::Screen;
                // Whole pixels, then optionally a UI scale; NaN stands for a word that is no number.
                auto value = [&](std::size_t k) { return number(t[i + k]).value_or(std::nan("")); };
                // With fewer than two arguments both sizes are 0, which pixels refuses, so no
                // separate test for the count is needed.
                const double w = rest >= 2 ? value(1) : 0, h = rest >= 2 ? value(2) : 0;
                double scale = 1;
                bool shape = rest == 2;
                if (rest == 4 && !t[i + 3].quoted && t[i + 3].text == "scale") {
                    scale = value(4);
                    shape = true;
                }
                auto pixels = [](double v) { return v >= 1 && v <= 16384 && v == std::floor(v); };
                // NaN fails every comparison used here, so a word in place of a number is refused
                // like a value out of range.
                if (!shape || !pixels(w) || !pixels(h) || !(scale >= 0.25 && scale <= 4)) {
                    fail("screen needs WIDTH HEIGHT in whole pixels, then optionally scale S (0.25 to 4)");
                    ok = false;
                } else {
                    step.point = {static_cast<float>(w), static_cast<float>(h)};
                    // The scale travels in the duration field, and perform reads it back from
                    // there: "screen 1280 720 scale 1.5" gives the point (1280, 720) and the
                    // duration 1.5.
                    step.duration = scale;
                }
            } else if (verb.text == "pointer") {
                if (rest == 1 && t[i + 1].quoted) {
                    step.action = Action::PointAt;
                    step.argument = t[i + 1].text;
                } else if (auto x = rest == 2 ? number(t[i + 1]) : std::nullopt,
                           y = rest == 2 ? number(t[i + 2]) : std::nullopt;
                           x && y) {
                    step.action = Action::PointTo;
                    step.point = {static_cast<float>(*x), static_cast<float>(*y)};
                } else {
                    fail("pointer needs an object name in double quotes, or a screen point x y");
                    ok = false;
                }
            } else if (verb.text == "key") {
                step.action = Action::Key;
                if (rest != 1 || t[i + 1].quoted || !isKeyName(t[i + 1].text)) {
                    fail("key needs a key name: a-z, 0-9, . + - * / = % (× and ÷ for * and /), escape, "
                         "enter, space, tab, backspace, delete, up, down, left, right, home, end, pageup, "
                         "pagedown, shift, control, alt or f1-f12");
                    ok = false;
                } else {
                    // Stores the name the engine is given, so "key ×" is kept as *. The lookup
                    // cannot come back empty because isKeyName has just accepted the same word.
                    step.argument = *keyName(t[i + 1].text);
                }
            } else if (verb.text == "keys") {
                step.action = Action::Keys;
                ok = argument("the keys to press");
                if (ok) {
                    // Split into keys while parsing, so a character without a key is reported with
                    // its line instead of showing up during the run. An empty text is refused too.
                    auto keys = keysOf(step.argument);
                    if (!keys || keys->empty()) {
                        fail("keys needs a text of keys: a-z, 0-9, . + - * / = %, × ÷ and blanks");
                        ok = false;
                    } else {
                        step.keys = *keys;
                    }
                }
            } else if (verb.text == "type") {
                step.action = Action::Type;
                // Unlike keys, the text is passed on whole and its characters are not checked
                // against the key names.
                ok = argument("the text");
            } else if (verb.text == "button") {
                step.action = Action::Button;
                ok = argument("the button's object name");
            } else if (verb.text == "choose") {
                step.action = Action::Choose;
                ok = argument("the label of the button to click");
            } else {
                fail("unknown command \"" + verb.text + "\" (expected at, after, when, " + actionList + ")");
                ok = false;
            }
            if (!ok) continue;
        }
        // Lines holding just a condition arrive here too; their action is left as it was, and they
        // serve to hold back the steps after them.
        script.m_steps.push_back(std::move(step));
    }
    if (!errors.empty()) return tl::unexpected(std::move(errors));
    return script;
}

tl::expected<InputScript, std::vector<ScriptError>> InputScript::load(const std::filesystem::path& file) {
    // Binary mode leaves the carriage returns of CRLF files in the text; tokenize treats them as
    // blanks.
    std::ifstream in(file, std::ios::binary);
    if (!in) return tl::unexpected(std::vector<ScriptError>{{file.string(), 0, "cannot read the file"}});
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

// Not a pure question: for log and transcript conditions it moves the marks forward, so a line
// that matched once is used up and lines without a match are not searched again for this step.
bool InputScript::due(const Step& step, engine::World& world) {
    const double now = world.clock().timeExact();
    // With it, "at 1" still runs on a frame whose summed time is 0.9999995 instead of one frame
    // later.
    constexpr double slack = 1e-6; // frame times are sums of float deltas
    switch (step.when) {
    case When::Now:
        return true;
    case When::At:
        return now + slack >= step.seconds;
    case When::After:
        // m_lastTime is when the previous step ran or, if that was a drag or a key sequence, when
        // it ended.
        return now + slack >= m_lastTime + step.seconds;
    case When::Object:
        return world.find(step.text) != nullptr;
    case When::Transcript: {
        const auto& lines = world.transcript().lines();
        // The search runs over "channel: text", so a script can ask for a channel as well as for
        // words. It stops at the first match, leaving later lines for later steps.
        for (std::size_t i = m_transcriptFrom; i < lines.size(); ++i)
            if ((lines[i].channel + ": " + lines[i].text).find(step.text) != std::string::npos) {
                m_transcriptFrom = i + 1;
                return true;
            }
        m_transcriptFrom = lines.size();
        return false;
    }
    case When::Log: {
        auto& log = world.log();
        // Starts at the later of two marks: m_logFrom shuts out lines from before this step's
        // turn, and m_logScanned skips those already searched while it waited.
        std::size_t at = log.find(step.text, std::max(m_logFrom, m_logScanned));
        if (at == std::string::npos) {
            m_logScanned = log.lines().size();
            return false;
        }
        m_logFrom = at + 1;
        return true;
    }
    }
    return false;
}

// Finds the screen point of an object by one of two ways: the centre of its rectangle if it lies
// on a canvas, else its aim point seen through the main camera. Empty means there is no camera to
// see it with or the point lies behind it.
std::optional<glm::vec2> InputScript::screenPointOf(engine::Object& target) {
    auto* rect = target.getComponent<engine::ui::RectTransform>();
    if (engine::ui::Canvas* canvas = rect ? rect->rootCanvas() : nullptr) {
        // The layout is brought up to date before the corners are read; otherwise changes made
        // since the last layout would put the pointer at the old place.
        engine::ui::refreshLayout(canvas->gameObject());
        const auto corners = rect->worldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 50) and
        // (300, 150) give (200, 100).
        const glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
        // On a canvas drawn over the screen the corner coordinates are screen points already, so
        // no camera is involved.
        if (canvas->drawnOverScreen()) return glm::vec2(centre);
        engine::Camera* camera = canvas->eventCamera();
        // Without a camera the depth is set to -1, which makes the test below answer empty. A
        // positive depth means in front of the camera.
        const glm::vec3 screen = camera ? camera->worldToScreenPoint(centre) : glm::vec3(0, 0, -1);
        return screen.z > 0 ? std::optional(glm::vec2(screen)) : std::nullopt;
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    const glm::vec3 screen = camera->worldToScreenPoint(engine::aimPoint(target));
    return screen.z > 0 ? std::optional(glm::vec2(screen)) : std::nullopt;
}

// Puts the pointer where the learner sees the object (screenPointOf), so that a ray cast from
// the pointer hits it unless something stands in front, and names it as the pointer target for
// pointers that do not cast from the screen.
void InputScript::aim(engine::Object& target, const std::string& where, engine::World& world) {
    auto& input = world.input();
    // When no screen point is found the pointer stays where it was. The warning is left out for an
    // object off the canvas when there is no main camera, as "behind the camera" would not apply.
    if (auto screen = screenPointOf(target))
        input.setPointer(*screen);
    else if (engine::Camera::main() || target.getComponent<engine::ui::RectTransform>())
        world.log().warningf("input script {}: \"{}\" is behind the camera", where, target.name());
    // Set even if the pointer could not be moved, so pointers that go by target still get the
    // object.
    input.setPointerTarget(target.id());
}

engine::Object* InputScript::byPath(const std::string& path, engine::World& world) {
    // Takes the last part of the path to narrow the candidates. Without a slash rfind gives npos,
    // adding 1 wraps to 0, and the whole text is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    for (engine::Object* o : world.findAllNamed(name)) {
        if (!o->activeInHierarchy() || o->isDestroying()) continue;
        const std::string full = o->path();
        // A partial path must match from a slash onward: Panel/Ok fits Root/Panel/Ok but not
        // Root/BigPanel/Ok. The size test comes first so that the index of the character before
        // the match cannot wrap around.
        if (full == path ||
            (full.size() > path.size() && full.ends_with(path) && full[full.size() - path.size() - 1] == '/'))
            return o;
    }
    return nullptr;
}

// The first active, enabled button (in hierarchy order) not on a hidden panel whose first text
// shows exactly `label`; an interactable one before one that is not.
engine::Object* InputScript::labelled(const std::string& label, engine::World& world) {
    engine::Object* fallback = nullptr;
    for (engine::ui::Button* b : world.findObjectsOfType<engine::ui::Button>()) {
        if (!b->isActiveAndEnabled() || engine::ui::hiddenByPanel(b->gameObject())) continue;
        auto* text = b->gameObject().getComponentInChildren<engine::ui::Text>();
        if (!text || text->text != label) continue;
        // An interactable button ends the search at once. The first one that is not is merely
        // remembered, so it is used if the search ends without a better match.
        if (b->interactable()) return &b->gameObject();
        if (!fallback) fallback = &b->gameObject();
    }
    return fallback;
}

// Carries out the action immediately; drags and key sequences are only begun here and are
// continued by beforeFrame. An object that cannot be found costs a warning in the log, and the
// script carries on.
void InputScript::perform(const Step& step, engine::World& world) {
    auto& input = world.input();
    auto& log = world.log();
    const std::string where = fmt::format("{}:{}", m_file, step.line);
    // Looks up the step's argument and logs the warning itself, so callers just skip their action
    // on null.
    auto object = [&](const char* what) -> engine::Object* {
        engine::Object* o = world.find(step.argument);
        if (!o) log.warningf("input script {}: no active object \"{}\" to {}", where, step.argument, what);
        return o;
    };
    switch (step.action) {
    case Action::None:
        break;
    case Action::Press:
        input.setPrimary(true);
        break;
    case Action::Release:
        input.setPrimary(false);
        break;
    case Action::PressTeleport:
        input.setTeleport(true);
        break;
    case Action::ReleaseTeleport:
        input.setTeleport(false);
        break;
    case Action::Drag: {
        // A copy, because the points of a drag by names are worked out now and the script's own
        // step is const.
        Step drag = step;
        if (!step.argument.empty()) {
            // By names: the mouse, from the item's centre to the target's.
            engine::Object* item = world.find(step.argument);
            engine::Object* target = world.find(step.target);
            auto from = item ? screenPointOf(*item) : std::nullopt;
            auto to = target ? screenPointOf(*target) : std::nullopt;
            if (!from || !to) {
                // If both ends are missing, the message names the item.
                const std::string& missing = !from ? step.argument : step.target;
                log.warningf("input script {}: no active object \"{}\" on the screen to drag {}", where,
                             missing, !from ? "from" : "to");
                break;
            }
            drag.point = *from;
            drag.to = *to;
            drag.duration = namedDragSeconds;
            // No fingers means that the mouse alone moves, as the touch loops in dragOn then do
            // nothing.
            drag.fingers = 0;
        }
        // Has to be set before dragOn, which works on m_drag. This first call sees no elapsed time
        // and so places the pointer at the start point before the coming frame.
        m_drag = Drag{drag, world.clock().timeExact()};
        input.setPrimary(true);
        dragOn(world);
        break;
    }
    case Action::Keys:
        // The first key goes down in this call, and the others follow one per frame.
        m_typing = Typing{step.keys, 0};
        typeOn(world);
        break;
    case Action::Head:
        // The angles go in as pitch, yaw and no roll: "head 30 10" sets (10, 30, 0).
        if (engine::Camera* camera = engine::Camera::main())
            camera->transform().setLocalEulerAngles({step.point.y, step.point.x, 0});
        else
            log.warningf("input script {}: no main camera to turn", where);
        break;
    case Action::Click:
        // Both changes are made ahead of the same frame, so a click takes no frames of its own.
        input.setPrimary(true);
        input.setPrimary(false);
        break;
    case Action::PointAt:
        if (engine::Object* o = object("point at")) aim(*o, where, world);
        break;
    case Action::PointTo:
        input.setPointer(step.point);
        break;
    case Action::Key:
        input.pressKey(step.argument);
        break;
    case Action::Type:
        input.typeText(step.argument);
        break;
    case Action::Button: {
        engine::Object* o = nullptr;
        // A slash in the argument selects the lookup by path, which can tell apart buttons of the
        // same name; a plain name goes through world.find.
        if (step.argument.find('/') == std::string::npos)
            o = object("click as a button");
        else if (!(o = byPath(step.argument, world)))
            log.warningf("input script {}: no active object at \"{}\" to click as a button", where,
                         step.argument);
        // An object on a hidden panel can still be active and so be found; the click is withheld
        // because the learner could not see it.
        if (o && engine::ui::hiddenByPanel(*o))
            log.warningf("input script {}: \"{}\" is on a hidden panel; not clicked", where, step.argument);
        else if (o)
            input.clickUi(o->id());
    } break;
    case Action::Choose:
        if (engine::Object* o = labelled(step.argument, world))
            input.clickUi(o->id());
        else
            log.warningf("input script {}: no active button showing \"{}\" to choose", where, step.argument);
        break;
    case Action::Screen:
        world.screen.width = static_cast<int>(step.point.x);
        world.screen.height = static_cast<int>(step.point.y);
        world.screen.uiScale = static_cast<float>(step.duration);
        break;
    case Action::Quit:
        // beforeFrame tests for the quit request, so steps after this one do not run.
        world.quit();
        break;
    }
    if (step.action != Action::None) log.infof("input script {}: done", where);
}

// Puts every finger of the drag where it is due now; at the end the fingers lift (and the
// primary button goes up) before the frame after the one that saw them at the end point.
bool InputScript::dragOn(engine::World& world) {
    // Needs a drag in m_drag. Answers true while the drag goes on and false on the call that lifts
    // the fingers, after which beforeFrame may go on to further steps.
    auto& input = world.input();
    Drag& d = *m_drag;
    // atEnd was set on the call before, so one frame has already seen the pointer at the end
    // point; lifting sooner would drop the item short of its target.
    if (d.atEnd) {
        for (int f = 0; f < d.step.fingers; ++f) input.releaseTouch(f);
        input.setPrimary(false);
        // Comes last because d refers into m_drag.
        m_drag.reset();
        return false;
    }
    const double elapsed = world.clock().timeExact() - d.start;
    constexpr double slack = 1e-6; // frame times are sums of float deltas
    float t = 0;
    // With no time elapsed t stays 0, so even a drag of 0 seconds shows its start point for a
    // frame and reaches the end on the next.
    if (elapsed > 0) {
        // A duration of 0 is kept out of the division. In a drag of 0.2 s from x 100 to x 300, 0.1
        // s elapsed gives t 0.5 and x 200.
        t = d.step.duration > 0 ? static_cast<float>(std::min(elapsed / d.step.duration, 1.0)) : 1.0f;
        if (elapsed + slack >= d.step.duration) {
            t = 1;
            d.atEnd = true;
        }
    }
    const glm::vec2 at = d.step.point + (d.step.to - d.step.point) * t;
    // Finger 0 is at the pointer and the others stand to its right: the third of three is 80
    // points further along x.
    for (int f = 0; f < d.step.fingers; ++f)
        input.setTouch(f, at + glm::vec2(fingerSpacing * static_cast<float>(f), 0));
    input.setPointer(at);
    return true;
}

bool InputScript::typeOn(engine::World& world) {
    Typing& t = *m_typing;
    // Reached one call after the last key, so that key gets a frame to itself: three keys take
    // three frames, and later steps resume ahead of the fourth.
    if (t.next >= t.keys.size()) {
        m_typing.reset();
        return false;
    }
    world.input().pressKey(t.keys[t.next++]);
    return true;
}

void InputScript::beforeFrame(engine::World& world) {
    // When the drag ends the marks are moved to now, so "after" counts from the release and lines
    // written during the drag do not satisfy the next step.
    if (m_drag) {
        if (dragOn(world)) return;
        m_lastTime = world.clock().timeExact();
        m_logFrom = world.log().lines().size();
        m_transcriptFrom = world.transcript().lines().size();
    }
    if (m_typing) {
        if (typeOn(world)) return;
        // A following "after" counts from the end of the keys, not from when the first was
        // pressed.
        m_lastTime = world.clock().timeExact();
        m_logFrom = world.log().lines().size();
    }
    // Several due steps can run ahead of a single frame. A step that is not due stops the loop, so
    // a later step cannot overtake it even if its own condition holds.
    while (m_next < m_steps.size() && !world.quitRequested()) {
        const Step& step = m_steps[m_next];
        if (!due(step, world)) return;
        perform(step, world);
        // Lines logged or told before a step ran (its own included) do not satisfy the next one.
        if (step.when != When::Log || step.action != Action::None) m_logFrom = world.log().lines().size();
        // A step that merely waited for a line keeps the mark that due put right behind the match.
        // Two such waits in a row can thus match two lines told in the same frame.
        if (step.when != When::Transcript || step.action != Action::None)
            m_transcriptFrom = world.transcript().lines().size();
        m_lastTime = world.clock().timeExact();
        // This mark belongs to the step that was waiting; the next one searches from m_logFrom on.
        m_logScanned = 0;
        ++m_next;
        if (m_drag || m_typing) return; // the steps after a drag or keys wait for their end
    }
}

// Describes the step the script got stuck at, for instance "demo.txt:4: never ran: still waiting
// for time 12". Empty once the script has finished, a test that also guards the index into the
// steps.
std::string InputScript::waiting() const {
    if (finished()) return {};
    const Step& s = m_steps[m_next];
    std::string what;
    switch (s.when) {
    case When::Now:
        what = "its turn";
        break;
    case When::At:
        what = fmt::format("time {}", s.seconds);
        break;
    case When::After:
        what = fmt::format("{} s after the previous step", s.seconds);
        break;
    case When::Log:
        what = "a log line with \"" + s.text + "\"";
        break;
    case When::Transcript:
        what = "a transcript line with \"" + s.text + "\"";
        break;
    case When::Object:
        what = "an active object \"" + s.text + "\"";
        break;
    }
    return fmt::format("{}:{}: never ran: still waiting for {}", m_file, s.line, what);
}

} // namespace play
