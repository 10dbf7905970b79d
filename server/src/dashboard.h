// The instructors' dashboard under `endpoint + "/admin/"`: sign-in, the overview, learner, question
// and audit pages, the retake reset and the CSV and xAPI downloads, as plain HTML and CSS with charts
// drawn as SVG by the server. Routes, cookies and settings are documented in server/README.md.
//
// Like the game's routes it answers in two steps (api.h): admit() looks only at the head (game
// credentials are refused, a sign-in is looked up in the store), handle() does the work with the whole
// request, checking the form token of every POST. The game's access key and learner tokens give no
// access to any of it.
#pragma once

#include "server/attempts.h"
#include "server/login.h"
#include "server/settings.h"
#include "server/store.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string>

namespace server::dashboard {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// A signed-in instructor, found from the sign-in cookie.
struct SignedIn {
    std::string id;
    std::string instructor;
    std::string formToken; // the CSRF token every form of this sign-in carries
    std::int64_t expiresMs = 0;
};

// What admit() found for handle().
struct Admitted {
    std::string path; // below the dashboard's base, e.g. "/learners/anna"
    std::optional<SignedIn> signedIn;
    bool signIn = false; // POST of the sign-in form: runs a password check
};

struct Client {
    std::string address;
    bool tls = false; // the request reached the TLS front: cookies are Secure
};

class Dashboard {
public:
    Dashboard(Store& store, const HttpSettings& http, const DashboardSettings& settings,
              const XapiSettings& xapi, std::string prefix, LoginService& login, LoginService::Clock clock);

    // True when `path` (decoded, without the query) is one of the dashboard's.
    bool owns(const std::string& path) const;
    // A refusal (or the sign-in page) to send at once, or nullopt with `out` filled in. May throw
    // StoreError.
    std::optional<Response> admit(const Request& head, const std::string& path, const Client& client,
                                  Admitted& out);
    // May throw StoreError.
    Response handle(const Request& request, const Client& client, const Admitted& admitted);

private:
    struct Query;
    Response signInPage(const Request& req, const Client& client, int status, const std::string& message);
    Response signIn(const Request& req, const Client& client);
    Response signOut(const Request& req, const Client& client, const SignedIn& who);
    Response filter(const Request& req, const SignedIn& who);
    Response overview(const Request& req, const SignedIn& who);
    Response learner(const Request& req, const SignedIn& who, const std::string& name);
    Response confirmReset(const Request& req, const SignedIn& who, const std::string& name);
    Response reset(const Request& req, const Client& client, const SignedIn& who, const std::string& name);
    Response question(const Request& req, const SignedIn& who, std::int32_t game, std::size_t index);
    Response auditPage(const Request& req, const SignedIn& who);
    Response csv(const Request& req);
    Response xapiLines(const Request& req);
    std::optional<SignedIn> signedInOf(const Request& head);
    AttemptSet attempts();

    Store& m_store;
    const DashboardSettings& m_settings;
    const XapiSettings& m_xapi;
    std::string m_prefix;
    LoginService& m_login;
    LoginService::Clock m_clock;
    LoginThrottle m_throttle;
    std::string m_base; // endpoint + "/admin"
};

} // namespace server::dashboard
