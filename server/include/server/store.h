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

// An instructor who signs in to the dashboard; `hash` is an argon2id string, never the password.
struct InstructorRecord {
    std::string name;
    std::string hash;
    std::int64_t createdMs = 0;
};

// A dashboard sign-in as the store keeps it: like a learner token, the public half finds the row and
// only a digest of the secret half is kept.
struct SignInRecord {
    std::string id;     // public half (hex)
    std::string digest; // BLAKE2b-256 of the secret half (hex)
    std::string instructor;
    std::int64_t createdMs = 0;
    std::int64_t expiresMs = 0;
};

// One line of the audit log: who did what to what, and when.
struct AuditEntry {
    std::int64_t seq = 0; // set by the store, rising
    std::int64_t atMs = 0;
    std::string actor;   // "instructor NAME" or "results-admin"
    std::string action;  // e.g. "reset", "sign-in"
    std::string subject; // e.g. the results file
    std::string detail;
};

// A results file taken away by a retake reset, kept so that its attempt stays on record.
struct ArchivedFile {
    StoredFile file;
    std::int64_t removedMs = 0;
    std::string removedBy;
};

// Whether a write also queues the written content for forwarding as xAPI statements, in the same
// transaction (so that a stored attempt is never lost to the forwarder). Content already queued under
// the same name, in any state, is not queued again.
enum class Outbox { Skip, Queue };

enum class OutboxState { Pending, Sent, Rejected };

// "pending", "sent", "rejected": the column's values in both stores.
inline const char* outboxStateName(OutboxState state) {
    return state == OutboxState::Pending ? "pending" : state == OutboxState::Sent ? "sent" : "rejected";
}

// One queued attempt of the forwarding outbox: a snapshot of the file as written.
struct OutboxItem {
    std::int64_t id = 0; // rising in the order of queueing
    std::string name;
    std::int64_t version = 0;
    std::string content;
    std::int64_t queuedMs = 0;
    int attempts = 0;        // sends begun so far
    std::int64_t nextMs = 0; // Pending: not before; Sent: when it was accepted
    OutboxState state = OutboxState::Pending;
    std::string lastError;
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
    // Durable when it returns Created or Replaced; with Outbox::Queue the content is queued for
    // forwarding in the same transaction.
    virtual WriteResult write(std::string_view name, std::string_view content, WriteCondition condition,
                              std::int64_t nowMs, Outbox outbox = Outbox::Skip) = 0;
    virtual bool remove(std::string_view name) = 0;
    // Names starting with `prefix`, in name order.
    virtual std::vector<FileInfo> list(std::string_view prefix) = 0;
    // The files whose names start with `prefix`, with their content, in name order (one query).
    virtual std::vector<StoredFile> contents(std::string_view prefix) = 0;
    // Stores a new token and drops every token that expired by `nowMs`.
    virtual void putToken(const TokenRecord& token, std::int64_t nowMs) = 0;
    virtual std::optional<TokenRecord> getToken(std::string_view id) = 0;
    // Revokes every token of `user`; returns how many there were.
    virtual std::size_t removeTokens(std::string_view user) = 0;

    // Instructors of the dashboard. putInstructor returns false when the name exists and `replace` is
    // not set; replacing or removing an instructor also ends their dashboard sign-ins.
    virtual bool putInstructor(const InstructorRecord& instructor, bool replace) = 0;
    virtual std::optional<InstructorRecord> getInstructor(std::string_view name) = 0;
    virtual bool removeInstructor(std::string_view name) = 0;
    virtual std::vector<InstructorRecord> instructors() = 0; // in name order

    // Dashboard sign-ins; storing one drops every sign-in that expired by `nowMs`.
    virtual void putSignIn(const SignInRecord& signIn, std::int64_t nowMs) = 0;
    virtual std::optional<SignInRecord> getSignIn(std::string_view id) = 0;
    virtual void removeSignIn(std::string_view id) = 0;

    virtual void appendAudit(const AuditEntry& entry) = 0;
    // The newest `limit` entries, newest first.
    virtual std::vector<AuditEntry> audit(std::size_t limit) = 0;
    // A retake reset in one transaction: the file is archived and removed and `entry` is logged. False
    // (and nothing logged) when there is no such file.
    virtual bool resetResults(std::string_view name, const AuditEntry& entry) = 0;
    // Archived files whose names start with `prefix`, oldest removal first.
    virtual std::vector<ArchivedFile> archived(std::string_view prefix) = 0;

    // Up to `limit` pending items due by `nowMs` and not held by another sender, oldest first; each is
    // held for `leaseMs` (so that no other process sends it meanwhile) and its attempts counted.
    virtual std::vector<OutboxItem> claimOutbox(std::int64_t nowMs, std::int64_t leaseMs,
                                                std::size_t limit) = 0;
    // Pending: try again from `atMs`; Sent: accepted at `atMs`; Rejected: kept, not tried again.
    virtual void finishOutbox(std::int64_t id, OutboxState state, std::int64_t atMs,
                              std::string_view error) = 0;
    // Every item in `state`, oldest first.
    virtual std::vector<OutboxItem> outbox(OutboxState state) = 0;
    // Rejected items become pending again, due at `nowMs`; returns how many.
    virtual std::size_t requeueRejected(std::int64_t nowMs) = 0;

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
