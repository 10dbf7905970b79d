/*
 * Checks the connection on a worker thread and hands the verdict to the main thread. startCheck
 * launches the worker, which leaves its verdict in m_result under m_mutex; poll takes it, joins
 * the worker, plans the next check and calls finish, which raises checkFinished. m_running holds
 * from the start until poll has the verdict, so one check is out at a time.
 */
#include "engine/Reachability.h"

#include "engine/Url.h"
#include "engine/World.h"

#include <httplib.h>

namespace engine {

namespace {
const char* statusName(NetStatus s) {
    switch (s) {
    case NetStatus::PendingCheck:
        return "pending";
    case NetStatus::NoConnection:
        return "no connection";
    case NetStatus::Restricted:
        return "restricted";
    case NetStatus::Connected:
        return "connected";
    }
    return "?";
}
} // namespace

void Reachability::finish(NetStatus status) {
    // Set before the event, so that subscribers reading status() see the new verdict.
    m_status = status;
    if (m_debug) World::instance().log().infof("reachability: {}", statusName(status));
    checkFinished.invoke();
}

HttpReachability::HttpReachability(std::string url) : m_url(std::move(url)) {}

// Destroying a thread that is still joinable ends the program; the join may wait for the request
// to finish.
HttpReachability::~HttpReachability() { join(); }

void HttpReachability::join() {
    if (m_worker.joinable()) m_worker.join();
}

NetStatus HttpReachability::probe(const std::string& url, float timeoutSeconds) {
    auto [origin, path] = splitUrl(url);
    httplib::Client client(origin);
    if (!client.is_valid()) return NetStatus::NoConnection;
    // Splits the time-out into seconds and microseconds: 2.5 becomes 2 and 500000.
    auto whole = static_cast<time_t>(timeoutSeconds);
    auto micros = static_cast<time_t>((timeoutSeconds - static_cast<float>(whole)) * 1e6f);
    client.set_connection_timeout(whole, micros);
    client.set_read_timeout(whole, micros);
    client.set_write_timeout(whole, micros);
    client.set_follow_location(false); // a captive portal's redirect is not a 204
    auto result = client.Get(path);
    if (!result) return NetStatus::NoConnection;
    return result->status == 204 ? NetStatus::Connected : NetStatus::Restricted;
}

void HttpReachability::startCheck() {
    if (m_running) return;
    join();
    m_running = true;
    m_nextCheck.reset();
    m_status = NetStatus::PendingCheck;
    // The worker gets its own copies, so setTimeout can change m_timeout during a check.
    std::string url = m_url;
    float timeout = m_timeout;
    m_worker = std::thread([this, url, timeout] {
        NetStatus s = probe(url, timeout);
        std::lock_guard lock(m_mutex);
        m_result = s;
    });
}

void HttpReachability::waitForResult() {
    if (!m_running) return;
    join(); // the worker stores its verdict and ends; poll() delivers it
}

void HttpReachability::poll(World&) {
    std::optional<NetStatus> result;
    {
        std::lock_guard lock(m_mutex);
        result = std::exchange(m_result, std::nullopt);
    }
    if (result) {
        join();
        // Cleared before finish, so that a subscriber may call startCheck from the event; that
        // call also drops the time planned below.
        m_running = false;
        // An interval of zero or less plans no further check.
        if (m_interval > 0)
            m_nextCheck = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(m_interval * 1000));
        finish(*result);
        return;
    }
    if (!m_running && m_nextCheck && std::chrono::steady_clock::now() >= *m_nextCheck &&
        !checkFinished.empty())
        startCheck();
}

ENGINE_DEFAULT_SERVICE(Reachability, ManualReachability)

} // namespace engine
