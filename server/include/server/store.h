// Files by name with a version and a modification time, and the learner tokens of logins; SQLite and
// PostgreSQL implement it.
//
// Every method may be called from many threads at once. Versions come from one counter per store
// and are never reused, so a version a client saw before a file was removed and made again cannot
// match the new file. Failures of the database itself throw StoreError; "absent" and "stale" are
// ordinary results.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace server {

struct FileInfo {
    std::string name;
    std::int64_t version = 0;
    std::int64_t modifiedMs = 0; // milliseconds since the Unix epoch, set by the writer
    std::int64_t size = 0;       // bytes of content
};

struct StoredFile {
    FileInfo info;
    std::string content;
};

struct WriteCondition {
    enum class Kind { Always, MustNotExist, MatchVersion };
    Kind kind = Kind::Always;
    std::int64_t version = 0;

    static WriteCondition always() { return {}; }
    static WriteCondition mustNotExist() { return {Kind::MustNotExist, 0}; }
    static WriteCondition matchVersion(std::int64_t v) { return {Kind::MatchVersion, v}; }
};

enum class WriteOutcome { Created, Replaced, Conflict };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Conflict;
    std::optional<FileInfo> info; // the stored file after the write, or the current one on Conflict
};

// A learner token as the store keeps it: the token's public half finds the row, and only a digest of its
// secret half is kept, so that the stored rows cannot be used as tokens.
struct TokenRecord {
    std::string id;          // public half of the token (hex), the row's key
    std::string digest;      // BLAKE2b-256 of the secret half (hex)
    std::string user;        // the learner it was issued to
    std::string resultsFile; // the one results file it opens
    std::int64_t expiresMs = 0;
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;

    virtual std::optional<FileInfo> stat(std::string_view name) = 0;
    virtual std::optional<StoredFile> get(std::string_view name) = 0;
    // Durable when it returns Created or Replaced.
    virtual WriteResult write(std::string_view name, std::string_view content, WriteCondition condition,
                              std::int64_t nowMs) = 0;
    virtual bool remove(std::string_view name) = 0;
    // Names starting with `prefix`, in name order.
    virtual std::vector<FileInfo> list(std::string_view prefix) = 0;
    // Stores a new token and drops every token that expired by `nowMs`.
    virtual void putToken(const TokenRecord& token, std::int64_t nowMs) = 0;
    virtual std::optional<TokenRecord> getToken(std::string_view id) = 0;
    // Revokes every token of `user`; returns how many there were.
    virtual std::size_t removeTokens(std::string_view user) = 0;
    // Empty when the database is sound, otherwise what its own check reported.
    virtual std::string checkIntegrity() = 0;
    virtual std::string describe() const = 0;
    // True when stat, get and getToken answer from this machine without waiting on another process for
    // long (SQLite reads in WAL mode never wait for a writer), so that the HTTP layer may call them from
    // the threads that serve its sockets instead of handing them to a pool.
    virtual bool quickReads() const { return false; }
};

struct StoreSettings {
    std::filesystem::path dataDir; // SQLite: results.sqlite3 inside it
    std::string postgresUrl;       // when set, PostgreSQL is used instead
    std::size_t poolSize = 16;     // database connections kept open
};

inline constexpr const char* sqliteFileName = "results.sqlite3";

// Opening fails with a message when the database cannot be reached or made.
tl::expected<std::unique_ptr<Store>, std::string> openSqliteStore(const std::filesystem::path& file,
                                                                  std::size_t poolSize = 8);
tl::expected<std::unique_ptr<Store>, std::string> openPostgresStore(const std::string& url,
                                                                    std::size_t poolSize = 8);
tl::expected<std::unique_ptr<Store>, std::string> openStore(const StoreSettings& settings);

} // namespace server
