/*
 * Moves result files from the store's outbox to an xAPI record store over HTTP. The thread made by
 * start() calls runOnce(), which claims one item, turns its rows into statements, posts them as
 * one JSON array through send() and records the outcome before it claims the next. The HTTP status
 * decides that outcome: sent, rejected, or pending again after a wait. Attempt counts come from
 * the store with each item, so this class keeps no retry state. m_mutex guards only the stop flag,
 * which stop() sets before joining the thread.
 */
#include "server/forwarder.h"

#include "server/attempts.h"
#include "server/http_server.h"
#include "server/names.h"

#include <algorithm>
#include <httplib.h>
#include <spdlog/spdlog.h>

namespace server {
namespace {

// Three bytes become four digits of six bits each: "a:b" gives "YTpi". One or two left-over bytes
// are padded to four characters, so "a" gives "YQ==" and "ab" gives "YWI=".
std::string base64(std::string_view text) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // Without the unsigned casts a byte above 127 would be sign-extended and overwrite the
        // bits of its neighbours.
        const auto n = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += digits[(n >> shift) & 63];
    }
    if (i < text.size()) {
        const bool two = i + 1 < text.size();
        const auto n = (static_cast<unsigned char>(text[i]) << 16) |
                       (two ? static_cast<unsigned char>(text[i + 1]) << 8 : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += two ? digits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace

XapiForwarder::XapiForwarder(Store& store, XapiSettings settings, xapi::Context context)
    : m_store(store), m_settings(std::move(settings)), m_context(std::move(context)) {
    // lrs_endpoint is an http(s) URL ending in '/' (settings.cpp checks it).
    const auto& url = m_settings.lrsEndpoint;
    // Stepping over "://" keeps the next search from finding the scheme's own slashes. The origin
    // then ends before the path, and a path of "/xapi/" makes m_path "/xapi/statements".
    const auto hostStart = url.find("://") + 3;
    const auto pathStart = url.find('/', hostStart);
    m_origin = url.substr(0, pathStart);
    m_path = (pathStart == std::string::npos ? std::string("/") : url.substr(pathStart)) + "statements";
}

XapiForwarder::~XapiForwarder() { stop(); }

// Doubles retryMin for each attempt after the first, up to retryMax: with 1 s and 10 s, attempts 1
// to 5 wait 1, 2, 4, 8 and 10 s. Stopping the loop at the maximum also keeps a large attempt count
// from overflowing the product.
std::int64_t XapiForwarder::backoffMs(int attempts) const {
    const std::int64_t minMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.retryMin).count();
    const std::int64_t maxMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.retryMax).count();
    std::int64_t wait = minMs;
    for (int i = 1; i < attempts && wait < maxMs; ++i) wait *= 2;
    return std::min(wait, maxMs);
}

// Uses a new connection for each call. Status 0 means that no HTTP answer came, which runOnce()
// treats as a failure to retry.
XapiForwarder::Answer XapiForwarder::send(const std::string& body) {
    httplib::Client client(m_origin);
    const auto timeout = m_settings.requestTimeout;
    client.set_connection_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    client.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    client.set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    client.set_keep_alive(false);
    httplib::Headers headers{{"X-Experience-API-Version", "1.0.3"}};
    if (!m_settings.lrsUsername.empty() || !m_settings.lrsPassword.empty())
        headers.emplace("Authorization",
                        "Basic " + base64(m_settings.lrsUsername + ":" + m_settings.lrsPassword));
    auto res = client.Post(m_path, headers, body, "application/json");
    if (!res) return {0, "no answer: " + httplib::to_string(res.error()), 0};
    Answer a{res->status, std::to_string(res->status) + " " + printable(res->body, 200), 0};
    if (res->has_header("Retry-After")) {
        const auto text = res->get_header_value("Retry-After");
        // Only the form in whole seconds is used; a date leaves retryAfterMs at 0, so the backoff
        // alone decides. The limit of six digits keeps stoll and the multiplication in range.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 7)
            a.retryAfterMs = std::stoll(text) * 1000;
    }
    return a;
}

// Works until nothing is due, with the same nowMs for every claim and outcome of the round. A
// StoreError leaves the round early and is caught in start()'s loop.
XapiForwarder::Round XapiForwarder::runOnce(std::int64_t nowMs) {
    Round round;
    const auto timeoutMs = m_settings.requestTimeout.count();
    // Long enough for a send that takes its whole time-out, connect and answer.
    const std::int64_t leaseMs = 3 * timeoutMs + 10'000;
    // One claim at a time: a lease covers one send, however many items are due.
    for (;;) {
        const auto claimed = m_store.claimOutbox(nowMs, leaseMs, 1);
        if (claimed.empty()) break;
        const auto& item = claimed.front();
        auto name = parseResultsFileName(item.name, m_context.prefix);
        auto rows = name
                        ? rowsOf(StoredFile{{item.name, item.version, item.queuedMs, 0}, item.content}, *name)
                        : tl::unexpected(std::string("not a results file of this project"));
        // A bad name and unreadable content both end here. Another try would meet the same
        // content, so the item is rejected without being sent.
        if (!rows) {
            spdlog::error("xapi: {} version {} cannot be sent: {}", item.name, item.version, rows.error());
            m_store.finishOutbox(item.id, OutboxState::Rejected, nowMs, rows.error());
            ++round.rejected;
            continue;
        }
        nlohmann::json batch = nlohmann::json::array();
        for (const auto& row : *rows)
            for (auto& s : xapi::statements(row, m_context)) batch.push_back(std::move(s));
        const auto answer = send(batch.dump());
        if (answer.status == 200 || answer.status == 204) {
            m_store.finishOutbox(item.id, OutboxState::Sent, nowMs, "");
            spdlog::info("xapi: sent {} version {} ({} statements)", item.name, item.version, batch.size());
            ++round.sent;
        } else if (answer.status == 400 || answer.status == 409 || answer.status == 413) {
            m_store.finishOutbox(item.id, OutboxState::Rejected, nowMs, answer.error);
            spdlog::error("xapi: the record store refused {} version {}: {}; kept as rejected", item.name,
                          item.version, answer.error);
            ++round.rejected;
        } else {
            // The longer wait wins: a backoff of 4 s and a Retry-After of 120 give 120 s. The
            // server's wait is not capped by retryMax.
            const auto next = nowMs + std::max(backoffMs(item.attempts), answer.retryAfterMs);
            m_store.finishOutbox(item.id, OutboxState::Pending, next, answer.error);
            spdlog::warn("xapi: sending {} version {} failed ({}); again at {}", item.name, item.version,
                         answer.error, isoUtc(next));
            ++round.retried;
        }
    }
    return round;
}

// Call it only while no thread is running: assigning to a joinable std::thread ends the program.
void XapiForwarder::start(std::int64_t pollMs) {
    m_thread = std::thread([this, pollMs] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // The lock is released during the round so that stop() can set the flag without
            // waiting for network traffic.
            lock.unlock();
            try {
                runOnce(nowMs());
            } catch (const StoreError& e) {
                spdlog::error("xapi: store failed: {}", e.what());
            }
            lock.lock();
            // The predicate is checked under the lock before sleeping, so a stop() that came
            // during the round is noticed at once instead of after pollMs.
            m_wake.wait_for(lock, std::chrono::milliseconds(pollMs), [this] { return m_stopping; });
        }
    });
}

// May be called repeatedly, since a joined thread is no longer joinable. The join waits for a
// round in progress to finish.
void XapiForwarder::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

} // namespace server
