#pragma once
// Visible UI elements: texts and images. A front end draws every active, enabled graphic of a
// canvas in hierarchy order (a later one over an earlier one) in `color` × `tint`; the logic
// uses the same order for pointer hits (EventSystem::raycastAll).
//
// `color` is the element's own colour, set by authors and by game code; `tint` belongs to the
// control that uses the graphic (a button's colour block, a check box's mark) and is not
// authored. Pictures are shared assets; the front end loads their files.
#include "engine/Assets.h"
#include "engine/ClassInfo.h"

#include <filesystem>
#include <glm/vec4.hpp>
#include <optional>
#include <string>

namespace engine::ui {

class Canvas;

class Graphic : public Behaviour {
    ENGINE_BEHAVIOUR(Graphic)
public:
    glm::vec4 color{1, 1, 1, 1};
    bool raycastTarget = true; // takes part in pointer hits
    glm::vec4 tint{1, 1, 1, 1};

    static void describe(ClassBuilder<Graphic>& c);

    glm::vec4 shownColor() const { return color * tint; }
    Canvas* canvas() const;
    // Where the pointer at `screen` meets this element in world space, when it lies inside the
    // element's rectangle and inside every clipping rectangle (RectMask) above it.
    std::optional<glm::vec3> hit(glm::vec2 screen) const;

    void awake() override;
};

// A font file (TrueType or OpenType) texts may name. Authored form: {font: ID, file: PATH}.
struct Font : Asset {
    static constexpr const char* assetType = "font";
    std::string file; // relative to the level folder
    static std::shared_ptr<Font> read(const FieldSource& s, FieldErrors& e);
    static std::string checkFile(Font& font, const std::filesystem::path& file,
                                 const std::filesystem::path& folder);
};
using FontRef = std::shared_ptr<const Font>;

// Where the lines of a text sit in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

ENGINE_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                  LowerLeft, LowerCenter, LowerRight)

// A text: `fontSize` is in the canvas's units; `font` none is the front end's own (DejaVu
// Sans). With `wrap` the lines break between words to fit the rectangle's width (a word wider
// than the rectangle gets a line of its own); without it only "\n" breaks lines. Lines that do
// not fit the rectangle's height still show (overflow), as does text wider than it.
class Text : public Graphic {
    ENGINE_BEHAVIOUR(Text)
public:
    std::string text;
    int fontSize = 14;
    FontRef font;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1; // times the font's own line height

    static void describe(ClassBuilder<Text>& c);
};

using PictureRef = std::shared_ptr<const Picture>;

class Image : public Graphic {
    ENGINE_BEHAVIOUR(Image)
public:
    PictureRef picture;

    static void describe(ClassBuilder<Image>& c);
};

// Clips pointer hits (and, for a front end, drawing) of the elements below it to its own
// rectangle; a scroll view's viewport carries one.
class RectMask : public Behaviour {
    ENGINE_BEHAVIOUR(RectMask)
public:
    void awake() override;
};

} // namespace engine::ui
