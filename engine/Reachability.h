#pragma once
// The internet reachability checker: tests the connection with an HTTP GET to a configured
// address that must answer with status 204 (no content) and reports a four-valued status
// through its check-finished event, always on the main thread (poll() delivers it).
//
// The request runs on a worker thread so that the frame loop never blocks; a check that gets
// no answer within the time-out counts as "no connection". After a verdict, the checker
// checks again every `interval` seconds of real time as long as the event has subscribers.
#include "engine/Event.h"
#include "engine/Services.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

enum class NetStatus { PendingCheck, NoConnection, Restricted, Connected };

class Reachability : public Service {
public:
    using ServiceInterface = Reachability;
    static constexpr int pollOrder = 10; // verdicts before trigger volumes
    enum class Method { Http204 };

    void setCheckInterval(float seconds) { m_interval = seconds; }
    void setTimeout(float seconds) { m_timeout = seconds; }
    void setDebug(bool on) { m_debug = on; }
    void setMethod(Method method) { m_method = method; }
    float checkInterval() const { return m_interval; }
    float timeout() const { return m_timeout; }
    bool debug() const { return m_debug; }
    Method method() const { return m_method; }

    NetStatus status() const { return m_status; }
    Event<> checkFinished;

    virtual void startCheck() = 0;
    // Main thread, once per frame (the input phase): delivers a finished check.
    void poll(World&) override = 0;
    // A request is out and its verdict not yet delivered. The headless runner waits for it
    // before stepping on, so that a network answer takes no simulated time.
    virtual bool busy() const { return false; }
    // Blocks until the outstanding request (if any) has its verdict ready for poll().
    virtual void waitForResult() {}

protected:
    void finish(NetStatus status);

    NetStatus m_status = NetStatus::PendingCheck;
    float m_interval = 10;
    float m_timeout = 11;
    bool m_debug = false;
    Method m_method = Method::Http204;
};

// The real checker, over HTTP(S) to `url` (for example the results server's health endpoint).
class HttpReachability : public Reachability {
public:
    explicit HttpReachability(std::string url);
    ~HttpReachability() override;

    void startCheck() override;
    void poll(World&) override;
    bool busy() const override { return m_running; }
    void waitForResult() override;
    const std::string& url() const { return m_url; }

    // The verdict for one request, without threads: what the worker computes.
    static NetStatus probe(const std::string& url, float timeoutSeconds);

private:
    void join();

    std::string m_url;
    std::thread m_worker;
    std::mutex m_mutex;
    std::optional<NetStatus> m_result; // guarded by m_mutex
    bool m_running = false;
    std::optional<std::chrono::steady_clock::time_point> m_nextCheck;
};

// A checker that never answers by itself; tests and offline runs call `deliver`.
class ManualReachability : public Reachability {
public:
    void startCheck() override { ++checksStarted; }
    void poll(World&) override {}
    void deliver(NetStatus status) { finish(status); }
    int checksStarted = 0;
};

} // namespace engine
