// PostgreSQL store for several server processes sharing one database; each statement is atomic on its own.
#include "pool.h"
#include "server/store.h"

#include <algorithm>
#include <pqxx/pqxx>
#include <spdlog/spdlog.h>

namespace server {
namespace {

// Several processes may start at once against an empty database; the advisory lock keeps their
// CREATE ... IF NOT EXISTS from racing on the catalog.
constexpr const char* schemaSql =
    "SELECT pg_advisory_xact_lock(7220611);"
    "CREATE SEQUENCE IF NOT EXISTS file_version;"
    "CREATE TABLE IF NOT EXISTS files(name TEXT PRIMARY KEY, content TEXT NOT NULL,"
    " version BIGINT NOT NULL, modified_ms BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS learner_tokens(id TEXT PRIMARY KEY, digest TEXT NOT NULL,"
    " username TEXT NOT NULL, results_file TEXT NOT NULL, expires_ms BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS learner_tokens_user ON learner_tokens(username);"
    "CREATE TABLE IF NOT EXISTS instructors(name TEXT PRIMARY KEY, hash TEXT NOT NULL, created_ms BIGINT NOT "
    "NULL);"
    "CREATE TABLE IF NOT EXISTS dashboard_signins(id TEXT PRIMARY KEY, digest TEXT NOT NULL,"
    " instructor TEXT NOT NULL, created_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS dashboard_signins_instructor ON dashboard_signins(instructor);"
    "CREATE TABLE IF NOT EXISTS audit_log(seq BIGSERIAL PRIMARY KEY, at_ms BIGINT NOT NULL, actor TEXT NOT "
    "NULL,"
    " action TEXT NOT NULL, subject TEXT NOT NULL, detail TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS archived_files(seq BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, content TEXT "
    "NOT NULL,"
    " version BIGINT NOT NULL, modified_ms BIGINT NOT NULL, removed_ms BIGINT NOT NULL, removed_by TEXT NOT "
    "NULL);"
    "CREATE INDEX IF NOT EXISTS archived_files_name ON archived_files(name);"
    "CREATE TABLE IF NOT EXISTS xapi_outbox(id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, version BIGINT NOT "
    "NULL,"
    " content TEXT NOT NULL, queued_ms BIGINT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
    " next_ms BIGINT NOT NULL, lease_ms BIGINT NOT NULL DEFAULT 0, state TEXT NOT NULL DEFAULT 'pending',"
    " last_error TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS xapi_outbox_due ON xapi_outbox(state, next_ms);"
    "CREATE INDEX IF NOT EXISTS xapi_outbox_name ON xapi_outbox(name);";

// Reads columns by position, in the order of outboxColumns. The state isn't among those columns,
// so the caller passes the one it selected or set.
OutboxItem outboxItem(const pqxx::row& row, OutboxState state) {
    return OutboxItem{row[0].as<std::int64_t>(), row[1].as<std::string>(),
                      row[2].as<std::int64_t>(), row[3].as<std::string>(),
                      row[4].as<std::int64_t>(), row[5].as<int>(),
                      row[6].as<std::int64_t>(), state,
                      row[7].as<std::string>()};
}

// Expects name, version, modified_ms, content, removed_ms, removed_by in that order. The size
// starts as 0 and is filled in once the content has been read into place.
ArchivedFile archivedFile(const pqxx::row& row) {
    ArchivedFile a{
        {FileInfo{row[0].as<std::string>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(), 0},
         row[3].as<std::string>()},
        row[4].as<std::int64_t>(),
        row[5].as<std::string>()};
    a.file.info.size = static_cast<std::int64_t>(a.file.content.size());
    return a;
}

// Shared by the SELECT and the UPDATE ... RETURNING on the outbox. Reordering or inserting a
// column here means changing the indexes in outboxItem as well.
constexpr const char* outboxColumns = "id, name, version, content, queued_ms, attempts, next_ms, last_error";

// One pooled database session. Prepared statements belong to the session that made them, so each
// new connection has to prepare the whole set again, and the tables they name must exist by then.
struct Connection {
    pqxx::connection conn;
    explicit Connection(const std::string& url) : conn(url) {
        // octet_length counts bytes, in line with the content.size() used where the content itself
        // is loaded; length would count characters.
        conn.prepare("stat", "SELECT version, modified_ms, octet_length(content) FROM files WHERE name = $1");
        conn.prepare("get", "SELECT version, modified_ms, content FROM files WHERE name = $1");
        // A row just inserted has xmax 0, while one updated through ON CONFLICT carries the
        // updating transaction's id there, so `created` tells the two apart without a second
        // query. Versions come from one sequence shared by all files: a file deleted and made
        // again gets a new number, and a version held from before can't match it.
        conn.prepare("upsert", "INSERT INTO files(name, content, version, modified_ms)"
                               " VALUES ($1, $2, nextval('file_version'), $3)"
                               " ON CONFLICT (name) DO UPDATE SET content = excluded.content,"
                               " version = excluded.version, modified_ms = excluded.modified_ms"
                               " RETURNING version, (xmax = 0) AS created");
        // On a conflict no row is returned, which is how write learns that the name was taken. The
        // sequence may still have advanced, so gaps between versions are normal.
        conn.prepare("create", "INSERT INTO files(name, content, version, modified_ms)"
                               " VALUES ($1, $2, nextval('file_version'), $3)"
                               " ON CONFLICT (name) DO NOTHING RETURNING version");
        // Test and update are one statement. If two writers both hold version 7, the second waits
        // for the first, then finds the version changed and updates no row.
        conn.prepare("replace",
                     "UPDATE files SET content = $2, version = nextval('file_version'), modified_ms = $3"
                     " WHERE name = $1 AND version = $4 RETURNING version");
        conn.prepare("remove", "DELETE FROM files WHERE name = $1");
        // The prefix is compared with left() because LIKE would read '_', common in these names,
        // as a wildcard. An empty prefix matches every row. COLLATE "C" sorts by byte value
        // whatever the database's locale.
        conn.prepare("list", "SELECT name, version, modified_ms, octet_length(content) FROM files"
                             " WHERE left(name, length($1)) = $1 ORDER BY name COLLATE \"C\"");
        // A token whose expiry equals the given time already counts as expired.
        conn.prepare("expire_tokens", "DELETE FROM learner_tokens WHERE expires_ms <= $1");
        conn.prepare("put_token", "INSERT INTO learner_tokens(id, digest, username, results_file, expires_ms)"
                                  " VALUES ($1, $2, $3, $4, $5)");
        conn.prepare("get_token",
                     "SELECT digest, username, results_file, expires_ms FROM learner_tokens WHERE id = $1");
        conn.prepare("remove_tokens", "DELETE FROM learner_tokens WHERE username = $1");
    }
};

// Store kept in PostgreSQL. Each operation passes a lambda to run, which lends it a transaction on
// a pooled connection. A lambda that changes data must call commit itself before it returns;
// leaving without it rolls everything back, which the read-only and refused paths rely on. Lambdas
// must not call another public method, since that would take a second connection while holding the
// first and, with a pool of one, wait forever. Helpers therefore take the open transaction as a
// parameter.
class PostgresStore final : public Store {
public:
    // The pool only stores the factory here; it connects when a call first needs a connection.
    explicit PostgresStore(std::string url, std::size_t poolSize)
        : m_url(std::move(url)), m_pool(poolSize, [this] { return std::make_unique<Connection>(m_url); }) {
        // A plain connection is used because the pooled type prepares statements against tables
        // that may not exist yet.
        pqxx::connection c(m_url);
        pqxx::work w(c);
        // All statements run in one transaction, so the advisory lock taken by the first is held
        // until the commit, when the new tables become visible to the other processes.
        w.exec(schemaSql);
        w.commit();
    }

    std::optional<FileInfo> stat(std::string_view name) override {
        return run([&](pqxx::work& w) { return statOn(w, name); });
    }

    std::optional<StoredFile> get(std::string_view name) override {
        return run([&](pqxx::work& w) -> std::optional<StoredFile> {
            auto r = w.exec_prepared("get", std::string(name));
            if (r.empty()) return std::nullopt;
            StoredFile f;
            f.content = r[0][2].as<std::string>();
            // The size comes from the loaded content, so info and content always agree.
            f.info = FileInfo{std::string(name), r[0][0].as<std::int64_t>(), r[0][1].as<std::int64_t>(),
                              static_cast<std::int64_t>(f.content.size())};
            return f;
        });
    }

    // Stores content under a condition and, if asked, queues a copy for the outbox. The outcome is
    // decided by what the single conditional statement returns, not by a look beforehand, so
    // another process can't slip in between test and write.
    WriteResult write(std::string_view name, std::string_view content, WriteCondition condition,
                      std::int64_t nowMs, Outbox outbox) override {
        const std::string n(name), body(content);
        return run([&](pqxx::work& w) -> WriteResult {
            FileInfo info{n, 0, nowMs, static_cast<std::int64_t>(body.size())};
            // The queued copy goes in the same transaction as the write.
            auto done = [&](WriteOutcome outcome, std::int64_t version) -> WriteResult {
                info.version = version;
                if (outbox == Outbox::Queue)
                    // The same content written again (a client syncing an unchanged file) is queued once.
                    w.exec_params("INSERT INTO xapi_outbox(name, version, content, queued_ms, next_ms)"
                                  " SELECT $1, $2, $3, $4, $4 WHERE NOT EXISTS (SELECT 1 FROM xapi_outbox"
                                  " WHERE name = $1 AND content = $3)",
                                  n, version, body, nowMs);
                w.commit();
                return {outcome, info};
            };
            switch (condition.kind) {
            case WriteCondition::Kind::Always: {
                // An upsert returns exactly one row, whether it inserted or updated, so r[0] needs
                // no check for an empty result.
                auto r = w.exec_prepared("upsert", n, body, nowMs);
                return done(r[0][1].as<bool>() ? WriteOutcome::Created : WriteOutcome::Replaced,
                            r[0][0].as<std::int64_t>());
            }
            case WriteCondition::Kind::MustNotExist: {
                auto r = w.exec_prepared("create", n, body, nowMs);
                // The caller gets the details of the file that is in the way. They come from a
                // second statement, so they are empty if that file was removed in the meantime.
                if (r.empty()) return {WriteOutcome::Conflict, statOn(w, n)};
                return done(WriteOutcome::Created, r[0][0].as<std::int64_t>());
            }
            case WriteCondition::Kind::MatchVersion: {
                auto r = w.exec_prepared("replace", n, body, nowMs, condition.version);
                // No row means either another version or no such file. A caller expecting version
                // 7 of a file now at 9 gets a conflict showing 9; for a missing file the info is
                // empty.
                if (r.empty()) return {WriteOutcome::Conflict, statOn(w, n)};
                return done(WriteOutcome::Replaced, r[0][0].as<std::int64_t>());
            }
            }
            // Reached only with a kind outside the cases above; no statement has run by then.
            return {};
        });
    }

    // Deletes without keeping a copy, unlike resetResults. Returns false if there was no such
    // file.
    bool remove(std::string_view name) override {
        return run([&](pqxx::work& w) {
            auto r = w.exec_prepared("remove", std::string(name));
            w.commit();
            return r.affected_rows() > 0;
        });
    }

    std::vector<FileInfo> list(std::string_view prefix) override {
        return run([&](pqxx::work& w) {
            std::vector<FileInfo> out;
            for (const auto& row : w.exec_prepared("list", std::string(prefix)))
                out.push_back(FileInfo{row[0].as<std::string>(), row[1].as<std::int64_t>(),
                                       row[2].as<std::int64_t>(), row[3].as<std::int64_t>()});
            return out;
        });
    }

    // Same matching and order as list, but with the content loaded, so the result holds every
    // matching file in memory at once.
    std::vector<StoredFile> contents(std::string_view prefix) override {
        return run([&](pqxx::work& w) {
            std::vector<StoredFile> out;
            for (const auto& row :
                 w.exec_params("SELECT name, version, modified_ms, content FROM files"
                               " WHERE left(name, length($1)) = $1 ORDER BY name COLLATE \"C\"",
                               std::string(prefix))) {
                StoredFile f{FileInfo{row[0].as<std::string>(), row[1].as<std::int64_t>(),
                                      row[2].as<std::int64_t>(), 0},
                             row[3].as<std::string>()};
                f.info.size = static_cast<std::int64_t>(f.content.size());
                out.push_back(std::move(f));
            }
            return out;
        });
    }

    // Adds an instructor or, with `replace`, gives an existing one a new hash; created_ms then
    // keeps its first value. Without `replace` a name already in use gives false and changes
    // nothing.
    bool putInstructor(const InstructorRecord& instructor, bool replace) override {
        return run([&](pqxx::work& w) {
            auto r =
                w.exec_params(replace ? "INSERT INTO instructors(name, hash, created_ms) VALUES ($1, $2, $3)"
                                        " ON CONFLICT (name) DO UPDATE SET hash = excluded.hash"
                                      : "INSERT INTO instructors(name, hash, created_ms) VALUES ($1, $2, $3)"
                                        " ON CONFLICT (name) DO NOTHING",
                              instructor.name, instructor.hash, instructor.createdMs);
            if (r.affected_rows() == 0) return false;
            // Sign-ins made under the former hash end in the same transaction that changes it, so
            // none outlives the change.
            w.exec_params("DELETE FROM dashboard_signins WHERE instructor = $1", instructor.name);
            w.commit();
            return true;
        });
    }

    std::optional<InstructorRecord> getInstructor(std::string_view name) override {
        return run([&](pqxx::work& w) -> std::optional<InstructorRecord> {
            auto r =
                w.exec_params("SELECT hash, created_ms FROM instructors WHERE name = $1", std::string(name));
            if (r.empty()) return std::nullopt;
            return InstructorRecord{std::string(name), r[0][0].as<std::string>(), r[0][1].as<std::int64_t>()};
        });
    }

    // Both deletes commit together, so no sign-in is left for an instructor who is gone. The
    // result reflects the first delete only; leftover sign-ins are cleared even when it is false.
    bool removeInstructor(std::string_view name) override {
        return run([&](pqxx::work& w) {
            auto r = w.exec_params("DELETE FROM instructors WHERE name = $1", std::string(name));
            w.exec_params("DELETE FROM dashboard_signins WHERE instructor = $1", std::string(name));
            w.commit();
            return r.affected_rows() > 0;
        });
    }

    std::vector<InstructorRecord> instructors() override {
        return run([&](pqxx::work& w) {
            std::vector<InstructorRecord> out;
            for (const auto& row :
                 w.exec("SELECT name, hash, created_ms FROM instructors ORDER BY name COLLATE \"C\""))
                out.push_back(
                    {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
            return out;
        });
    }

    // Clears expired sign-ins before adding the new one. An id already in use breaks the primary
    // key, which raises StoreError and undoes the clearing too.
    void putSignIn(const SignInRecord& signIn, std::int64_t nowMs) override {
        run([&](pqxx::work& w) {
            w.exec_params("DELETE FROM dashboard_signins WHERE expires_ms <= $1", nowMs);
            w.exec_params("INSERT INTO dashboard_signins(id, digest, instructor, created_ms, expires_ms)"
                          " VALUES ($1, $2, $3, $4, $5)",
                          signIn.id, signIn.digest, signIn.instructor, signIn.createdMs, signIn.expiresMs);
            w.commit();
        });
    }

    // Expiry isn't tested here. An expired row can be returned until a later putSignIn deletes it,
    // so the caller has to compare expiresMs with the current time.
    std::optional<SignInRecord> getSignIn(std::string_view id) override {
        return run([&](pqxx::work& w) -> std::optional<SignInRecord> {
            auto r = w.exec_params(
                "SELECT digest, instructor, created_ms, expires_ms FROM dashboard_signins WHERE id = $1",
                std::string(id));
            if (r.empty()) return std::nullopt;
            return SignInRecord{std::string(id), r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                                r[0][2].as<std::int64_t>(), r[0][3].as<std::int64_t>()};
        });
    }

    void removeSignIn(std::string_view id) override {
        run([&](pqxx::work& w) {
            w.exec_params("DELETE FROM dashboard_signins WHERE id = $1", std::string(id));
            w.commit();
        });
    }

    void appendAudit(const AuditEntry& entry) override {
        run([&](pqxx::work& w) {
            audit(w, entry);
            w.commit();
        });
    }

    // Newest entries come first, so `limit` cuts off the oldest.
    std::vector<AuditEntry> audit(std::size_t limit) override {
        return run([&](pqxx::work& w) {
            std::vector<AuditEntry> out;
            for (const auto& row :
                 w.exec_params("SELECT seq, at_ms, actor, action, subject, detail FROM audit_log"
                               " ORDER BY seq DESC LIMIT $1",
                               static_cast<std::int64_t>(limit)))
                out.push_back({row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::string>(),
                               row[3].as<std::string>(), row[4].as<std::string>(), row[5].as<std::string>()});
            return out;
        });
    }

    // Moves a file to the archive and records who did it. Removal, archive copy and audit entry
    // share one transaction, so none exists without the others. With no such file the result is
    // false and nothing is logged.
    bool resetResults(std::string_view name, const AuditEntry& entry) override {
        return run([&](pqxx::work& w) {
            // DELETE ... RETURNING hands the removed row to the archive in the same statement.
            auto r =
                w.exec_params("WITH gone AS (DELETE FROM files WHERE name = $1"
                              " RETURNING name, content, version, modified_ms)"
                              " INSERT INTO archived_files(name, content, version, modified_ms, removed_ms,"
                              " removed_by) SELECT name, content, version, modified_ms, $2, $3 FROM gone",
                              std::string(name), entry.atMs, entry.actor);
            if (r.affected_rows() == 0) return false;
            audit(w, entry);
            w.commit();
            return true;
        });
    }

    // Oldest removal first. A name may appear several times, once for each time it was reset,
    // because archive rows are keyed by seq and not by name.
    std::vector<ArchivedFile> archived(std::string_view prefix) override {
        return run([&](pqxx::work& w) {
            std::vector<ArchivedFile> out;
            for (const auto& row : w.exec_params(
                     "SELECT name, version, modified_ms, content, removed_ms, removed_by FROM archived_files"
                     " WHERE left(name, length($1)) = $1 ORDER BY seq",
                     std::string(prefix)))
                out.push_back(archivedFile(row));
            return out;
        });
    }

    // Takes up to `limit` due items and marks them as held until nowMs + leaseMs. With nowMs 1000
    // and leaseMs 500 an item is out of reach until 1500; if its holder dies before calling
    // finishOutbox, it can be claimed again from then on. attempts rises at the claim, so such
    // lost tries are counted, and the returned items already include the current one.
    std::vector<OutboxItem> claimOutbox(std::int64_t nowMs, std::int64_t leaseMs,
                                        std::size_t limit) override {
        return run([&](pqxx::work& w) {
            // SKIP LOCKED: processes claiming at once each get other rows.
            auto r =
                w.exec_params(std::string("UPDATE xapi_outbox SET attempts = attempts + 1, lease_ms = $2"
                                          " WHERE id IN (SELECT id FROM xapi_outbox WHERE state = 'pending'"
                                          " AND next_ms <= $1 AND lease_ms <= $1 ORDER BY id LIMIT $3"
                                          " FOR UPDATE SKIP LOCKED) RETURNING ") +
                                  outboxColumns,
                              nowMs, nowMs + leaseMs, static_cast<std::int64_t>(limit));
            // The claim must be committed before the items are handed out; otherwise it would be
            // rolled back and another process could take the same rows.
            w.commit();
            std::vector<OutboxItem> out;
            for (const auto& row : r) out.push_back(outboxItem(row, OutboxState::Pending));
            // RETURNING promises no order, even though the inner SELECT picks rows by id.
            std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
            return out;
        });
    }

    // Records the result of a claimed item and ends its lease. For an item put back to pending,
    // atMs is the earliest time of the next try, since claimOutbox compares it with next_ms.
    void finishOutbox(std::int64_t id, OutboxState state, std::int64_t atMs,
                      std::string_view error) override {
        run([&](pqxx::work& w) {
            w.exec_params("UPDATE xapi_outbox SET state = $2, next_ms = $3, lease_ms = 0, last_error = $4"
                          " WHERE id = $1",
                          id, std::string(outboxStateName(state)), atMs, std::string(error));
            w.commit();
        });
    }

    std::vector<OutboxItem> outbox(OutboxState state) override {
        return run([&](pqxx::work& w) {
            std::vector<OutboxItem> out;
            for (const auto& row : w.exec_params(std::string("SELECT ") + outboxColumns +
                                                     " FROM xapi_outbox WHERE state = $1 ORDER BY id",
                                                 std::string(outboxStateName(state))))
                out.push_back(outboxItem(row, state));
            return out;
        });
    }

    // Makes rejected items due at once. Their attempts and last_error stay as they were, so the
    // count goes on from its former value.
    std::size_t requeueRejected(std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            auto r = w.exec_params("UPDATE xapi_outbox SET state = 'pending', next_ms = $1, lease_ms = 0"
                                   " WHERE state = 'rejected'",
                                   nowMs);
            w.commit();
            return static_cast<std::size_t>(r.affected_rows());
        });
    }

    // Expired tokens are deleted on each insert, in the same transaction; if the insert fails,
    // they stay.
    void putToken(const TokenRecord& token, std::int64_t nowMs) override {
        run([&](pqxx::work& w) {
            w.exec_prepared("expire_tokens", nowMs);
            w.exec_prepared("put_token", token.id, token.digest, token.user, token.resultsFile,
                            token.expiresMs);
            w.commit();
        });
    }

    // As with getSignIn, an expired token may still be returned, and expiresMs is there for the
    // caller to check.
    std::optional<TokenRecord> getToken(std::string_view id) override {
        return run([&](pqxx::work& w) -> std::optional<TokenRecord> {
            auto r = w.exec_prepared("get_token", std::string(id));
            if (r.empty()) return std::nullopt;
            return TokenRecord{std::string(id), r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                               r[0][2].as<std::string>(), r[0][3].as<std::int64_t>()};
        });
    }

    // Removes every token of the user, expired ones included, and returns how many there were.
    std::size_t removeTokens(std::string_view user) override {
        return run([&](pqxx::work& w) {
            auto r = w.exec_prepared("remove_tokens", std::string(user));
            w.commit();
            return static_cast<std::size_t>(r.affected_rows());
        });
    }

    std::string checkIntegrity() override {
        // PostgreSQL guards its own files; what can be checked from here is that every row is readable.
        return run([&](pqxx::work& w) {
            // An empty string means nothing was found. The sequence starts at 1, so no write
            // through this class yields a version of 0 or below.
            auto r = w.exec("SELECT count(*) FROM files WHERE content IS NULL OR version <= 0");
            return r[0][0].as<long>() == 0 ? std::string()
                                           : std::string("rows with missing content or version");
        });
    }

    std::string describe() const override { return "PostgreSQL"; }

private:
    // Adds the entry to the caller's transaction and leaves the commit to the caller, which lets
    // resetResults tie it to the removal. The table assigns seq; the one in `entry` isn't used.
    static void audit(pqxx::work& w, const AuditEntry& entry) {
        w.exec_params(
            "INSERT INTO audit_log(at_ms, actor, action, subject, detail) VALUES ($1, $2, $3, $4, $5)",
            entry.atMs, entry.actor, entry.action, entry.subject, entry.detail);
    }

    // Works on an open transaction so that write can describe a conflicting file without taking
    // another connection.
    static std::optional<FileInfo> statOn(pqxx::work& w, std::string_view name) {
        auto r = w.exec_prepared("stat", std::string(name));
        if (r.empty()) return std::nullopt;
        return FileInfo{std::string(name), r[0][0].as<std::int64_t>(), r[0][1].as<std::int64_t>(),
                        r[0][2].as<std::int64_t>()};
    }

    // Runs `body` in a transaction on a pooled connection. A dropped connection is discarded and the
    // call tried once more on a fresh one, so that a database restart costs one error at most.
    template <class Body> auto run(Body&& body) -> decltype(body(std::declval<pqxx::work&>())) {
        // A body can run twice, so it must build its results in its own local variables; anything
        // added to a captured one would remain from the failed try.
        for (int attempt = 0;; ++attempt) {
            try {
                auto lease = m_pool.acquire();
                try {
                    pqxx::work w(lease->conn);
                    // The result is complete before `w` is destroyed, and destroying an
                    // uncommitted transaction rolls it back.
                    return body(w);
                } catch (const pqxx::broken_connection&) {
                    // By now `w` is gone, which matters because it refers to the connection.
                    // Without the discard the lease would put the dead connection back among the
                    // idle ones; an empty lease lowers the pool's count of open connections
                    // instead.
                    lease.discard();
                    throw;
                }
            } catch (const pqxx::broken_connection& e) {
                // Also reached when acquire itself fails to connect. This handler has to stand
                // before the one for pqxx::failure, the base class of broken_connection, or no
                // call would be retried.
                if (attempt == 0) continue;
                throw StoreError(std::string("postgres: connection lost: ") + e.what());
            } catch (const pqxx::failure& e) {
                // Other database errors, such as a broken constraint, are reported at once, since
                // only a lost connection is worth a second try. Exceptions not derived from
                // pqxx::failure pass through unchanged.
                throw StoreError(std::string("postgres: ") + e.what());
            }
        }
    }

    // The pool's factory reads this for each new connection, so it is declared before m_pool and
    // destroyed after it.
    std::string m_url;
    ConnectionPool<Connection> m_pool;
};

} // namespace

// Connects and creates the schema before returning, so a bad address or refused login shows up
// here as an error value and not at the first call.
tl::expected<std::unique_ptr<Store>, std::string> openPostgresStore(const std::string& url,
                                                                    std::size_t poolSize) {
    try {
        return std::unique_ptr<Store>(std::make_unique<PostgresStore>(url, poolSize));
    } catch (const std::exception& e) {
        // libpq ends its messages with a newline, which would break up a log line.
        std::string msg = e.what();
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        return tl::unexpected("postgres: " + msg);
    }
}

} // namespace server
