/*
 * Turns a request into a response in two steps that share an Admission. admit() matches the
 * decoded path to a route, checks the key, token, file name, access and condition headers, and
 * either returns a refusal or leaves its findings in the Admission. handle() switches on that
 * route and does the work without repeating those checks, so it must be given an Admission that
 * admit() filled for the same request and did not refuse. Dashboard paths branch off before the
 * access key is looked at. A StoreError in either step is logged and answered with 503.
 */
#include "api.h"

#include "server/access.h"
#include "server/http_server.h"
#include "server/names.h"
#include "server/records.h"

#include <boost/beast/http/field.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace server::api {
namespace {

namespace http = boost::beast::http;
using nlohmann::json;

std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }

bool has(const Request& r, std::string_view field) {
    return r.find(boost::beast::string_view(field.data(), field.size())) != r.end();
}

std::string value(const Request& r, std::string_view field) {
    auto it = r.find(boost::beast::string_view(field.data(), field.size()));
    return it == r.end() ? std::string() : std::string(view(it->value()));
}

// `ms` since the Unix epoch as UTC text in strftime's `format`.
std::string utcText(std::int64_t ms, const char* format) {
    // Whole seconds only; isoUtc() adds the milliseconds back itself.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof(buf), format, &tm);
    return buf;
}

std::string httpDate(std::int64_t ms) { return utcText(ms, "%a, %d %b %Y %H:%M:%S GMT"); }

json describe(const FileInfo& info) {
    return json{{"name", info.name},
                {"version", info.version},
                {"timestamp", isoUtc(info.modifiedMs)},
                {"timestampMs", info.modifiedMs},
                {"size", info.size}};
}

Response reply(unsigned version, int status, std::string body, const char* type = "application/json") {
    Response r{static_cast<http::status>(status), version};
    if (type) r.set(http::field::content_type, type);
    r.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is assigned.
    r.prepare_payload();
    return r;
}

Response reply(unsigned version, int status, const json& body) { return reply(version, status, body.dump()); }

// The version goes out twice: quoted as the ETag, which a client can send back in If-Match, and
// bare in X-File-Version.
void setFileHeaders(Response& res, const FileInfo& info) {
    res.set(http::field::etag, "\"" + std::to_string(info.version) + "\"");
    res.set("X-File-Version", std::to_string(info.version));
    res.set("X-File-Timestamp", isoUtc(info.modifiedMs));
    res.set(http::field::last_modified, httpDate(info.modifiedMs));
}

void logRefusal(const std::string& method, const std::string& target, const Client& client,
                const std::string& reason, int status) {
    spdlog::warn("refused {} {} from {}: {} ({})", method, printable(target), client.address, reason, status);
}

// "v" or W/"v" or v, as sent back from an ETag; nullopt when not a version.
std::optional<std::int64_t> parseVersionTag(std::string text) {
    if (text.rfind("W/", 0) == 0) text.erase(0, 2);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // Eighteen digits at most, since any such number fits in 64 bits and stoll cannot throw
    // out_of_range: 999999999999999999 is below 9223372036854775807.
    if (text.empty() || text.size() > 18) return std::nullopt;
    // Digits only, so a sign, a space, a * or a list of several tags is no version.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoll(text);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

} // namespace server::api

namespace server {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// 1500 gives 1970-01-01T00:00:01.500Z: the seconds come from utcText(), the remainder 500 is
// padded to three digits.
std::string isoUtc(std::int64_t ms) {
    char out[64];
    std::snprintf(out, sizeof(out), "%s.%03dZ", api::utcText(ms, "%Y-%m-%dT%H:%M:%S").c_str(),
                  static_cast<int>(ms % 1000));
    return out;
}

} // namespace server

namespace server::api {

std::string decodedPath(std::string_view target) {
    // The query is cut off before decoding, so an escaped %3F stays part of the path. Without a
    // '?' find() gives npos and substr() keeps the whole target.
    target = target.substr(0, target.find('?'));
    std::string out;
    out.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        // Both digits must lie inside the target; a "%4" at its end is copied as it stands.
        if (target[i] == '%' && i + 2 < target.size()) {
            int hi = hexDigit(target[i + 1]), lo = hexDigit(target[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For %2F this is 2 * 16 + 15 = 47, a slash. Decoded text is not looked at again,
                // so %2541 becomes %41 and not A.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += target[i];
    }
    return out;
}

// Members are initialised in the order they are declared, so m_dashboard is built from the
// parameters: m_login is not bound yet, and `clock` has to be passed on before m_clock moves it
// away. The store, the HTTP settings and the login service are held by reference and must outlive
// the Api.
Api::Api(Store& store, const HttpSettings& settings, LoginService& login, LoginService::Clock clock,
         const DashboardSettings& dashboard, const XapiSettings& xapi)
    : m_store(store), m_settings(settings), m_xapi(xapi),
      m_dashboard(std::make_unique<dashboard::Dashboard>(store, settings, dashboard, xapi, login.prefix(),
                                                         login, clock)),
      m_login(login), m_clock(std::move(clock)), m_health(settings.endpoint + "/health"),
      m_loginPath(settings.endpoint + "/login"), m_timestamps(settings.endpoint + "/timestamps/"),
      m_files(settings.endpoint + "/files/") {}

Api::~Api() = default;

bool Api::needsStore(const Request& head) const {
    // Any Authorization header counts, whatever its scheme, so this can be true where admit()
    // makes no lookup, as on the health path.
    return has(head, "Authorization") || m_dashboard->owns(decodedPath(view(head.target())));
}

Response Api::refusal(unsigned version, int status, const std::string& reason, const Client& client,
                      const std::string& method, const std::string& target) {
    logRefusal(method.empty() ? std::string("request") : method, target, client, reason, status);
    return reply(version, status, json{{"error", reason}});
}

std::optional<Response> Api::checkKeyAndToken(const Request& head, const Client& client, Admission& out) {
    const std::string method(view(head.method_string())), target(view(head.target()));
    const bool present = has(head, "X-Access-Key");
    // Without a configured key no request gets past this line. A missing header reads as an empty
    // string; `present` keeps the two cases apart for the log.
    if (!m_settings.accessKey || !m_settings.accessKey->matches(value(head, "X-Access-Key"))) {
        // One answer whatever was wrong with the key; only the log tells which.
        logRefusal(method, target, client, present ? "access key does not match" : "access key missing", 401);
        return reply(head.version(), 401, json{{"error", "access key missing or wrong"}});
    }
    if (has(head, "Authorization")) {
        static constexpr std::string_view scheme = "Bearer ";
        const std::string auth = value(head, "Authorization");
        // Another scheme leaves the grant empty, so the request is refused below and not treated
        // as if it had brought no token.
        if (auth.rfind(scheme, 0) == 0)
            out.grant = m_login.grantFor(std::string_view(auth).substr(scheme.size()));
        if (!out.grant) {
            logRefusal(method, target, client, "learner token unknown or expired", 401);
            auto res = reply(head.version(), 401, json{{"error", "learner token unknown or expired"}});
            res.set(http::field::www_authenticate, "Bearer error=\"invalid_token\"");
            return res;
        }
    }
    return std::nullopt;
}

std::optional<Response> Api::admit(const Request& head, const Client& client, Admission& out) {
    // Clears what an earlier request may have left in `out`, so that no grant or condition carries
    // over.
    out = Admission{};
    const std::string path = decodedPath(view(head.target()));
    const auto method = head.method();
    const bool get = method == http::verb::get || method == http::verb::head;
    out.expectsBody = method == http::verb::put || method == http::verb::post;
    if (path == m_health) {
        // The health check needs no key.
        out.route = get ? Route::Health : Route::NotFound;
        return std::nullopt;
    }
    if (m_dashboard->owns(path)) {
        // The dashboard has its own sign-in; the game's key and tokens are refused there.
        try {
            auto refused = m_dashboard->admit(head, path, {client.address, client.tls}, out.dashboard);
            // Read after the dashboard's admit() has had the chance to fill out.dashboard. The
            // sign-in gets a route of its own because checksPassword() goes by the route.
            out.route = out.dashboard.signIn ? Route::DashboardSignIn : Route::Dashboard;
            return refused;
        } catch (const StoreError& e) {
            spdlog::error("{} {}: store failed: {}", view(head.method_string()), printable(path), e.what());
            return reply(head.version(), 503, json{{"error", "store unavailable"}});
        }
    }
    try {
        // Comes before the routing, so a request without the key gets 401 for an unknown path too
        // and does not learn which paths exist.
        if (auto refused = checkKeyAndToken(head, client, out)) return refused;
    } catch (const StoreError& e) {
        spdlog::error("{} {}: store failed: {}", view(head.method_string()), printable(view(head.target())),
                      e.what());
        return reply(head.version(), 503, json{{"error", "store unavailable"}});
    }

    // The rest of the path after `start`, or nullopt when it begins otherwise: with an endpoint of
    // /api, /api/files/a.json gives a.json for m_files. The rest may be empty or hold slashes;
    // isAllowedFileName() judges it below.
    auto nameAfter = [&](const std::string& start) -> std::optional<std::string> {
        if (path.rfind(start, 0) != 0) return std::nullopt;
        return path.substr(start.size());
    };
    // Stays empty for a route that names no file, which then skips the name, access and condition
    // checks.
    std::optional<FileOperation> operation;
    // A known path with a method it does not take, such as GET on the login, matches no branch,
    // keeps Route::NotFound and is answered with 404.
    if (path == m_loginPath && method == http::verb::post) {
        out.route = Route::Login;
    } else if (auto name = nameAfter(m_timestamps); name && get) {
        out.route = Route::Timestamp;
        out.name = *name;
        operation = FileOperation::Timestamp;
    } else if (auto file = nameAfter(m_files); file && (get || method == http::verb::put)) {
        out.route = get ? Route::Read : Route::Write;
        out.name = *file;
        operation = get ? FileOperation::Read : FileOperation::Write;
    }
    if (!operation) return std::nullopt; // the login route, or 404 from handle()

    const std::string methodText(view(head.method_string()));
    std::string why;
    // The name is checked before checkFileAccess() classifies it, so the access table sees allowed
    // names only.
    if (!isAllowedFileName(out.name, &why))
        return refusal(head.version(), 400, why, client, methodText, path);
    const bool createOnly = value(head, "If-None-Match") == "*";
    // The access check borrows the grant by pointer from `out`; without a token it gets nullptr.
    FileAccess access{*operation, out.name, out.grant ? &*out.grant : nullptr, createOnly,
                      has(head, "If-Match")};
    if (auto refused = checkFileAccess(access))
        return refusal(head.version(), refused->status, refused->reason, client, methodText, path);
    if (out.route == Route::Write) {
        // If-Match is looked at first and wins when both headers are sent. With neither, the
        // condition stays WriteCondition::always().
        if (has(head, "If-Match")) {
            auto v = parseVersionTag(value(head, "If-Match"));
            if (!v)
                return refusal(head.version(), 400, "If-Match is not a version tag", client, methodText,
                               path);
            // If-Match: "7" asks for version 7 to be the stored one; the comparison itself is left
            // to the store's write().
            out.condition = WriteCondition::matchVersion(*v);
        } else if (has(head, "If-None-Match")) {
            if (!createOnly)
                return refusal(head.version(), 400, "If-None-Match must be *", client, methodText, path);
            out.condition = WriteCondition::mustNotExist();
        }
    }
    return std::nullopt;
}

Response Api::handle(const Request& request, const Client& client, const Admission& a) {
    try {
        switch (a.route) {
        case Route::Health: {
            Response r{http::status::no_content, request.version()};
            return r;
        }
        case Route::NotFound:
            return reply(request.version(), 404, json{{"error", "not found"}});
        case Route::Login: {
            const auto answer = m_login.login(request.body(), client.address);
            auto r = reply(request.version(), answer.status, answer.body);
            for (const auto& [name, v] : answer.headers)
                r.set(boost::beast::string_view(name.data(), name.size()), v);
            return r;
        }
        case Route::Timestamp:
            return timestamp(request, a);
        case Route::Read:
            return read(request, a);
        case Route::Write:
            return write(request, client, a);
        case Route::Dashboard:
        case Route::DashboardSignIn:
            return m_dashboard->handle(request, {client.address, client.tls}, a.dashboard);
        }
    } catch (const StoreError& e) {
        spdlog::error("{} {}: store failed: {}", view(request.method_string()),
                      printable(view(request.target())), e.what());
        return reply(request.version(), 503, json{{"error", "store unavailable"}});
    }
    // Each case above returns, so this is reached only by a route value outside the enumerators.
    return reply(request.version(), 404, json{{"error", "not found"}});
}

Response Api::timestamp(const Request& request, const Admission& a) {
    // stat() is enough here, as the answer describes the file and does not carry its content.
    auto info = m_store.stat(a.name);
    if (!info) return reply(request.version(), 404, json{{"error", "no such file"}, {"name", a.name}});
    auto r = reply(request.version(), 200, describe(*info));
    setFileHeaders(r, *info);
    return r;
}

Response Api::read(const Request& request, const Admission& a) {
    auto file = m_store.get(a.name);
    if (!file) return reply(request.version(), 404, json{{"error", "no such file"}, {"name", a.name}});
    // Only the content is moved out; file->info is still needed for the headers.
    auto r = reply(request.version(), 200, std::move(file->content));
    setFileHeaders(r, file->info);
    return r;
}

Response Api::write(const Request& request, const Client& client, const Admission& a) {
    const std::string method(view(request.method_string()));
    // The content can be checked only here, because admit() runs before the body is read. A
    // refused body never reaches the store.
    if (auto problem = checkFileContent(a.name, request.body()); !problem.empty())
        return refusal(request.version(), 422, "content: " + problem, client, method,
                       decodedPath(view(request.target())));
    // A learner's attempt is queued for the record store in the same transaction as its write.
    const auto results = parseResultsFileName(a.name, m_login.prefix());
    // Queued only if forwarding is on and the name parses, under the login's prefix, as a
    // learner's results file. Guest results and other files are stored with Outbox::Skip.
    const bool queue = m_xapi.forwarding() && results && results->kind == FileKind::LearnerResults;
    auto result =
        m_store.write(a.name, request.body(), a.condition, m_clock(), queue ? Outbox::Queue : Outbox::Skip);
    // With If-Match: "3" and version 5 stored, the client gets 412, `current` with version 5 and
    // the ETag "5". On a conflict result.info may be empty, hence the tests; the code after this
    // block uses it untested, so the store must fill it for the other outcomes.
    if (result.outcome == WriteOutcome::Conflict) {
        spdlog::info("stale upload of {} refused (wanted {}, have {})", a.name,
                     a.condition.kind == WriteCondition::Kind::MatchVersion
                         ? std::to_string(a.condition.version)
                         : std::string("none"),
                     result.info ? std::to_string(result.info->version) : std::string("none"));
        json body{{"error", "version conflict"}, {"name", a.name}};
        if (result.info) body["current"] = describe(*result.info);
        auto r = reply(request.version(), 412, body);
        if (result.info) setFileHeaders(r, *result.info);
        return r;
    }
    spdlog::info("stored {} version {} ({} bytes)", a.name, result.info->version, result.info->size);
    // 201 tells the client that the file is new, 200 that an existing one was replaced.
    auto r =
        reply(request.version(), result.outcome == WriteOutcome::Created ? 201 : 200, describe(*result.info));
    setFileHeaders(r, *result.info);
    return r;
}

} // namespace server::api
