/*
 * Collects file changes in a folder tree through one non-blocking inotify descriptor. The
 * constructor adds a watch per existing folder, because inotify does not descend by itself, and
 * poll() adds folders that appear later. The map from watch descriptor to path is what lets an
 * event, which carries only a bare name, be turned back into a full path.
 */
#include "frontend/FolderWatch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace frontend {

namespace {
constexpr std::uint32_t changes =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MODIFY;
}

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::string("cannot watch files: ") + std::strerror(errno);
        return;
    }
    add(folder);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) add(it->path());
}

FolderWatch::~FolderWatch() {
    if (m_fd >= 0) close(m_fd);
}

void FolderWatch::add(const std::filesystem::path& folder) {
    const int wd = inotify_add_watch(m_fd, folder.c_str(), changes);
    if (wd < 0) {
        m_error = folder.string() + ": cannot watch: " + std::strerror(errno);
        return;
    }
    // The kernel returns the same descriptor for a folder already watched, so adding one again
    // after a rename replaces its path.
    m_folders[wd] = folder;
}

bool FolderWatch::poll() {
    if (m_fd < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        // An empty queue makes the non-blocking read fail, which ends the loop.
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the header is followed by `len` bytes of padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            changed = true;
            // A folder made later is watched too.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len > 0) {
                auto it = m_folders.find(e->wd);
                if (it != m_folders.end()) add(it->second / e->name);
            }
        }
    }
    return changed;
}

} // namespace frontend
