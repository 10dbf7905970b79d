// Which file operations a game client may do, from the credentials it presented; the table is in
// server/README.md. The shared access key has been checked before this is asked.
#pragma once

#include "server/login.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class FileOperation { Timestamp, Read, Write }; // GET timestamps; GET or HEAD files; PUT files

struct FileAccess {
    FileOperation operation = FileOperation::Read;
    std::string_view name;               // an allowed file name
    const LearnerGrant* token = nullptr; // the learner token presented with the key, if any
    bool createOnly = false;             // If-None-Match: *
    bool ifMatch = false;                // If-Match present
};

struct Refusal {
    int status = 403;
    std::string reason;
};

// nullopt when the operation is allowed.
std::optional<Refusal> checkFileAccess(const FileAccess& access);

} // namespace server
