#pragma once
// Watches a folder and its sub-folders for files written, created, moved in or out, or removed
// (Linux inotify), for reloading a level when an author saves a file. poll() never waits: it
// reads what the kernel has queued and says whether anything changed since the last poll.
// Editors that save through a temporary file and a rename are seen by the rename.
#include <filesystem>
#include <map>
#include <string>

namespace frontend {

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Empty when the watch is in place; otherwise why it is not (the folder is then not watched).
    const std::string& error() const { return m_error; }
    bool poll();

private:
    void add(const std::filesystem::path& folder);
    int m_fd = -1;
    std::map<int, std::filesystem::path> m_folders; // by watch descriptor
    std::string m_error;
};

} // namespace frontend
