// A small pool of database connections: made on demand up to a limit, handed out one thread at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

template <class Connection> class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;

    ConnectionPool(std::size_t limit, Factory factory)
        : m_limit(limit ? limit : 1), m_factory(std::move(factory)) {}

    // Returns the connection to the pool when it goes out of scope, unless discard() was called
    // (a connection the database dropped is not handed out again).
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : m_pool(&pool), m_conn(std::move(c)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (m_pool) m_pool->giveBack(std::move(m_conn));
        }
        Connection& operator*() const { return *m_conn; }
        Connection* operator->() const { return m_conn.get(); }
        void discard() { m_conn.reset(); }

    private:
        ConnectionPool* m_pool;
        std::unique_ptr<Connection> m_conn;
    };

    Lease acquire() {
        std::unique_lock lock(m_mutex);
        m_available.wait(lock, [&] { return !m_idle.empty() || m_open < m_limit; });
        if (!m_idle.empty()) {
            auto c = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(c));
        }
        ++m_open;
        lock.unlock();
        try {
            return Lease(*this, m_factory());
        } catch (...) {
            giveBack(nullptr);
            throw;
        }
    }

private:
    void giveBack(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(m_mutex);
            if (c)
                m_idle.push_back(std::move(c));
            else
                --m_open;
        }
        m_available.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::size_t m_open = 0;
    const std::size_t m_limit;
    Factory m_factory;
};

} // namespace server
