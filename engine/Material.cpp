/*
 * Keeps a material's named values in three separate maps and builds materials and textures from
 * authored data. Both readers create the object first, fill it, and return it only when their
 * reads succeeded; otherwise the result is null and the details are in the FieldErrors. The
 * getters look up without inserting, so asking for an unknown name leaves the maps unchanged.
 * Enabling a Skybox hands its material to the world.
 */
#include "engine/Material.h"

#include "engine/AssetTypes.h"
#include "engine/MediaFiles.h"
#include "engine/World.h"

namespace engine {

float Material::getFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    m_floats.insert_or_assign(std::string(name), value);
}

glm::vec4 Material::getColor(std::string_view name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? glm::vec4(0) : it->second;
}

void Material::setColor(std::string_view name, const glm::vec4& value) {
    m_colors.insert_or_assign(std::string(name), value);
}

TextureRef Material::getTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

void Material::setTexture(std::string_view name, TextureRef texture) {
    m_textures.insert_or_assign(std::string(name), std::move(texture));
}

namespace {
// Reads a list of {name, value} entries and hands each to `set`.
template <class V, class Set>
bool readProperties(const FieldSource& s, std::string_view key, FieldErrors& e, Set set) {
    // An absent or null list succeeds without calling `set`, so a material may leave out any of
    // its lists.
    auto list = s.member(key);
    if (!list || list->kind() == FieldSource::Kind::Null) return true;
    if (list->kind() != FieldSource::Kind::Sequence) {
        detail::wrongType(*list, "a list of {name, value} entries", e);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto item = list->item(i);
        auto name = item->member("name");
        auto value = item->member("value");
        // A bad entry is recorded and skipped while the loop goes on, so one pass can report
        // several mistakes in a list.
        if (!name || name->kind() != FieldSource::Kind::Scalar || !value) {
            detail::wrongType(*item, "an entry {name, value}", e);
            ok = false;
            continue;
        }
        V v{};
        if (!FieldTraits<V>::read(v, *value, e)) {
            ok = false;
            continue;
        }
        set(name->scalar(), std::move(v));
    }
    return ok;
}
} // namespace

std::shared_ptr<Texture> Texture::read(const FieldSource& s, FieldErrors& e) {
    auto t = std::make_shared<Texture>();
    bool ok = detail::readMember(s, "file", t->file, e) && detail::readMember(s, "width", t->width, e) &&
              detail::readMember(s, "height", t->height, e);
    return ok ? t : nullptr;
}

std::string Texture::checkFile(Texture& t, const std::filesystem::path& file, const std::filesystem::path&) {
    // checkPicture writes only to a size that is still 0, so an authored width of 512 stays 512.
    return media::checkPicture(file, &t.width, &t.height);
}

std::shared_ptr<Material> Material::read(const FieldSource& s, FieldErrors& e) {
    auto m = std::make_shared<Material>();
    using N = const std::string&;
    bool ok = readProperties<float>(s, "floats", e, [&](N n, float v) { m->setFloat(n, v); });
    // The read stands left of && so that it runs even after an earlier list failed; swapped, its
    // errors would go unreported.
    ok = readProperties<glm::vec4>(s, "colors", e, [&](N n, glm::vec4 v) { m->setColor(n, v); }) && ok;
    ok = readProperties<TextureRef>(s, "textures", e, [&](N n, TextureRef t) { m->setTexture(n, t); }) && ok;
    // Shorthands for the two properties nearly every material has.
    glm::vec4 color(0);
    // Comes after the lists, so the shorthand overrides a _Color entry given there. Testing for
    // the member first keeps an absent shorthand from replacing that entry with zeros.
    if (s.member("color")) {
        ok = detail::readMember(s, "color", color, e) && ok;
        m->setColor(color);
    }
    TextureRef texture;
    if (s.member("texture")) {
        ok = detail::readMember(s, "texture", texture, e) && ok;
        m->setMainTexture(texture);
    }
    return ok ? m : nullptr;
}

void Skybox::onEnable() { gameObject().world().skyMaterial = material; }

} // namespace engine
