#include "engine/Assets.h"

#include "engine/AssetTypes.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::read(const FieldSource& s, FieldErrors& e) {
    auto clip = std::make_shared<AudioClip>();
    auto length = s.member("length");
    if (!length) {
        e.add(s, "a clip needs its length in seconds");
        return nullptr;
    }
    bool ok = FieldTraits<float>::read(clip->length, *length, e);
    if (ok && clip->length < 0) {
        e.add(*length, "must not be negative");
        ok = false;
    }
    ok = detail::readMember(s, "file", clip->file, e) && ok;
    return ok ? clip : nullptr;
}

std::shared_ptr<Picture> Picture::read(const FieldSource& s, FieldErrors& e) {
    auto picture = std::make_shared<Picture>();
    return detail::readMember(s, "file", picture->file, e) ? picture : nullptr;
}

} // namespace engine
