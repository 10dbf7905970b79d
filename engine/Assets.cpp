#include "engine/Assets.h"

#include "engine/AssetTypes.h"

namespace engine {

bool detail::readLength(const FieldSource& s, float& out, const char* what, FieldErrors& e) {
    auto length = s.member("length");
    if (!length) {
        e.add(s, std::string(what) + " needs its length in seconds");
        return false;
    }
    if (!FieldTraits<float>::read(out, *length, e)) return false;
    if (out < 0) {
        e.add(*length, "must not be negative");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::read(const FieldSource& s, FieldErrors& e) {
    auto clip = std::make_shared<AudioClip>();
    bool ok = detail::readLength(s, clip->length, "a clip", e);
    ok = detail::readMember(s, "file", clip->file, e) && ok;
    return ok ? clip : nullptr;
}

std::shared_ptr<Picture> Picture::read(const FieldSource& s, FieldErrors& e) {
    auto picture = std::make_shared<Picture>();
    return detail::readMember(s, "file", picture->file, e) ? picture : nullptr;
}

} // namespace engine
