// SQLite store: one database file, WAL with synchronous=FULL so that a write that returned survives a crash.
#include "pool.h"
#include "server/store.h"

#include <mutex>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <system_error>
#include <thread>

namespace server {
namespace {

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
    explicit Use(const Statement& s) : m_stmt(s.get()) {}
    ~Use() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Use& text(int i, std::string_view v) {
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
            std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw StoreError("sqlite: cannot open " + file.string() + ": " + msg);
        }
        try {
            sqlite3_busy_timeout(db, 10'000);
            execOrThrow(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
            execOrThrow(db,
                        "BEGIN IMMEDIATE;"
                        "CREATE TABLE IF NOT EXISTS files(name TEXT PRIMARY KEY, content TEXT NOT NULL,"
                        " version INTEGER NOT NULL, modified_ms INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS version_counter(id INTEGER PRIMARY KEY CHECK (id = 1),"
                        " last INTEGER NOT NULL);"
                        "INSERT OR IGNORE INTO version_counter VALUES (1, 0);"
                        "CREATE TABLE IF NOT EXISTS learner_tokens(id TEXT PRIMARY KEY, digest TEXT NOT NULL,"
                        " username TEXT NOT NULL, results_file TEXT NOT NULL, expires_ms INTEGER NOT NULL);"
                        "CREATE INDEX IF NOT EXISTS learner_tokens_user ON learner_tokens(username);"
                        "COMMIT;");
            stat = std::make_unique<Statement>(
                db, "SELECT version, modified_ms, length(CAST(content AS BLOB)) FROM files WHERE name = ?1");
            get = std::make_unique<Statement>(
                db, "SELECT version, modified_ms, content FROM files WHERE name = ?1");
            begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
            commit = std::make_unique<Statement>(db, "COMMIT");
            rollback = std::make_unique<Statement>(db, "ROLLBACK");
            bump =
                std::make_unique<Statement>(db, "UPDATE version_counter SET last = last + 1 RETURNING last");
            upsert = std::make_unique<Statement>(
                db, "INSERT INTO files(name, content, version, modified_ms) VALUES (?1, ?2, ?3, ?4)"
                    " ON CONFLICT(name) DO UPDATE SET content = excluded.content, version = excluded.version,"
                    " modified_ms = excluded.modified_ms");
            remove = std::make_unique<Statement>(db, "DELETE FROM files WHERE name = ?1");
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
            closeAll();
            throw;
        }
    }
    ~Connection() { closeAll(); }

    void closeAll() {
        for (auto* s : {&stat, &get, &begin, &commit, &rollback, &bump, &upsert, &remove, &list,
                        &expireTokens, &putToken, &getToken, &removeTokens})
            s->reset();
        sqlite3_close(db);
        db = nullptr;
    }
};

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
                      std::int64_t nowMs) override {
        // SQLite has one writer at a time; queueing writers here avoids its busy handler, which sleeps
        // in growing steps and under contention costs far more than the writes themselves.
        std::lock_guard writer(m_writeMutex);
        auto c = m_pool.acquire();
        {
            Use b(*c->begin);
            b.step();
        }
        try {
            auto current = statOn(*c, name);
            bool allowed = condition.kind == WriteCondition::Kind::Always ||
                           (condition.kind == WriteCondition::Kind::MustNotExist && !current) ||
                           (condition.kind == WriteCondition::Kind::MatchVersion && current &&
                            current->version == condition.version);
            if (!allowed) {
                rollback(*c);
                return {WriteOutcome::Conflict, current};
            }
            std::int64_t version;
            {
                Use bump(*c->bump);
                bump.step();
                version = bump.int64At(0);
            }
            {
                Use up(*c->upsert);
                up.text(1, name).text(2, content).int64(3, version).int64(4, nowMs);
                up.step();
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
    static std::optional<FileInfo> statOn(Connection& c, std::string_view name) {
        Use q(*c.stat);
        q.text(1, name);
        if (!q.step()) return std::nullopt;
        return FileInfo{std::string(name), q.int64At(0), q.int64At(1), q.int64At(2)};
    }

    static void rollback(Connection& c) {
        if (sqlite3_get_autocommit(c.db)) return;
        Use r(*c.rollback);
        try {
            r.step();
        } catch (const StoreError& e) {
            spdlog::error("sqlite rollback failed: {}", e.what());
        }
    }

    std::filesystem::path m_file;
    std::mutex m_writeMutex;
    ConnectionPool<Connection> m_pool;
};

} // namespace

tl::expected<std::unique_ptr<Store>, std::string> openSqliteStore(const std::filesystem::path& file,
                                                                  std::size_t poolSize) {
    try {
        return std::unique_ptr<Store>(std::make_unique<SqliteStore>(file, poolSize));
    } catch (const StoreError& e) {
        return tl::unexpected(std::string(e.what()));
    }
}

tl::expected<std::unique_ptr<Store>, std::string> openStore(const StoreSettings& settings) {
    if (!settings.postgresUrl.empty()) return openPostgresStore(settings.postgresUrl, settings.poolSize);
    std::error_code ec;
    std::filesystem::create_directories(settings.dataDir, ec);
    if (ec)
        return tl::unexpected("cannot make data directory " + settings.dataDir.string() + ": " +
                              ec.message());
    return openSqliteStore(settings.dataDir / sqliteFileName, settings.poolSize);
}

} // namespace server
