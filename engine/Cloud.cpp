/*
 * Builds requests, hands them to a transport and stores the answers for the code that awaits them.
 * CloudClient turns an operation into a request; Cloud::send counts it, adds the key and passes it
 * to start. Every transport reports through answered, which may run on another thread and only
 * queues the result. poll then delivers queued answers, so calls sent through the service change
 * only there. A mutex guards the outstanding count and arrival list that both sides share.
 */
#include "engine/Cloud.h"

#include "engine/SaveStore.h"
#include "engine/Url.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>

namespace engine {

// --- calls -------------------------------------------------------------------------------

std::string CloudCall::error() const {
    // Status 0 also describes a call still waiting for its answer, which has no error text yet and
    // so reads "not sent".
    if (m_answer.status == 0) return "no answer: " + (m_answer.error.empty() ? "not sent" : m_answer.error);
    std::string text = "HTTP " + std::to_string(m_answer.status);
    auto doc = json();
    // A JSON body such as {"error": "no such file"} with status 404 gives "HTTP 404: no such
    // file".
    if (doc.is_object() && doc.contains("error") && doc["error"].is_string())
        return text + ": " + doc["error"].get<std::string>();
    if (isError() && !m_answer.body.empty()) return text + ": " + m_answer.body.substr(0, 200);
    return text;
}

nlohmann::json CloudCall::json() const {
    // The false argument turns off parse exceptions; malformed text yields a discarded value,
    // returned as null below.
    auto doc = nlohmann::json::parse(m_answer.body, nullptr, false);
    return doc.is_discarded() ? nlohmann::json() : doc;
}

// Names match without regard to case, as HTTP requires, and the first match wins when a header is
// repeated.
std::optional<std::string> CloudCall::header(std::string_view name) const {
    auto same = [name](const std::string& other) {
        return std::equal(other.begin(), other.end(), name.begin(), name.end(), [](char a, char b) {
            // tolower is undefined for negative values, so a possibly signed char goes through
            // unsigned char first.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (const auto& [key, value] : m_answer.headers)
        if (same(key)) return value;
    return std::nullopt;
}

// --- the client --------------------------------------------------------------------------

CloudCallPtr CloudClient::send(std::string method, std::string route, CloudHeaders headers, std::string body,
                               const std::string& token) {
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    // Endpoint and route are joined as they stand, so the slash between them must come from the
    // route.
    CloudRequest request{std::move(method), m_endpoint + route, std::move(headers), std::move(body), {}};
    // A PUT or POST gets the content type even when its body is empty.
    if (!request.body.empty() || request.method == "PUT" || request.method == "POST")
        request.contentType = "application/json";
    return m_cloud->send(std::move(request));
}

namespace {
// A refused name never reaches the server (nor a URL): the call fails at once.
CloudCallPtr refusedName(const std::string& file) {
    std::string why;
    if (SaveStore::isValidFileName(file, &why)) return nullptr;
    auto call = std::make_shared<CloudCall>();
    // Delivered here without passing through Cloud::send, so the outstanding count is untouched
    // and the call is already done when the caller receives it.
    call->deliver({0, "refused file name: " + why, {}, {}});
    return call;
}
} // namespace

CloudCallPtr CloudClient::timestamp(const std::string& file, const std::string& token) {
    if (auto refused = refusedName(file)) return refused;
    return send("GET", "/timestamps/" + file, {}, {}, token);
}

CloudCallPtr CloudClient::download(const std::string& file, const std::string& token) {
    if (auto refused = refusedName(file)) return refused;
    return send("GET", "/files/" + file, {}, {}, token);
}

CloudCallPtr CloudClient::upload(const std::string& file, std::string bytes, UploadCondition condition,
                                 std::int64_t version, const std::string& token) {
    if (auto refused = refusedName(file)) return refused;
    CloudHeaders headers;
    // Always adds neither header, and the version matters only for IfVersion: 7 is sent as "7",
    // quotes included.
    if (condition == UploadCondition::IfAbsent) headers.emplace_back("If-None-Match", "*");
    if (condition == UploadCondition::IfVersion)
        headers.emplace_back("If-Match", "\"" + std::to_string(version) + "\"");
    return send("PUT", "/files/" + file, std::move(headers), std::move(bytes), token);
}

CloudCallPtr CloudClient::login(const std::string& username, const std::string& password) {
    nlohmann::json body{{"username", username}, {"password", password}};
    return send("POST", "/login", {}, body.dump(), {});
}

// --- the service -------------------------------------------------------------------------

CloudCallPtr Cloud::send(CloudRequest request) {
    auto call = std::make_shared<CloudCall>();
    {
        std::lock_guard lock(m_mutex);
        // Counted before start, which may answer before it returns; a poll could otherwise
        // subtract an answer not yet counted and wrap the unsigned total.
        ++m_outstanding;
    }
    if (m_settings.accessKey.empty()) {
        // Even this failure goes through answered, which balances the count above and keeps
        // delivery in poll.
        answered(call, {0, "no access key configured", {}, {}});
        return call;
    }
    request.headers.emplace_back("X-Access-Key", m_settings.accessKey);
    start(std::move(request), call);
    return call;
}

// Must be called exactly once for each start, since poll takes one off the outstanding count per
// arrival.
void Cloud::answered(CloudCallPtr call, CloudAnswer answer) {
    {
        std::lock_guard lock(m_mutex);
        m_arrived.emplace_back(std::move(call), std::move(answer));
    }
    m_changed.notify_all();
}

void Cloud::poll(World&) {
    std::vector<std::pair<CloudCallPtr, CloudAnswer>> arrived;
    {
        std::lock_guard lock(m_mutex);
        // Swapping the list out keeps the lock short and lets deliver run without it.
        arrived.swap(m_arrived);
        m_outstanding -= arrived.size();
    }
    for (auto& [call, answer] : arrived) call->deliver(std::move(answer));
}

bool Cloud::busy() const {
    std::lock_guard lock(m_mutex);
    return m_outstanding > 0;
}

void Cloud::waitForAnswers() {
    std::unique_lock lock(m_mutex);
    // Nothing outstanding returns at once (0 >= 0); with three requests out it sleeps until three
    // answers wait. Delivery is still left to poll.
    m_changed.wait(lock, [this] { return m_arrived.size() >= m_outstanding; });
}

void OfflineCloud::start(CloudRequest, CloudCallPtr call) {
    answered(std::move(call), {0, "no results server configured", {}, {}});
}

CloudSettings ScriptedCloud::testSettings() {
    CloudSettings s;
    s.server = "http://results.test";
    s.testingServer = "http://testing.test";
    s.accessKey = "test-key";
    return s;
}

void ScriptedCloud::start(CloudRequest request, CloudCallPtr call) {
    // Recorded before the handler runs, so a handler can already find the current request in the
    // list.
    requests.push_back(request);
    answered(std::move(call), answer ? answer(request) : CloudAnswer{0, "connection refused", {}, {}});
}

ENGINE_DEFAULT_SERVICE(Cloud, OfflineCloud)

// --- over HTTP ---------------------------------------------------------------------------

HttpCloud::HttpCloud(CloudSettings settings) : Cloud(std::move(settings)) {
    // Started in the constructor body, when the queue, mutex and flag the worker uses already
    // exist.
    m_worker = std::thread([this] { work(); });
}

HttpCloud::~HttpCloud() {
    {
        std::lock_guard lock(m_queueMutex);
        // Set under the mutex so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        m_stopping = true;
    }
    m_queued.notify_all();
    // Waits for a request in progress to finish, which can take as long as its time-outs allow.
    m_worker.join();
}

void HttpCloud::start(CloudRequest request, CloudCallPtr call) {
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.emplace_back(std::move(request), std::move(call));
    }
    m_queued.notify_one();
}

void HttpCloud::work() {
    for (;;) {
        std::pair<CloudRequest, CloudCallPtr> next;
        {
            std::unique_lock lock(m_queueMutex);
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping takes precedence over queued work: requests still in the queue are dropped
            // and their calls stay undone.
            if (m_stopping) break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the queue lock, so start can add requests during a slow exchange.
        answered(std::move(next.second), perform(next.first, settings()));
    }
}

CloudAnswer HttpCloud::perform(const CloudRequest& request, const CloudSettings& settings) {
    auto [origin, path] = splitUrl(request.url);
    httplib::Client client(origin);
    if (!client.is_valid()) return {0, "not a usable server address", {}, {}};
    auto whole = static_cast<time_t>(settings.timeoutSeconds);
    // The fraction of a second becomes microseconds: 2.5 gives 2 whole seconds and 500000
    // microseconds.
    auto micros = static_cast<time_t>((settings.timeoutSeconds - static_cast<float>(whole)) * 1e6f);
    client.set_connection_timeout(whole, micros);
    client.set_read_timeout(whole, micros);
    client.set_write_timeout(whole, micros);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    client.enable_server_certificate_verification(true);
    if (!settings.caFile.empty()) client.set_ca_cert_path(settings.caFile);

    httplib::Headers headers;
    for (const auto& [name, value] : request.headers) headers.emplace(name, value);
    httplib::Result result{nullptr, httplib::Error::Unknown};
    if (request.method == "GET")
        result = client.Get(path.c_str(), headers);
    else if (request.method == "HEAD")
        result = client.Head(path.c_str(), headers);
    else if (request.method == "PUT")
        result = client.Put(path.c_str(), headers, request.body, request.contentType.c_str());
    else if (request.method == "POST")
        result = client.Post(path.c_str(), headers, request.body, request.contentType.c_str());
    else
        return {0, "unsupported method " + request.method, {}, {}};
    // An empty result means no HTTP response came; error statuses such as 404 do carry a response
    // and continue below.
    if (!result) return {0, httplib::to_string(result.error()), {}, {}};
    CloudAnswer answer{result->status, {}, result->body, {}};
    for (const auto& [name, value] : result->headers) answer.headers.emplace_back(name, value);
    return answer;
}

} // namespace engine
