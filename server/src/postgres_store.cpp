// PostgreSQL store for several server processes sharing one database; each statement is atomic on its own.
#include "pool.h"
#include "server/store.h"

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
    "CREATE INDEX IF NOT EXISTS learner_tokens_user ON learner_tokens(username);";

struct Connection {
    pqxx::connection conn;
    explicit Connection(const std::string& url) : conn(url) {
        conn.prepare("stat", "SELECT version, modified_ms, octet_length(content) FROM files WHERE name = $1");
        conn.prepare("get", "SELECT version, modified_ms, content FROM files WHERE name = $1");
        conn.prepare("upsert", "INSERT INTO files(name, content, version, modified_ms)"
                               " VALUES ($1, $2, nextval('file_version'), $3)"
                               " ON CONFLICT (name) DO UPDATE SET content = excluded.content,"
                               " version = excluded.version, modified_ms = excluded.modified_ms"
                               " RETURNING version, (xmax = 0) AS created");
        conn.prepare("create", "INSERT INTO files(name, content, version, modified_ms)"
                               " VALUES ($1, $2, nextval('file_version'), $3)"
                               " ON CONFLICT (name) DO NOTHING RETURNING version");
        conn.prepare("replace",
                     "UPDATE files SET content = $2, version = nextval('file_version'), modified_ms = $3"
                     " WHERE name = $1 AND version = $4 RETURNING version");
        conn.prepare("remove", "DELETE FROM files WHERE name = $1");
        conn.prepare("list", "SELECT name, version, modified_ms, octet_length(content) FROM files"
                             " WHERE left(name, length($1)) = $1 ORDER BY name COLLATE \"C\"");
        conn.prepare("expire_tokens", "DELETE FROM learner_tokens WHERE expires_ms <= $1");
        conn.prepare("put_token", "INSERT INTO learner_tokens(id, digest, username, results_file, expires_ms)"
                                  " VALUES ($1, $2, $3, $4, $5)");
        conn.prepare("get_token",
                     "SELECT digest, username, results_file, expires_ms FROM learner_tokens WHERE id = $1");
        conn.prepare("remove_tokens", "DELETE FROM learner_tokens WHERE username = $1");
    }
};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string url, std::size_t poolSize)
        : m_url(std::move(url)), m_pool(poolSize, [this] { return std::make_unique<Connection>(m_url); }) {
        pqxx::connection c(m_url);
        pqxx::work w(c);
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
            f.info = FileInfo{std::string(name), r[0][0].as<std::int64_t>(), r[0][1].as<std::int64_t>(),
                              static_cast<std::int64_t>(f.content.size())};
            return f;
        });
    }

    WriteResult write(std::string_view name, std::string_view content, WriteCondition condition,
                      std::int64_t nowMs) override {
        const std::string n(name), body(content);
        return run([&](pqxx::work& w) -> WriteResult {
            FileInfo info{n, 0, nowMs, static_cast<std::int64_t>(body.size())};
            switch (condition.kind) {
            case WriteCondition::Kind::Always: {
                auto r = w.exec_prepared("upsert", n, body, nowMs);
                w.commit();
                info.version = r[0][0].as<std::int64_t>();
                return {r[0][1].as<bool>() ? WriteOutcome::Created : WriteOutcome::Replaced, info};
            }
            case WriteCondition::Kind::MustNotExist: {
                auto r = w.exec_prepared("create", n, body, nowMs);
                if (r.empty()) return {WriteOutcome::Conflict, statOn(w, n)};
                w.commit();
                info.version = r[0][0].as<std::int64_t>();
                return {WriteOutcome::Created, info};
            }
            case WriteCondition::Kind::MatchVersion: {
                auto r = w.exec_prepared("replace", n, body, nowMs, condition.version);
                if (r.empty()) return {WriteOutcome::Conflict, statOn(w, n)};
                w.commit();
                info.version = r[0][0].as<std::int64_t>();
                return {WriteOutcome::Replaced, info};
            }
            }
            return {};
        });
    }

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

    void putToken(const TokenRecord& token, std::int64_t nowMs) override {
        run([&](pqxx::work& w) {
            w.exec_prepared("expire_tokens", nowMs);
            w.exec_prepared("put_token", token.id, token.digest, token.user, token.resultsFile,
                            token.expiresMs);
            w.commit();
        });
    }

    std::optional<TokenRecord> getToken(std::string_view id) override {
        return run([&](pqxx::work& w) -> std::optional<TokenRecord> {
            auto r = w.exec_prepared("get_token", std::string(id));
            if (r.empty()) return std::nullopt;
            return TokenRecord{std::string(id), r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                               r[0][2].as<std::string>(), r[0][3].as<std::int64_t>()};
        });
    }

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
            auto r = w.exec("SELECT count(*) FROM files WHERE content IS NULL OR version <= 0");
            return r[0][0].as<long>() == 0 ? std::string()
                                           : std::string("rows with missing content or version");
        });
    }

    std::string describe() const override { return "PostgreSQL"; }

private:
    static std::optional<FileInfo> statOn(pqxx::work& w, std::string_view name) {
        auto r = w.exec_prepared("stat", std::string(name));
        if (r.empty()) return std::nullopt;
        return FileInfo{std::string(name), r[0][0].as<std::int64_t>(), r[0][1].as<std::int64_t>(),
                        r[0][2].as<std::int64_t>()};
    }

    // Runs `body` in a transaction on a pooled connection. A dropped connection is discarded and the
    // call tried once more on a fresh one, so that a database restart costs one error at most.
    template <class Body> auto run(Body&& body) -> decltype(body(std::declval<pqxx::work&>())) {
        for (int attempt = 0;; ++attempt) {
            try {
                auto lease = m_pool.acquire();
                try {
                    pqxx::work w(lease->conn);
                    return body(w);
                } catch (const pqxx::broken_connection&) {
                    lease.discard();
                    throw;
                }
            } catch (const pqxx::broken_connection& e) {
                if (attempt == 0) continue;
                throw StoreError(std::string("postgres: connection lost: ") + e.what());
            } catch (const pqxx::failure& e) {
                throw StoreError(std::string("postgres: ") + e.what());
            }
        }
    }

    std::string m_url;
    ConnectionPool<Connection> m_pool;
};

} // namespace

tl::expected<std::unique_ptr<Store>, std::string> openPostgresStore(const std::string& url,
                                                                    std::size_t poolSize) {
    try {
        return std::unique_ptr<Store>(std::make_unique<PostgresStore>(url, poolSize));
    } catch (const std::exception& e) {
        std::string msg = e.what();
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        return tl::unexpected("postgres: " + msg);
    }
}

} // namespace server
