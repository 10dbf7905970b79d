#pragma once
// The cloud client: requests to the results server (server/README.md's protocol) made from an
// endpoint address, with the access key of the settings. Each request is a CloudCall that a
// routine awaits (`co_await engine::waitUntil([call] { return call->isDone(); })`) and then
// reads: `isError()` (no answer, or an answer other than 2xx), `status()` (0 without an answer),
// `error()` (a text for the log) and the body.
//
// Requests run one after another on one worker thread, so the frame loop never blocks; answers
// are delivered on the main thread when the service is polled (the input phase of a frame), so a
// call is never done in the frame that made it. The headless runner waits for outstanding
// answers before each frame (`waitForAnswers`), so a network answer takes no simulated time.
//
// The access key goes in `X-Access-Key` on every request and a learner token, when given, in
// `Authorization: Bearer`; neither is ever logged or put in an error text. Redirects are not
// followed (the key would go with them). Without a key nothing is sent: the call fails with
// "no access key configured".
//
// The default service answers every call with the error "no results server configured";
// programs install an HttpCloud made from their settings, tests a ScriptedCloud.
#include "engine/Services.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct CloudSettings {
    std::string server;        // the results server: "http://host:port" or "https://host"
    std::string testingServer; // a test server, used when the game asks for it
    std::string accessKey;     // sent with every request; never logged
    float timeoutSeconds = 10; // for connecting, and for each read and each write
    std::string caFile;        // https: certificates to trust (empty: the system's)
};

using CloudHeaders = std::vector<std::pair<std::string, std::string>>;

struct CloudRequest {
    std::string method; // GET, HEAD, PUT, POST
    std::string url;    // the endpoint address and the route: ".../results/timestamps/NAME"
    CloudHeaders headers;
    std::string body;
    std::string contentType;
};

struct CloudAnswer {
    int status = 0;    // 0: no answer came
    std::string error; // why there is no answer (refused, timed out, cut off)
    std::string body;
    CloudHeaders headers;
};

class CloudCall {
public:
    bool isDone() const { return m_done; }
    // No answer, or an answer other than 2xx.
    bool isError() const { return m_answer.status < 200 || m_answer.status > 299; }
    int status() const { return m_answer.status; }
    // For the log: "HTTP 404: no such file", "no answer: connection refused".
    std::string error() const;
    const std::string& body() const { return m_answer.body; }
    // The body as JSON; null when it is not JSON.
    nlohmann::json json() const;
    std::optional<std::string> header(std::string_view name) const;

    // Engine use: the answer arrives.
    void deliver(CloudAnswer answer) {
        m_answer = std::move(answer);
        m_done = true;
    }

private:
    CloudAnswer m_answer;
    bool m_done = false;
};

using CloudCallPtr = std::shared_ptr<CloudCall>;

// How an upload may replace the file the server holds.
enum class UploadCondition {
    Always,
    IfAbsent,  // If-None-Match: *  (create only)
    IfVersion, // If-Match: "V"     (replace only that version)
};

class Cloud;

// Requests to one endpoint ("http://host:port/results"). Cheap to copy; it must not outlive the
// service it came from.
class CloudClient {
public:
    CloudClient(Cloud& cloud, std::string endpoint) : m_cloud(&cloud), m_endpoint(std::move(endpoint)) {}
    const std::string& endpoint() const { return m_endpoint; }

    // GET /timestamps/NAME: the server's description of the file; 404 when it has none.
    CloudCallPtr timestamp(const std::string& file, const std::string& token = {});
    // GET /files/NAME: the file's bytes.
    CloudCallPtr download(const std::string& file, const std::string& token = {});
    // PUT /files/NAME with the whole file.
    CloudCallPtr upload(const std::string& file, std::string bytes, UploadCondition condition,
                        std::int64_t version = 0, const std::string& token = {});
    // POST /login with the user name and password as JSON.
    CloudCallPtr login(const std::string& username, const std::string& password);

private:
    CloudCallPtr send(std::string method, std::string route, CloudHeaders headers, std::string body,
                      const std::string& token);

    Cloud* m_cloud;
    std::string m_endpoint;
};

class Cloud : public Service {
public:
    using ServiceInterface = Cloud;
    static constexpr int pollOrder = 5; // answers before reachability verdicts and trigger volumes

    explicit Cloud(CloudSettings settings = {}) : m_settings(std::move(settings)) {}
    const CloudSettings& settings() const { return m_settings; }
    CloudClient client(std::string endpoint) { return CloudClient(*this, std::move(endpoint)); }

    // Adds the access key and queues the request; the answer comes at a later poll.
    CloudCallPtr send(CloudRequest request);
    // Delivers the answers that have arrived.
    void poll(World&) override;
    // A request is out or an answer not yet delivered.
    bool busy() const;
    // Blocks until every request sent so far has its answer ready for the next poll.
    void waitForAnswers();

protected:
    // Implementations answer each request, on any thread, through `answered`.
    virtual void start(CloudRequest request, CloudCallPtr call) = 0;
    void answered(CloudCallPtr call, CloudAnswer answer);

private:
    CloudSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<CloudCallPtr, CloudAnswer>> m_arrived; // guarded by m_mutex
    std::size_t m_outstanding = 0;                               // guarded by m_mutex
};

// Answers every request with "no results server configured"; the default service.
class OfflineCloud : public Cloud {
protected:
    void start(CloudRequest request, CloudCallPtr call) override;
};

// Over HTTP or HTTPS (cpp-httplib), on one worker thread, with the settings' time-outs and
// TCP_NODELAY.
class HttpCloud : public Cloud {
public:
    explicit HttpCloud(CloudSettings settings);
    ~HttpCloud() override;

    // One request, without threads: what the worker does.
    static CloudAnswer perform(const CloudRequest& request, const CloudSettings& settings);

protected:
    void start(CloudRequest request, CloudCallPtr call) override;

private:
    void work();

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<std::pair<CloudRequest, CloudCallPtr>> m_queue; // guarded by m_queueMutex
    bool m_stopping = false;                                   // guarded by m_queueMutex
    std::thread m_worker;
};

// Answers each request with what `answer` returns (at the next poll), and keeps every request;
// for tests. Without a handler every request gets no answer ("server down").
class ScriptedCloud : public Cloud {
public:
    ScriptedCloud() : Cloud(testSettings()) {}
    explicit ScriptedCloud(CloudSettings settings) : Cloud(std::move(settings)) {}
    // Server "http://results.test", testing server "http://testing.test", key "test-key".
    static CloudSettings testSettings();
    std::function<CloudAnswer(const CloudRequest&)> answer;
    std::vector<CloudRequest> requests;

protected:
    void start(CloudRequest request, CloudCallPtr call) override;
};

} // namespace engine
