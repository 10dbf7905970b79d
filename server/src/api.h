// The results server's routes over parsed HTTP messages, apart from sockets, threads and deadlines
// (http_server.cpp holds those). Routes and status codes are documented in server/README.md.
//
// A request is answered in two steps: admit() runs every check that needs only the head (the key, a
// learner token, the route, the file name, the access table, the condition headers), before any body
// is read; then handle() does the work with the whole request. admit() touches the store only to look
// up a presented learner token (needsStore() says so); handle() touches it on every file route and the
// login. Either may run on any thread; store failures become 503 here.
#pragma once

#include "dashboard.h"
#include "server/login.h"
#include "server/settings.h"
#include "server/store.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>
#include <string>

namespace server::api {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// Dashboard: the instructors' pages (dashboard.h); DashboardSignIn: its sign-in form, which checks a
// password like the login and runs where the login runs.
enum class Route { Health, Login, Timestamp, Read, Write, NotFound, Dashboard, DashboardSignIn };

// Password checks run on their own threads, apart from the store's.
inline bool checksPassword(Route route) { return route == Route::Login || route == Route::DashboardSignIn; }

// What admit() found: the route, the file it names, the learner token presented and the condition.
struct Admission {
    Route route = Route::NotFound;
    std::string name;
    std::optional<LearnerGrant> grant;
    WriteCondition condition = WriteCondition::always();
    bool expectsBody = false; // PUT of a file, the login and the dashboard's forms read a body
    dashboard::Admitted dashboard;
};

// A request's client: its address (or the one a trusted proxy forwarded) for the log and the login
// throttle.
struct Client {
    std::string address;
    bool tls = false; // a trusted proxy says the client reached it over TLS (X-Forwarded-Proto: https)
};

class Api {
public:
    Api(Store& store, const HttpSettings& settings, LoginService& login, LoginService::Clock clock,
        const DashboardSettings& dashboard = {}, const XapiSettings& xapi = {});
    ~Api();

    // True when admit() needs the store for this head: a learner token is presented, or a dashboard
    // page is asked for (its sign-in is looked up).
    bool needsStore(const Request& head) const;
    // A refusal to send at once, or nullopt with `out` filled in.
    std::optional<Response> admit(const Request& head, const Client& client, Admission& out);
    // The answer to an admitted request, whose body has been read whole.
    Response handle(const Request& request, const Client& client, const Admission& admission);

    // Answers of the HTTP layer itself (413, 431, 400 for a malformed request, 503 past the connection
    // cap), with the same JSON shape and log line as every refusal. `target` may be empty.
    static Response refusal(unsigned version, int status, const std::string& reason, const Client& client,
                            const std::string& method = {}, const std::string& target = {});

private:
    std::optional<Response> checkKeyAndToken(const Request& head, const Client& client, Admission& out);
    Response timestamp(const Request& request, const Admission& a);
    Response read(const Request& request, const Admission& a);
    Response write(const Request& request, const Client& client, const Admission& a);

    Store& m_store;
    const HttpSettings& m_settings;
    const XapiSettings& m_xapi;
    std::unique_ptr<dashboard::Dashboard> m_dashboard;
    LoginService& m_login;
    LoginService::Clock m_clock;
    std::string m_health, m_loginPath, m_timestamps, m_files;
};

// The path of a request target with its %XX escapes decoded and the query left off; escapes that
// are not two hex digits stay as they are (and a '%' is refused in a file name).
std::string decodedPath(std::string_view target);

} // namespace server::api
