#pragma once
// The save-file store: records saved and loaded by key in named files. A file is one UTF-8 JSON
// object that maps each key to its record (the encoding the results server reads and writes,
// server/README.md), so a file's bytes can be uploaded as they are and a downloaded file stored
// as it came.
//
// Files sit on one of two shelves: `Saves` (the game's save files) and `Pending` (uploads still
// waiting for the server). File names are those the results server accepts: 1 to 200 characters
// from A-Z a-z 0-9 . _ - @, not starting with "." and without ".."; any other name is refused
// with an error (never a path outside the shelf).
//
// Operations never throw. A file that is absent has no keys. A corrupt file (not a JSON object)
// is logged as an error and read as having no keys; the rest of the store goes on, and saving a
// record into it sets the corrupt file aside (FileSaveStore keeps it as NAME.corrupt) before
// writing the new one. Writes are whole-file and atomic: a failed write returns an error and
// leaves the old file as it was.
//
// The default service keeps the files in memory (tests and runs without a disk); programs
// install a FileSaveStore on the user's folders.
#include "engine/Services.h"

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <vector>

namespace engine {

enum class Shelf { Saves, Pending };

// Success, or what went wrong (for the log).
using SaveResult = tl::expected<void, std::string>;

class SaveStore : public Service {
public:
    using ServiceInterface = SaveStore;

    bool fileExists(const std::string& file, Shelf shelf = Shelf::Saves);
    bool keyExists(const std::string& file, const std::string& key, Shelf shelf = Shelf::Saves);
    // The record under `key`; none when the file or the key is absent (or the file is corrupt).
    std::optional<nlohmann::json> load(const std::string& file, const std::string& key,
                                       Shelf shelf = Shelf::Saves);
    // Saves `record` under `key`, creating the file or replacing a record with that key.
    SaveResult save(const std::string& file, const std::string& key, const nlohmann::json& record,
                    Shelf shelf = Shelf::Saves);
    // Removing an absent file succeeds.
    SaveResult deleteFile(const std::string& file, Shelf shelf = Shelf::Saves);
    // The file's bytes as stored (for an upload); none when absent.
    std::optional<std::string> readFile(const std::string& file, Shelf shelf = Shelf::Saves);
    // Replaces the whole file with `bytes` (a download), which must be the encoding above.
    SaveResult writeFile(const std::string& file, const std::string& bytes, Shelf shelf = Shelf::Saves);
    // Moves a file to another shelf (replacing a file of that name there).
    SaveResult moveFile(const std::string& file, Shelf from, Shelf to);
    // The names of the files on a shelf, sorted.
    std::vector<std::string> fileNames(Shelf shelf);

    // The names this store (and the results server) accepts; `why` says what is wrong.
    static bool isValidFileName(std::string_view name, std::string* why = nullptr);

protected:
    // What an implementation provides: whole files by name, already checked.
    virtual tl::expected<std::optional<std::string>, std::string> readBytes(const std::string& file,
                                                                            Shelf shelf) = 0;
    virtual SaveResult writeBytes(const std::string& file, const std::string& bytes, Shelf shelf) = 0;
    virtual SaveResult removeBytes(const std::string& file, Shelf shelf) = 0;
    virtual std::vector<std::string> list(Shelf shelf) = 0;
    // Keeps a corrupt file out of the way before it is replaced (default: nothing).
    virtual void setAside(const std::string& /*file*/, Shelf /*shelf*/) {}

private:
    // The parsed file: none when absent or unreadable (logged).
    std::optional<nlohmann::json> document(const std::string& file, Shelf shelf, bool* corrupt = nullptr);
};

// Files in memory; the default service.
class MemorySaveStore : public SaveStore {
protected:
    tl::expected<std::optional<std::string>, std::string> readBytes(const std::string& file,
                                                                    Shelf shelf) override;
    SaveResult writeBytes(const std::string& file, const std::string& bytes, Shelf shelf) override;
    SaveResult removeBytes(const std::string& file, Shelf shelf) override;
    std::vector<std::string> list(Shelf shelf) override;

private:
    std::map<std::string, std::string> m_files[2];
};

// Files on disk, one folder per shelf (made with mode 0700 when first written).
//
// A write goes to a uniquely named temporary file beside the target (".NAME.tmp-XXXXXX", a name
// the store never lists or loads), which is written, flushed to disk (fsync), renamed over the
// target and made durable with an fsync of the folder. A failure at any step before the rename
// removes the temporary file and leaves the old file byte-identical. Temporary files left by a
// crash are swept when the store is made.
class FileSaveStore : public SaveStore {
public:
    struct Folders {
        std::filesystem::path saves;
        std::filesystem::path pending;
    };
    // $XDG_DATA_HOME/APP and $XDG_STATE_HOME/APP (an empty variable counts as unset; then
    // ~/.local/share/APP and ~/.local/state/APP).
    static Folders userFolders(const std::string& app);

    explicit FileSaveStore(Folders folders);
    const Folders& folders() const { return m_folders; }

    // The steps of a write, for injecting failures in tests.
    enum class Step { Write, Sync, Rename, SyncFolder };
    // Called before each step; an error text makes that step fail as the system call would.
    std::function<std::optional<std::string>(Step)> faultHook;

protected:
    tl::expected<std::optional<std::string>, std::string> readBytes(const std::string& file,
                                                                    Shelf shelf) override;
    SaveResult writeBytes(const std::string& file, const std::string& bytes, Shelf shelf) override;
    SaveResult removeBytes(const std::string& file, Shelf shelf) override;
    std::vector<std::string> list(Shelf shelf) override;
    void setAside(const std::string& file, Shelf shelf) override;

private:
    const std::filesystem::path& folder(Shelf shelf) const {
        return shelf == Shelf::Saves ? m_folders.saves : m_folders.pending;
    }
    void sweep(const std::filesystem::path& dir);
    std::optional<std::string> fault(Step step) const;

    Folders m_folders;
};

} // namespace engine
