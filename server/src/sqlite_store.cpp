// SQLite store: one database file, WAL with synchronous=FULL so that a write that returned survives a crash.
#include "pool.h"
#include "server/store.h"

#include <algorithm>
#include <mutex>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <system_error>
#include <thread>

namespace server {
namespace {

// Owns one prepared statement of one connection. It must go before that connection is closed,
// since sqlite3_close refuses while statements are left. Connection keeps some for its whole
// lifetime; others are made on the spot in the methods of SqliteStore.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Resets the statement whatever happens, so that it never holds a read transaction open.
class Use {
public:
    // Borrows the statement for one run: bind, step, read the columns, then let the destructor
    // reset it. Two Use objects on the same statement at once would disturb each other, so a
    // second one has to wait for the end of the first one's scope.
    explicit Use(const Statement& s) : m_stmt(s.get()) {}
    ~Use() {
        // The result of the reset is ignored: it repeats the error of the last step, which step
        // has already thrown.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use& text(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may end before the
        // step. Parameters count from 1, whereas the columns in int64At and textAt count from 0.
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& int64(int i, std::int64_t v) {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    // true for a row, false when done
    bool step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    }
    std::int64_t int64At(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string textAt(int col) const {
        // The pointer holds only until the next step or reset, hence the copy. sqlite3_column_text
        // comes before sqlite3_column_bytes so that the length is that of the UTF-8 text; building
        // the string by length also keeps embedded NULs. A NULL column becomes an empty string.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* m_stmt;
};

void execOrThrow(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before sqlite3_free gives it back; freeing null does nothing.
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw StoreError("sqlite: " + msg);
    }
}

struct Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> stat, get, begin, commit, rollback, bump, upsert, remove, list;
    std::unique_ptr<Statement> expireTokens, putToken, getToken, removeTokens;

    explicit Connection(const std::filesystem::path& file) {
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 usually gives a handle even when it fails; it carries the message
            // and has to be closed. Without one, as when memory runs out, the text for the code rc
            // has to do.
            std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StoreError("sqlite: cannot open " + file.string() + ": " + msg);
        }
        try {
            // Set first, so that the statements below already wait up to 10 seconds for a lock
            // held by another connection instead of failing at once.
            sqlite3_busy_timeout(db, 10'000);
            execOrThrow(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
            // The transaction takes the write lock up front, so two connections opening a new file
            // make the schema one after the other. IF NOT EXISTS and OR IGNORE leave an existing
            // database, and above all the value in version_counter, as it is; they also mean that
            // a column changed here does not reach a table that already exists.
            execOrThrow(
                db, "BEGIN IMMEDIATE;"
                    "CREATE TABLE IF NOT EXISTS files(name TEXT PRIMARY KEY, content TEXT NOT NULL,"
                    " version INTEGER NOT NULL, modified_ms INTEGER NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS version_counter(id INTEGER PRIMARY KEY CHECK (id = 1),"
                    " last INTEGER NOT NULL);"
                    "INSERT OR IGNORE INTO version_counter VALUES (1, 0);"
                    "CREATE TABLE IF NOT EXISTS learner_tokens(id TEXT PRIMARY KEY, digest TEXT NOT NULL,"
                    " username TEXT NOT NULL, results_file TEXT NOT NULL, expires_ms INTEGER NOT NULL);"
                    "CREATE INDEX IF NOT EXISTS learner_tokens_user ON learner_tokens(username);"
                    "CREATE TABLE IF NOT EXISTS instructors(name TEXT PRIMARY KEY, hash TEXT NOT NULL,"
                    " created_ms INTEGER NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS dashboard_signins(id TEXT PRIMARY KEY, digest TEXT NOT NULL,"
                    " instructor TEXT NOT NULL, created_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL);"
                    "CREATE INDEX IF NOT EXISTS dashboard_signins_instructor"
                    " ON dashboard_signins(instructor);"
                    "CREATE TABLE IF NOT EXISTS audit_log(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " at_ms INTEGER NOT NULL, actor TEXT NOT NULL, action TEXT NOT NULL,"
                    " subject TEXT NOT NULL, detail TEXT NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS archived_files(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " name TEXT NOT NULL, content TEXT NOT NULL, version INTEGER NOT NULL,"
                    " modified_ms INTEGER NOT NULL, removed_ms INTEGER NOT NULL, removed_by TEXT NOT NULL);"
                    "CREATE INDEX IF NOT EXISTS archived_files_name ON archived_files(name);"
                    "CREATE TABLE IF NOT EXISTS xapi_outbox(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " name TEXT NOT NULL, version INTEGER NOT NULL, content TEXT NOT NULL,"
                    " queued_ms INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
                    " next_ms INTEGER NOT NULL, lease_ms INTEGER NOT NULL DEFAULT 0,"
                    " state TEXT NOT NULL DEFAULT 'pending', last_error TEXT NOT NULL DEFAULT '');"
                    "CREATE INDEX IF NOT EXISTS xapi_outbox_due ON xapi_outbox(state, next_ms);"
                    "CREATE INDEX IF NOT EXISTS xapi_outbox_name ON xapi_outbox(name);"
                    "COMMIT;");
            // length of a text counts characters, but FileInfo's size is in bytes; through the
            // cast to BLOB "é" gives 2 and not 1. That agrees with content.size() in get and
            // write.
            stat = std::make_unique<Statement>(
                db, "SELECT version, modified_ms, length(CAST(content AS BLOB)) FROM files WHERE name = ?1");
            get = std::make_unique<Statement>(
                db, "SELECT version, modified_ms, content FROM files WHERE name = ?1");
            begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
            commit = std::make_unique<Statement>(db, "COMMIT");
            rollback = std::make_unique<Statement>(db, "ROLLBACK");
            // One counter serves all files, so a file that is deleted and written again gets a
            // higher version than before, and a version remembered from the old file cannot match
            // it.
            bump =
                std::make_unique<Statement>(db, "UPDATE version_counter SET last = last + 1 RETURNING last");
            upsert = std::make_unique<Statement>(
                db, "INSERT INTO files(name, content, version, modified_ms) VALUES (?1, ?2, ?3, ?4)"
                    " ON CONFLICT(name) DO UPDATE SET content = excluded.content, version = excluded.version,"
                    " modified_ms = excluded.modified_ms");
            remove = std::make_unique<Statement>(db, "DELETE FROM files WHERE name = ?1");
            // The prefix is compared by substr and not by LIKE, in which _ and % are wildcards and
            // ASCII letters match in either case.
            list = std::make_unique<Statement>(
                db, "SELECT name, version, modified_ms, length(CAST(content AS BLOB)) FROM files"
                    " WHERE substr(name, 1, length(?1)) = ?1 ORDER BY name");
            expireTokens =
                std::make_unique<Statement>(db, "DELETE FROM learner_tokens WHERE expires_ms <= ?1");
            putToken = std::make_unique<Statement>(
                db, "INSERT INTO learner_tokens(id, digest, username, results_file, expires_ms)"
                    " VALUES (?1, ?2, ?3, ?4, ?5)");
            getToken = std::make_unique<Statement>(
                db, "SELECT digest, username, results_file, expires_ms FROM learner_tokens WHERE id = ?1");
            removeTokens = std::make_unique<Statement>(db, "DELETE FROM learner_tokens WHERE username = ?1");
        } catch (...) {
            // A constructor that throws gets no destructor call, so the handle and the statements
            // made so far are released here.
            closeAll();
            throw;
        }
    }
    ~Connection() { closeAll(); }

    void closeAll() {
        // Statements go first, then the handle: sqlite3_close would otherwise fail with
        // SQLITE_BUSY and leave it open. A new statement member has to be added to this list as
        // well.
        for (auto* s : {&stat, &get, &begin, &commit, &rollback, &bump, &upsert, &remove, &list,
                        &expireTokens, &putToken, &getToken, &removeTokens})
            s->reset();
        sqlite3_close(db);
        db = nullptr;
    }
};

// Reads lease a connection and run one SELECT. Writes take m_writeMutex first and a connection
// second; that order has to stay, because writers that held connections while waiting for the
// mutex would keep them from the readers. In each method the lease is declared before the
// statements, so these are reset or finalised before the connection goes back to the pool.
class SqliteStore final : public Store {
public:
    SqliteStore(std::filesystem::path file, std::size_t poolSize)
        : m_file(std::move(file)), m_pool(poolSize, [this] { return std::make_unique<Connection>(m_file); }) {
        // Opening one connection now makes the schema and reports a bad path at start-up.
        auto lease = m_pool.acquire();
    }

    std::optional<FileInfo> stat(std::string_view name) override {
        auto c = m_pool.acquire();
        return statOn(*c, name);
    }

    std::optional<StoredFile> get(std::string_view name) override {
        auto c = m_pool.acquire();
        Use q(*c->get);
        q.text(1, name);
        if (!q.step()) return std::nullopt;
        StoredFile f;
        f.content = q.textAt(2);
        f.info = FileInfo{std::string(name), q.int64At(0), q.int64At(1),
                          static_cast<std::int64_t>(f.content.size())};
        return f;
    }

    WriteResult write(std::string_view name, std::string_view content, WriteCondition condition,
                      std::int64_t nowMs, Outbox outbox) override {
        // SQLite has one writer at a time; queueing writers here avoids its busy handler, which sleeps
        // in growing steps and under contention costs far more than the writes themselves.
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        {
            // BEGIN IMMEDIATE takes the write lock now. It stands before the try, since a begin
            // that failed leaves nothing to roll back.
            Use b(*c->begin);
            b.step();
        }
        try {
            // Read inside the write transaction, so no other connection can change the file
            // between this test and the upsert. With MatchVersion 7 and a stored version 8, or no
            // stored file, nothing is written and the caller gets the current state back with the
            // conflict.
            auto current = statOn(*c, name);
            bool allowed = condition.kind == WriteCondition::Kind::Always ||
                           (condition.kind == WriteCondition::Kind::MustNotExist && !current) ||
                           (condition.kind == WriteCondition::Kind::MatchVersion && current &&
                            current->version == condition.version);
            if (!allowed) {
                // The transaction has changed nothing but still holds the write lock, and without
                // this the connection would go back to the pool with it open.
                rollback(*c);
                return {WriteOutcome::Conflict, current};
            }
            std::int64_t version;
            {
                // With RETURNING the update is done in the first step, so one step gives the new
                // number, and the scope resets the statement before the commit. The number is
                // drawn after the test above, so a conflict uses none up.
                Use bump(*c->bump);
                bump.step();
                version = bump.int64At(0);
            }
            {
                Use up(*c->upsert);
                up.text(1, name).text(2, content).int64(3, version).int64(4, nowMs);
                up.step();
            }
            // The queue row belongs to the same transaction, so a stored file and its queue entry
            // appear together or not at all. The NOT EXISTS test looks at rows of whatever state.
            // next_ms starts at nowMs, which makes the row due at once.
            if (outbox == Outbox::Queue) {
                // The same content written again (a client syncing an unchanged file) is queued once.
                Statement queue(c->db,
                                "INSERT INTO xapi_outbox(name, version, content, queued_ms, next_ms)"
                                " SELECT ?1, ?2, ?3, ?4, ?4 WHERE NOT EXISTS (SELECT 1 FROM xapi_outbox"
                                " WHERE name = ?1 AND content = ?3)");
                Use q(queue);
                q.text(1, name).int64(2, version).text(3, content).int64(4, nowMs).step();
            }
            {
                Use done(*c->commit);
                done.step();
            }
            return {current ? WriteOutcome::Replaced : WriteOutcome::Created,
                    FileInfo{std::string(name), version, nowMs, static_cast<std::int64_t>(content.size())}};
        } catch (...) {
            rollback(*c);
            throw;
        }
    }

    bool remove(std::string_view name) override {
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        // Without a BEGIN the DELETE is a transaction of its own and is committed when the step is
        // done. sqlite3_changes is kept per connection, so it has to be read while the lease
        // lasts.
        Use q(*c->remove);
        q.text(1, name);
        q.step();
        return sqlite3_changes(c->db) > 0;
    }

    std::vector<FileInfo> list(std::string_view prefix) override {
        auto c = m_pool.acquire();
        Use q(*c->list);
        q.text(1, prefix);
        std::vector<FileInfo> out;
        while (q.step()) out.push_back(FileInfo{q.textAt(0), q.int64At(1), q.int64At(2), q.int64At(3)});
        return out;
    }

    std::vector<StoredFile> contents(std::string_view prefix) override {
        auto c = m_pool.acquire();
        Statement s(c->db, "SELECT name, version, modified_ms, content FROM files"
                           " WHERE substr(name, 1, length(?1)) = ?1 ORDER BY name");
        Use q(s);
        q.text(1, prefix);
        std::vector<StoredFile> out;
        while (q.step()) {
            StoredFile f{FileInfo{q.textAt(0), q.int64At(1), q.int64At(2), 0}, q.textAt(3)};
            f.info.size = static_cast<std::int64_t>(f.content.size());
            out.push_back(std::move(f));
        }
        return out;
    }

    // Returns false only when replace is off and the name is taken: OR IGNORE then changes no row.
    // Otherwise the instructor's sign-ins are deleted in the same transaction, so a new hash ends
    // the sessions opened under the old one. On a replace, created_ms keeps its first value.
    bool putInstructor(const InstructorRecord& instructor, bool replace) override {
        return inTransaction([&](Connection& c) {
            Statement put(c.db, replace
                                    ? "INSERT INTO instructors(name, hash, created_ms) VALUES (?1, ?2, ?3)"
                                      " ON CONFLICT(name) DO UPDATE SET hash = excluded.hash"
                                    : "INSERT OR IGNORE INTO instructors(name, hash, created_ms)"
                                      " VALUES (?1, ?2, ?3)");
            Use(put).text(1, instructor.name).text(2, instructor.hash).int64(3, instructor.createdMs).step();
            if (sqlite3_changes(c.db) == 0) return false;
            Statement end(c.db, "DELETE FROM dashboard_signins WHERE instructor = ?1");
            Use(end).text(1, instructor.name).step();
            return true;
        });
    }

    std::optional<InstructorRecord> getInstructor(std::string_view name) override {
        auto c = m_pool.acquire();
        Statement s(c->db, "SELECT hash, created_ms FROM instructors WHERE name = ?1");
        Use q(s);
        q.text(1, name);
        if (!q.step()) return std::nullopt;
        return InstructorRecord{std::string(name), q.textAt(0), q.int64At(1)};
    }

    bool removeInstructor(std::string_view name) override {
        return inTransaction([&](Connection& c) {
            Statement remove(c.db, "DELETE FROM instructors WHERE name = ?1");
            Use(remove).text(1, name).step();
            // Taken before the second DELETE, which overwrites the count behind sqlite3_changes.
            const bool removed = sqlite3_changes(c.db) > 0;
            Statement end(c.db, "DELETE FROM dashboard_signins WHERE instructor = ?1");
            Use(end).text(1, name).step();
            return removed;
        });
    }

    std::vector<InstructorRecord> instructors() override {
        auto c = m_pool.acquire();
        Statement s(c->db, "SELECT name, hash, created_ms FROM instructors ORDER BY name");
        Use q(s);
        std::vector<InstructorRecord> out;
        while (q.step()) out.push_back({q.textAt(0), q.textAt(1), q.int64At(2)});
        return out;
    }

    // Expired rows go whenever a new one is put in; a row whose expires_ms equals nowMs already
    // counts as expired. getSignIn does not look at the time, so its caller has to compare
    // expiresMs.
    void putSignIn(const SignInRecord& signIn, std::int64_t nowMs) override {
        inTransaction([&](Connection& c) {
            Statement expire(c.db, "DELETE FROM dashboard_signins WHERE expires_ms <= ?1");
            Use(expire).int64(1, nowMs).step();
            Statement put(c.db,
                          "INSERT INTO dashboard_signins(id, digest, instructor, created_ms, expires_ms)"
                          " VALUES (?1, ?2, ?3, ?4, ?5)");
            Use(put)
                .text(1, signIn.id)
                .text(2, signIn.digest)
                .text(3, signIn.instructor)
                .int64(4, signIn.createdMs)
                .int64(5, signIn.expiresMs)
                .step();
            return true;
        });
    }

    std::optional<SignInRecord> getSignIn(std::string_view id) override {
        auto c = m_pool.acquire();
        Statement s(c->db,
                    "SELECT digest, instructor, created_ms, expires_ms FROM dashboard_signins WHERE id = ?1");
        Use q(s);
        q.text(1, id);
        if (!q.step()) return std::nullopt;
        return SignInRecord{std::string(id), q.textAt(0), q.textAt(1), q.int64At(2), q.int64At(3)};
    }

    void removeSignIn(std::string_view id) override {
        inTransaction([&](Connection& c) {
            Statement s(c.db, "DELETE FROM dashboard_signins WHERE id = ?1");
            Use(s).text(1, id).step();
            return true;
        });
    }

    void appendAudit(const AuditEntry& entry) override {
        inTransaction([&](Connection& c) {
            audit(c, entry);
            return true;
        });
    }

    std::vector<AuditEntry> audit(std::size_t limit) override {
        auto c = m_pool.acquire();
        Statement s(c->db, "SELECT seq, at_ms, actor, action, subject, detail FROM audit_log"
                           " ORDER BY seq DESC LIMIT ?1");
        Use q(s);
        q.int64(1, static_cast<std::int64_t>(limit));
        std::vector<AuditEntry> out;
        while (q.step())
            out.push_back({q.int64At(0), q.int64At(1), q.textAt(2), q.textAt(3), q.textAt(4), q.textAt(5)});
        return out;
    }

    // Moves a file to archived_files instead of just deleting it and logs that in the same
    // transaction, so the three changes hold together. When no file has that name the INSERT
    // copies no row, and the method returns false with neither a delete nor an audit entry.
    bool resetResults(std::string_view name, const AuditEntry& entry) override {
        return inTransaction([&](Connection& c) {
            Statement keep(c.db, "INSERT INTO archived_files(name, content, version, modified_ms, removed_ms,"
                                 " removed_by) SELECT name, content, version, modified_ms, ?2, ?3 FROM files"
                                 " WHERE name = ?1");
            Use(keep).text(1, name).int64(2, entry.atMs).text(3, entry.actor).step();
            if (sqlite3_changes(c.db) == 0) return false;
            Statement remove(c.db, "DELETE FROM files WHERE name = ?1");
            Use(remove).text(1, name).step();
            audit(c, entry);
            return true;
        });
    }

    std::vector<ArchivedFile> archived(std::string_view prefix) override {
        auto c = m_pool.acquire();
        // Ordered by seq, so several archived versions of one name come in the order in which they
        // were removed.
        Statement s(c->db,
                    "SELECT name, version, modified_ms, content, removed_ms, removed_by FROM archived_files"
                    " WHERE substr(name, 1, length(?1)) = ?1 ORDER BY seq");
        Use q(s);
        q.text(1, prefix);
        std::vector<ArchivedFile> out;
        while (q.step()) {
            ArchivedFile a{{FileInfo{q.textAt(0), q.int64At(1), q.int64At(2), 0}, q.textAt(3)},
                           q.int64At(4),
                           q.textAt(5)};
            a.file.info.size = static_cast<std::int64_t>(a.file.content.size());
            out.push_back(std::move(a));
        }
        return out;
    }

    // Takes up to `limit` due rows and leases them to the caller until nowMs + leaseMs. With nowMs
    // 1,000 and leaseMs 30,000 a row's lease_ms becomes 31,000: a claim before that passes it
    // over, and from 31,000 on it can be claimed again if finishOutbox has not been called.
    // Picking and marking are one UPDATE, so two callers cannot get the same row under one lease.
    // attempts is raised here already and so counts claims, including those that were never
    // finished.
    std::vector<OutboxItem> claimOutbox(std::int64_t nowMs, std::int64_t leaseMs,
                                        std::size_t limit) override {
        std::vector<OutboxItem> out;
        inTransaction([&](Connection& c) {
            Statement s(c.db,
                        "UPDATE xapi_outbox SET attempts = attempts + 1, lease_ms = ?2 WHERE id IN"
                        " (SELECT id FROM xapi_outbox WHERE state = 'pending' AND next_ms <= ?1"
                        " AND lease_ms <= ?1 ORDER BY id LIMIT ?3)"
                        " RETURNING id, name, version, content, queued_ms, attempts, next_ms, last_error");
            Use q(s);
            q.int64(1, nowMs).int64(2, nowMs + leaseMs).int64(3, static_cast<std::int64_t>(limit));
            while (q.step())
                out.push_back(OutboxItem{q.int64At(0), q.textAt(1), q.int64At(2), q.textAt(3), q.int64At(4),
                                         static_cast<int>(q.int64At(5)), q.int64At(6), OutboxState::Pending,
                                         q.textAt(7)});
            return true;
        });
        // The ORDER BY in the subquery settles which rows are taken; RETURNING promises no order
        // for its output.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return out;
    }

    // Ends a claim: lease_ms 0 frees the row. For a row that goes back to pending, atMs is the
    // earliest time of the next claim; rows in other states are passed over by claimOutbox
    // whatever next_ms says.
    void finishOutbox(std::int64_t id, OutboxState state, std::int64_t atMs,
                      std::string_view error) override {
        inTransaction([&](Connection& c) {
            Statement s(c.db, "UPDATE xapi_outbox SET state = ?2, next_ms = ?3, lease_ms = 0, last_error = ?4"
                              " WHERE id = ?1");
            Use(s).int64(1, id).text(2, outboxStateName(state)).int64(3, atMs).text(4, error).step();
            return true;
        });
    }

    std::vector<OutboxItem> outbox(OutboxState state) override {
        auto c = m_pool.acquire();
        Statement s(c->db, "SELECT id, name, version, content, queued_ms, attempts, next_ms, last_error"
                           " FROM xapi_outbox WHERE state = ?1 ORDER BY id");
        Use q(s);
        q.text(1, outboxStateName(state));
        std::vector<OutboxItem> out;
        while (q.step())
            out.push_back(OutboxItem{q.int64At(0), q.textAt(1), q.int64At(2), q.textAt(3), q.int64At(4),
                                     static_cast<int>(q.int64At(5)), q.int64At(6), state, q.textAt(7)});
        return out;
    }

    std::size_t requeueRejected(std::int64_t nowMs) override {
        // The rows become due at once; their attempts and last_error stay as they were.
        std::size_t n = 0;
        inTransaction([&](Connection& c) {
            Statement s(c.db, "UPDATE xapi_outbox SET state = 'pending', next_ms = ?1, lease_ms = 0"
                              " WHERE state = 'rejected'");
            Use(s).int64(1, nowMs).step();
            n = static_cast<std::size_t>(sqlite3_changes(c.db));
            return true;
        });
        return n;
    }

    // Follows the same steps as inTransaction, but with statements that the connection keeps
    // prepared. Old tokens go first, with expires_ms equal to nowMs counted as expired; getToken
    // leaves the look at the time to its caller.
    void putToken(const TokenRecord& token, std::int64_t nowMs) override {
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        {
            Use b(*c->begin);
            b.step();
        }
        try {
            {
                Use expire(*c->expireTokens);
                expire.int64(1, nowMs).step();
            }
            {
                Use put(*c->putToken);
                put.text(1, token.id).text(2, token.digest).text(3, token.user).text(4, token.resultsFile);
                put.int64(5, token.expiresMs).step();
            }
            Use done(*c->commit);
            done.step();
        } catch (...) {
            rollback(*c);
            throw;
        }
    }

    std::optional<TokenRecord> getToken(std::string_view id) override {
        auto c = m_pool.acquire();
        Use q(*c->getToken);
        q.text(1, id);
        if (!q.step()) return std::nullopt;
        return TokenRecord{std::string(id), q.textAt(0), q.textAt(1), q.textAt(2), q.int64At(3)};
    }

    std::size_t removeTokens(std::string_view user) override {
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        Use q(*c->removeTokens);
        q.text(1, user).step();
        return static_cast<std::size_t>(sqlite3_changes(c->db));
    }

    std::string checkIntegrity() override {
        auto c = m_pool.acquire();
        std::string report;
        // SQLite calls this once per row through a plain function pointer, which works because the
        // lambda captures nothing; the report travels through the void pointer. Returning 0 lets
        // the run go on. A sound database gives the single row "ok"; otherwise the rows describe
        // the faults and are joined with "; ".
        auto collect = [](void* out, int, char** values, char**) {
            auto& r = *static_cast<std::string*>(out);
            if (!r.empty()) r += "; ";
            r += values[0] ? values[0] : "";
            return 0;
        };
        char* err = nullptr;
        if (sqlite3_exec(c->db, "PRAGMA integrity_check", collect, &report, &err) != SQLITE_OK) {
            std::string msg = err ? err : "integrity check failed";
            sqlite3_free(err);
            return msg;
        }
        return report == "ok" ? std::string() : report;
    }

    std::string describe() const override { return "SQLite " + m_file.string(); }
    // Writers hold at most one pooled connection at a time (they queue on m_writeMutex first), so a
    // reader waits for a connection only as long as another read takes.
    bool quickReads() const override { return true; }

private:
    // Runs `body` in a write transaction of its own; any exception rolls it back.
    template <class Body> bool inTransaction(Body&& body) {
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        {
            Use b(*c->begin);
            b.step();
        }
        try {
            // A body that returns false is committed too; only an exception undoes its changes. A
            // body that wants nothing stored therefore has to return before its first change, as
            // resetResults does. The statements a body makes are gone before the commit.
            const bool result = body(*c);
            Use done(*c->commit);
            done.step();
            return result;
        } catch (...) {
            rollback(*c);
            throw;
        }
    }

    // Runs inside the caller's transaction and opens none of its own. m_writeMutex must not be
    // locked twice by one thread, so a body passed to inTransaction uses this and not appendAudit.
    static void audit(Connection& c, const AuditEntry& entry) {
        Statement s(
            c.db, "INSERT INTO audit_log(at_ms, actor, action, subject, detail) VALUES (?1, ?2, ?3, ?4, ?5)");
        Use(s)
            .int64(1, entry.atMs)
            .text(2, entry.actor)
            .text(3, entry.action)
            .text(4, entry.subject)
            .text(5, entry.detail)
            .step();
    }

    // Works on the caller's connection, so that write can read within its own transaction; stat
    // calls it with a fresh lease.
    static std::optional<FileInfo> statOn(Connection& c, std::string_view name) {
        Use q(*c.stat);
        q.text(1, name);
        if (!q.step()) return std::nullopt;
        return FileInfo{std::string(name), q.int64At(0), q.int64At(1), q.int64At(2)};
    }

    static void rollback(Connection& c) {
        // After some errors, a full disk for one, SQLite has rolled back by itself; autocommit is
        // then on again and a ROLLBACK would fail.
        if (sqlite3_get_autocommit(c.db)) return;
        Use r(*c.rollback);
        // This usually runs in a catch block, so a failure here is logged and not thrown, and the
        // first error is the one that reaches the caller.
        try {
            r.step();
        } catch (const StoreError& e) {
            spdlog::error("sqlite rollback failed: {}", e.what());
        }
    }

    // Declared before m_pool, whose factory reads it, so it is built earlier and destroyed later
    // than the pool.
    std::filesystem::path m_file;
    std::mutex m_writeMutex;
    ConnectionPool<Connection> m_pool;
};

} // namespace

tl::expected<std::unique_ptr<Store>, std::string> openSqliteStore(const std::filesystem::path& file,
                                                                  std::size_t poolSize) {
    // The constructor opens a first connection, so a failure to open the file or to make the
    // schema arrives here and leaves as a text instead of an exception.
    try {
        return std::unique_ptr<Store>(std::make_unique<SqliteStore>(file, poolSize));
    } catch (const StoreError& e) {
        return tl::unexpected(std::string(e.what()));
    }
}

tl::expected<std::unique_ptr<Store>, std::string> openStore(const StoreSettings& settings) {
    // A set postgresUrl decides for PostgreSQL, and dataDir is then neither used nor created.
    if (!settings.postgresUrl.empty()) return openPostgresStore(settings.postgresUrl, settings.poolSize);
    std::error_code ec;
    // A directory that is already there is no error for create_directories; ec is set when one
    // cannot be made.
    std::filesystem::create_directories(settings.dataDir, ec);
    if (ec)
        return tl::unexpected("cannot make data directory " + settings.dataDir.string() + ": " +
                              ec.message());
    return openSqliteStore(settings.dataDir / sqliteFileName, settings.poolSize);
}

} // namespace server
