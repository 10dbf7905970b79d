// Forwards learners' attempts from the store's outbox to a learning record store as xAPI statements.
//
// The outbox is a table of the store: an attempt is queued in the same transaction as the upload that
// stored it (Store::write with Outbox::Queue), so none is lost to a crash, and it leaves the queue only
// when the record store accepted it. Each round claims the due items one at a time for a lease (so
// that another process sharing the database does not send it meanwhile) and sends each attempt as one batch
// (POST statements). Statement ids are derived from the attempt (xapi.h), so a batch sent again after a
// time-out or a crash is the same batch, and a record store keeps each statement once.
//
// Answers: 200 and 204 mark the attempt sent. 400, 409 and 413 mean the record store will never take
// this content: the item is kept as rejected (results-admin xapi status / retry). Anything else (no
// answer, a time-out, 401, 403, 404, 408, 429, 5xx) is tried again after retry_min_seconds, doubled
// for each further failure up to retry_max_seconds, or after the record store's Retry-After.
#pragma once

#include "server/settings.h"
#include "server/store.h"
#include "server/xapi.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace server {

class XapiForwarder {
public:
    // `xapi.lrsEndpoint` must be set; the store must outlive the forwarder.
    XapiForwarder(Store& store, XapiSettings settings, xapi::Context context);
    ~XapiForwarder();
    XapiForwarder(const XapiForwarder&) = delete;
    XapiForwarder& operator=(const XapiForwarder&) = delete;

    struct Round {
        std::size_t sent = 0, retried = 0, rejected = 0;
    };
    // Sends every item due at `nowMs`, one after the other. May throw StoreError.
    Round runOnce(std::int64_t nowMs);

    // Rounds every `pollMs` on a thread of its own, at the wall clock's time, until stop().
    void start(std::int64_t pollMs = 1000);
    void stop();

private:
    struct Answer {
        int status = 0; // 0: no answer
        std::string error;
        std::int64_t retryAfterMs = 0;
    };
    Answer send(const std::string& body);
    std::int64_t backoffMs(int attempts) const;

    Store& m_store;
    XapiSettings m_settings;
    xapi::Context m_context;
    std::string m_origin, m_path; // https://host:port and /xapi/statements
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace server
