/*
 * Keeps JSON records by key in named files, on top of whole-file primitives that a backend
 * supplies. Names are checked before they reach a backend, and saving a record reads, changes and
 * writes back the whole file. One backend keeps the bytes in maps, the other on disk. On disk the
 * order write, flush, rename, flush folder keeps the old file intact until the new one is
 * complete.
 */
#include "engine/SaveStore.h"

#include "engine/World.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
const char* shelfName(Shelf shelf) { return shelf == Shelf::Saves ? "save" : "pending"; }

bool allowedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '@';
}
} // namespace

// A path separator is not an allowed character, so a name that passes cannot leave its folder. The
// ban on a leading dot also keeps names apart from the dotted temporary files of the disk store.
// `why` is written only on refusal.
bool SaveStore::isValidFileName(std::string_view name, std::string* why) {
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (name.empty()) return refuse("empty file name");
    if (name.size() > 200) return refuse("file name longer than 200 characters");
    for (char c : name)
        if (!allowedChar(c)) return refuse("file name has a character outside [A-Za-z0-9._@-]");
    if (name.front() == '.') return refuse("file name starts with '.'");
    if (name.find("..") != std::string_view::npos) return refuse("file name contains '..'");
    return true;
}

// Four cases return none: a refused name, a failed read, an absent file and corrupt content. Only
// the last sets `corrupt`, which lets save tell it from the rest.
std::optional<nlohmann::json> SaveStore::document(const std::string& file, Shelf shelf, bool* corrupt) {
    if (corrupt) *corrupt = false;
    std::string why;
    if (!isValidFileName(file, &why)) {
        log().errorf("save store: refused file name \"{}\": {}", file, why);
        return std::nullopt;
    }
    auto bytes = readBytes(file, shelf);
    // The result has two layers: the outer one holds a read error, the inner one is empty when the
    // file is absent. An absent file is normal and is not logged.
    if (!bytes) {
        log().errorf("save store: cannot read {} file {}: {}", shelfName(shelf), file, bytes.error());
        return std::nullopt;
    }
    if (!*bytes) return std::nullopt;
    // The false turns off exceptions, so bad input gives a discarded value. Valid JSON such as [1]
    // or 3 is refused as well, since keys need an object.
    auto doc = nlohmann::json::parse(**bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log().errorf("save store: {} file {} is corrupt ({}); it is read as empty", shelfName(shelf), file,
                     doc.is_discarded() ? "not JSON" : "not a JSON object");
        if (corrupt) *corrupt = true;
        return std::nullopt;
    }
    return doc;
}

bool SaveStore::fileExists(const std::string& file, Shelf shelf) {
    if (!isValidFileName(file)) return false;
    auto bytes = readBytes(file, shelf);
    return bytes && *bytes;
}

bool SaveStore::keyExists(const std::string& file, const std::string& key, Shelf shelf) {
    auto doc = document(file, shelf);
    return doc && doc->contains(key);
}

std::optional<nlohmann::json> SaveStore::load(const std::string& file, const std::string& key, Shelf shelf) {
    auto doc = document(file, shelf);
    if (!doc || !doc->contains(key)) return std::nullopt;
    // The contains check must come first: operator[] on a non-const object would insert a null for
    // a missing key.
    return (*doc)[key];
}

SaveResult SaveStore::save(const std::string& file, const std::string& key, const nlohmann::json& record,
                           Shelf shelf) {
    std::string why;
    if (!isValidFileName(file, &why)) return tl::unexpected("refused file name \"" + file + "\": " + why);
    bool corrupt = false;
    auto doc = document(file, shelf, &corrupt);
    if (!doc) doc = nlohmann::json::object();
    // This must come before the write, which would replace the corrupt file under the same name.
    if (corrupt) setAside(file, shelf);
    (*doc)[key] = record;
    return writeBytes(file, doc->dump(2), shelf);
}

SaveResult SaveStore::deleteFile(const std::string& file, Shelf shelf) {
    std::string why;
    if (!isValidFileName(file, &why)) return tl::unexpected("refused file name \"" + file + "\": " + why);
    return removeBytes(file, shelf);
}

std::optional<std::string> SaveStore::readFile(const std::string& file, Shelf shelf) {
    if (!isValidFileName(file)) return std::nullopt;
    auto bytes = readBytes(file, shelf);
    if (!bytes) {
        log().errorf("save store: cannot read {} file {}: {}", shelfName(shelf), file, bytes.error());
        return std::nullopt;
    }
    return *bytes;
}

SaveResult SaveStore::writeFile(const std::string& file, const std::string& bytes, Shelf shelf) {
    std::string why;
    if (!isValidFileName(file, &why)) return tl::unexpected("refused file name \"" + file + "\": " + why);
    // Parsed only as a check; the given bytes are stored, not a fresh dump, so spacing and key
    // order stay as they came.
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return tl::unexpected("content for " + file + " is not a JSON object");
    return writeBytes(file, bytes, shelf);
}

// Writes the copy before removing the source, so a failure in between can leave the file on both
// shelves but not on neither. Equal shelves return early because the last step would otherwise
// delete the file just written.
SaveResult SaveStore::moveFile(const std::string& file, Shelf from, Shelf to) {
    if (from == to) return {};
    auto bytes = readFile(file, from);
    if (!bytes) return tl::unexpected("no " + std::string(shelfName(from)) + " file " + file);
    if (auto written = writeBytes(file, *bytes, to); !written) return written;
    return removeBytes(file, from);
}

std::vector<std::string> SaveStore::fileNames(Shelf shelf) {
    auto names = list(shelf);
    // The disk store's list can hold temporary or foreign names that load would refuse; they are
    // dropped here.
    std::erase_if(names, [](const std::string& n) { return !isValidFileName(n); });
    std::sort(names.begin(), names.end());
    return names;
}

// --- in memory ---------------------------------------------------------------------------

tl::expected<std::optional<std::string>, std::string> MemorySaveStore::readBytes(const std::string& file,
                                                                                 Shelf shelf) {
    auto& files = m_files[static_cast<int>(shelf)];
    auto it = files.find(file);
    if (it == files.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
}

SaveResult MemorySaveStore::writeBytes(const std::string& file, const std::string& bytes, Shelf shelf) {
    m_files[static_cast<int>(shelf)][file] = bytes;
    return {};
}

SaveResult MemorySaveStore::removeBytes(const std::string& file, Shelf shelf) {
    m_files[static_cast<int>(shelf)].erase(file);
    return {};
}

std::vector<std::string> MemorySaveStore::list(Shelf shelf) {
    std::vector<std::string> out;
    for (auto& [name, bytes] : m_files[static_cast<int>(shelf)]) out.push_back(name);
    return out;
}

ENGINE_DEFAULT_SERVICE(SaveStore, MemorySaveStore)

// --- on disk -----------------------------------------------------------------------------

namespace {
// Reads errno, so call it right after the failing system call, before a close or unlink can change
// the value.
std::string errnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// The variable wins, then the fallback under HOME, then the temporary folder. With
// XDG_DATA_HOME=/data and app demo the result is /data/demo.
std::filesystem::path xdgFolder(const char* variable, const char* fallback, const std::string& app) {
    namespace fs = std::filesystem;
    if (const char* v = std::getenv(variable); v && *v) return fs::path(v) / app;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / fallback / app;
    return fs::temp_directory_path() / app;
}

// Matches the names that writeBytes makes, such as .a.tmp-x1Y2z3. Valid file names never start
// with a dot, so the sweep cannot take a stored file for a leftover.
bool isTemporaryName(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

// fsync of a folder, so that a rename or unlink in it survives a power cut.
bool syncFolder(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    // close may overwrite errno, and writeBytes builds its error text from the fsync failure.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}
} // namespace

FileSaveStore::Folders FileSaveStore::userFolders(const std::string& app) {
    return {xdgFolder("XDG_DATA_HOME", ".local/share", app),
            xdgFolder("XDG_STATE_HOME", ".local/state", app)};
}

FileSaveStore::FileSaveStore(Folders folders) : m_folders(std::move(folders)) {
    sweep(m_folders.saves);
    if (m_folders.pending != m_folders.saves) sweep(m_folders.pending);
}

void FileSaveStore::sweep(const std::filesystem::path& dir) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isTemporaryName(name)) continue;
        // Kept apart from ec, so that one failed removal does not end the loop.
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError))
            log().infof("save store: removed {}, left by an interrupted write", name);
    }
}

std::optional<std::string> FileSaveStore::fault(Step step) const {
    return faultHook ? faultHook(step) : std::nullopt;
}

tl::expected<std::optional<std::string>, std::string> FileSaveStore::readBytes(const std::string& file,
                                                                               Shelf shelf) {
    auto path = folder(shelf) / file;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is not a folder, so the file cannot exist: absent,
        // not an error.
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
        return tl::unexpected(errnoText("cannot open", path));
    }
    std::string out;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            auto error = errnoText("cannot read", path);
            ::close(fd);
            return tl::unexpected(error);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(out));
}

SaveResult FileSaveStore::writeBytes(const std::string& file, const std::string& bytes, Shelf shelf) {
    const auto& dir = folder(shelf);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return tl::unexpected("cannot make the folder " + dir.string() + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);

    // The temporary file lies in the target's folder because rename is atomic only within one file
    // system. A 200-character name grows to 212 characters here (a dot and 11 for the suffix),
    // within the usual limit of 255.
    std::string pattern = (dir / ("." + file + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return tl::unexpected(errnoText("cannot make a temporary file in", dir));
    // mkostemp has filled in the six X in place, so the real name is known only now.
    const std::filesystem::path temp = pattern;
    // For use only until the rename succeeds. The error text is built before this runs, so its
    // close and unlink cannot spoil errno.
    auto fail = [&](std::string error) -> SaveResult {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return tl::unexpected(std::move(error));
    };

    if (auto injected = fault(Step::Write)) return fail("cannot write " + temp.string() + ": " + *injected);
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at 4096
    // with 5904 left.
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errnoText("cannot write", temp));
        done += static_cast<std::size_t>(n);
    }
    if (auto injected = fault(Step::Sync)) return fail("cannot flush " + temp.string() + ": " + *injected);
    // The contents must reach the disk before the rename, or a power cut could leave the new name
    // on incomplete data.
    if (::fsync(fd) != 0) return fail(errnoText("cannot flush", temp));
    if (::close(fd) != 0) {
        // A descriptor must not be closed twice, as its number may already belong to another file;
        // -1 makes fail skip it.
        fd = -1;
        return fail(errnoText("cannot close", temp));
    }
    fd = -1;
    const auto target = dir / file;
    if (auto injected = fault(Step::Rename))
        return fail("cannot rename " + temp.string() + " to " + file + ": " + *injected);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errnoText("cannot rename", temp));
    // The new file is in place; only its durability across a power cut is in question now.
    if (auto injected = fault(Step::SyncFolder))
        return tl::unexpected("wrote " + file + " but cannot flush its folder: " + *injected);
    // fail is no longer used, as the temporary name is gone. The caller gets an error although the
    // new content is in place.
    if (!syncFolder(dir)) return tl::unexpected(errnoText("wrote " + file + " but cannot flush", dir));
    return {};
}

SaveResult FileSaveStore::removeBytes(const std::string& file, Shelf shelf) {
    const auto path = folder(shelf) / file;
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return tl::unexpected(errnoText("cannot remove", path));
    }
    syncFolder(folder(shelf));
    return {};
}

std::vector<std::string> FileSaveStore::list(Shelf shelf) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder(shelf), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) out.push_back(it->path().filename().string());
    }
    return out;
}

// The rename replaces an older .corrupt file of the same name, so only the latest corrupt version
// is kept.
void FileSaveStore::setAside(const std::string& file, Shelf shelf) {
    const auto& dir = folder(shelf);
    const auto from = dir / file;
    const auto to = dir / (file + ".corrupt");
    if (::rename(from.c_str(), to.c_str()) == 0)
        log().errorf("save store: kept the corrupt file {} as {}", file, to.filename().string());
}

} // namespace engine
