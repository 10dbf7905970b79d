/*
 * Builds audio clips and pictures from their authored descriptions and hands the files they name
 * to the media checks. The readers rest on helpers that return false on failure, and a reader
 * returns null as soon as one of its helpers has failed, so no half-read asset gets out.
 */
#include "engine/Assets.h"

#include "engine/AssetTypes.h"
#include "engine/MediaFiles.h"

namespace engine {

template <> struct EnumNames<AudioClip::Kind> {
    static std::vector<std::pair<const char*, AudioClip::Kind>> names() {
        return {{"effect", AudioClip::Kind::Effect},
                {"speech", AudioClip::Kind::Speech},
                {"music", AudioClip::Kind::Music}};
    }
};

bool detail::readLength(const FieldSource& s, float& out, const char* what, FieldErrors& e) {
    auto length = s.member("length");
    if (!length) {
        e.add(s, std::string(what) + " needs its length in seconds");
        return false;
    }
    if (!FieldTraits<float>::read(out, *length, e)) return false;
    if (out < 0) {
        // Reported at the length member itself, while a missing length can only be reported at the
        // whole asset. Zero is accepted.
        e.add(*length, "must not be negative");
        return false;
    }
    return true;
}

bool detail::readRequiredFile(const FieldSource& s, std::string& out, const char* what, FieldErrors& e) {
    // readMember succeeds without touching `out` when the member is absent or null, so those cases
    // and an empty path all reach the emptiness test below. `out` must therefore be empty on
    // entry.
    if (!readMember(s, "file", out, e)) return false;
    if (!out.empty()) return true;
    e.add(s, std::string(what) + " needs its file");
    return false;
}

std::shared_ptr<AudioClip> AudioClip::read(const FieldSource& s, FieldErrors& e) {
    auto clip = std::make_shared<AudioClip>();
    bool ok = detail::readLength(s, clip->length, "a clip", e);
    ok = detail::readMember(s, "file", clip->file, e) && ok;
    ok = detail::readMember(s, "subtitle", clip->subtitle, e) && ok;
    // Has to sit between reading the subtitle and reading the kind, so that an authored kind wins.
    // A subtitle alone gives Speech; a subtitle with kind "music" gives Music.
    if (!clip->subtitle.empty()) clip->kind = AudioClip::Kind::Speech;
    ok = detail::readMember(s, "kind", clip->kind, e) && ok;
    return ok ? clip : nullptr;
}

std::string AudioClip::checkFile(AudioClip&, const std::filesystem::path& file,
                                 const std::filesystem::path&) {
    return media::checkSound(file);
}

std::string Picture::checkFile(Picture&, const std::filesystem::path& file, const std::filesystem::path&) {
    return media::checkPicture(file);
}

std::shared_ptr<Picture> Picture::read(const FieldSource& s, FieldErrors& e) {
    auto picture = std::make_shared<Picture>();
    return detail::readMember(s, "file", picture->file, e) ? picture : nullptr;
}

} // namespace engine
