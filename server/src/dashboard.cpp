/*
 * Serves the instructors' results dashboard as HTML pages without script, plus CSV and xAPI
 * downloads. A request goes through admit first, which either answers it or fills an Admitted with
 * the path below the base and the sign-in; handle then routes by that Admitted. Pages about
 * results load the stored attempts afresh, narrow them with a Query and build their HTML as one
 * string. Builder wraps that string with the common headers. Forms are answered with a redirect
 * when they succeed, so the filters and the notice of a reset travel in the URL.
 */
#include "dashboard.h"

#include "html.h"
#include "secrets.h"
#include "server/csv.h"
#include "server/http_server.h"
#include "server/names.h"
#include "server/records.h"
#include "server/xapi.h"

#include <algorithm>
#include <boost/beast/http/field.hpp>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <spdlog/spdlog.h>

namespace server::dashboard {
namespace {

namespace http = boost::beast::http;
using html::escape;
using html::urlEncode;

// Carries the text of the secret made at sign-in. The store holds its id and digest, and
// signedInOf checks the cookie against them on each request that needs a sign-in.
constexpr const char* signInCookie = "resultsd_signin";
// Carries the token of the sign-in form, which cannot use SignedIn::formToken because nobody is
// signed in yet.
constexpr const char* formCookie = "resultsd_form";
// No script at all, styles and pictures only from this server, forms only to it, never in a frame.
constexpr const char* contentPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
    "frame-ancestors 'none'; base-uri 'none'";

// The result points into the string it was made from, so it must not outlive the request.
std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }

// The value of cookie `name` in the request's Cookie headers; empty when absent.
std::string cookie(const Request& r, std::string_view name) {
    // Beast keeps headers of the same name next to each other, so the walk can stop at the first
    // other name.
    for (auto it = r.find(http::field::cookie); it != r.end() && it->name() == http::field::cookie; ++it) {
        std::string_view rest = view(it->value());
        while (!rest.empty()) {
            auto semi = rest.find(';');
            // For "a=1; b=2" the first round takes "a=1" and the second " b=2", whose leading
            // space is then dropped. Without a semicolon the part runs to the end of the header.
            auto part = rest.substr(0, semi);
            while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
            // Splitting at the first equals sign keeps later ones in the value. A part without one
            // is skipped, and the first cookie of the wanted name wins.
            auto eq = part.find('=');
            if (eq != std::string_view::npos && part.substr(0, eq) == name)
                return std::string(part.substr(eq + 1));
            if (semi == std::string_view::npos) break;
            rest.remove_prefix(semi + 1);
        }
    }
    return {};
}

// Reads the whole text as a decimal number: "-5" gives -5, while "", " 5", "+5", "12x" and values
// beyond 64 bits give nullopt. Callers still have to check the range before they narrow the
// result.
std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops without an error after the 12 of "12x", so the end position has to be
    // compared as well.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// Takes a fraction, not a percentage: 2 of 3 comes in as 0.667 and gives "67 %".
std::string percent(double share) {
    char out[16];
    std::snprintf(out, sizeof(out), "%.0f %%", share * 100);
    return out;
}

// Whole values lose their decimal, others keep one: 80 gives "80" and 72.5 gives "72.5". The test
// is made before rounding, so 79.96 gives "80.0".
std::string oneDecimal(double v) {
    char out[32];
    std::snprintf(out, sizeof(out), v == std::floor(v) ? "%.0f" : "%.1f", v);
    return out;
}

std::string playTime(double seconds) {
    // Rounding comes before the choice of format, so 59.6 becomes 60 and shows as "1 min 0 s", not
    // as "60 s".
    const auto s = static_cast<long long>(std::llround(seconds));
    if (s < 60) return std::to_string(s) + " s";
    return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

// 2024-05-03T14:07:09+02:00 as "2024-05-03 14:07 (+02:00)".
std::string when(const std::string& dateTime) {
    // A shorter text has no complete minutes; it is shown as it came, which also keeps the substr
    // calls below in range.
    if (dateTime.size() < 16) return dateTime;
    std::string zone = dateTime.size() > 19 ? dateTime.substr(19) : std::string();
    // Drops a fraction of a second in front of the zone: ".123+02:00" becomes "+02:00".
    if (auto dot = zone.find_first_not_of(".0123456789"); dot != std::string::npos) zone = zone.substr(dot);
    return dateTime.substr(0, 10) + " " + dateTime.substr(11, 5) + (zone.empty() ? "" : " (" + zone + ")");
}

// Cuts the date and the minutes out by position, so it depends on isoUtc keeping the layout
// YYYY-MM-DDTHH:MM.
std::string utcMinutes(std::int64_t ms) {
    auto t = isoUtc(ms);
    return t.substr(0, 10) + " " + t.substr(11, 5) + " UTC";
}

// Keeps the order of the choices and leaves out zeros: 3, 0, 1 gives "3, 1". An empty list or one
// of zeros gives "none".
std::string choicesText(const std::vector<std::int32_t>& answers) {
    std::string out;
    for (auto c : answers) {
        if (c == 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(c);
    }
    return out.empty() ? "none" : out;
}

} // namespace

// The filters of a page, from its query: dates "YYYY-MM-DD" and a game id; anything else is ignored.
struct Dashboard::Query {
    // A member that is not set puts no limit on the attempts; describe words the empty filter as
    // all games and all dates.
    AttemptFilter filter;
    // Kept for fields that are no filter, such as "reset" on a learner's page. It stays empty when
    // the Query is built from a form.
    std::map<std::string, std::string> fields;

    explicit Query(const Request& req) {
        auto target = view(req.target());
        // The target holds path and query together. Without a question mark the query is empty and
        // no filter is set.
        auto q = target.find('?');
        fields = html::formFields(q == std::string_view::npos ? std::string_view() : target.substr(q + 1));
        read(fields);
    }
    // Takes the fields of a posted form through the same checks as those of a URL.
    explicit Query(const std::map<std::string, std::string>& form) { read(form); }

    // Each field is judged alone, so a bad date leaves that one filter unset and the others are
    // still read. The "All games" option sends an empty game, which number refuses, and so the
    // game stays unset.
    void read(const std::map<std::string, std::string>& f) {
        if (auto it = f.find("from"); it != f.end() && isDate(it->second)) filter.from = it->second;
        if (auto it = f.find("to"); it != f.end() && isDate(it->second)) filter.to = it->second;
        if (auto it = f.find("game"); it != f.end())
            if (auto n = number(it->second); n && *n >= INT32_MIN && *n <= INT32_MAX)
                filter.game = static_cast<std::int32_t>(*n);
    }

    // "?from=...&to=...&game=..." with what is set, or empty.
    std::string text() const {
        // The parts are joined by a bare "&", so code that puts the result into HTML passes it
        // through escape, while a redirect takes it as it is.
        std::string out;
        auto add = [&](const char* name, const std::string& v) {
            out += (out.empty() ? "?" : "&") + std::string(name) + "=" + urlEncode(v);
        };
        if (filter.from) add("from", *filter.from);
        if (filter.to) add("to", *filter.to);
        if (filter.game) add("game", std::to_string(*filter.game));
        return out;
    }

    // Gives plain text such as "game 3, from 2024-05-01", which the pages escape when they show
    // it.
    std::string describe() const {
        std::string out;
        if (filter.game) out += "game " + std::to_string(*filter.game);
        if (filter.from) out += std::string(out.empty() ? "" : ", ") + "from " + *filter.from;
        if (filter.to) out += std::string(out.empty() ? "" : ", ") + "to " + *filter.to;
        return out.empty() ? "all games, all dates" : out;
    }
};

namespace {

// Holds references to the request and the base path, so it is made as a local in each handler and
// must not be kept beyond it.
struct Builder {
    const Request& req;
    const std::string& base;

    // Responses of the dashboard get their common headers here. A caller may replace one
    // afterwards with set, as the stylesheet does with its cache time.
    Response finish(int status, std::string body, const char* type) const {
        Response r{static_cast<http::status>(status), req.version()};
        r.set(http::field::content_type, type);
        r.set("Content-Security-Policy", contentPolicy);
        r.set("X-Content-Type-Options", "nosniff");
        r.set("X-Frame-Options", "DENY");
        r.set("Referrer-Policy", "no-referrer");
        // The pages show learners' results, so neither the browser nor a proxy is to keep a copy.
        r.set(http::field::cache_control, "no-store");
        r.body() = std::move(body);
        // Has to come after the body is in place, because it works out Content-Length from it.
        r.prepare_payload();
        return r;
    }

    // A whole page; for a signed-in instructor the header shows who is signed in and the sign-out form.
    Response page(int status, const SignedIn* who, const std::string& title, const std::string& main) const {
        // The title is escaped here, but main goes in as it is: callers must hand over finished
        // HTML in which names and other stored texts are already escaped.
        std::string out =
            "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>" +
            escape(title) + " · Results</title><link rel=\"stylesheet\" href=\"" + base +
            "/static/dashboard.css\"></head><body><a class=\"skip\" href=\"#main\">Skip to content</a>";
        // Null on pages shown without a sign-in, which then have no navigation and no sign-out
        // form.
        if (who) {
            out += "<header><nav aria-label=\"Dashboard\"><ul><li><a href=\"" + base +
                   "/\">Overview</a></li><li><a href=\"" + base +
                   "/audit\">Audit log</a></li></ul></nav><form method=\"post\" action=\"" + base +
                   "/signout\">" + tokenField(*who) + "<span>Signed in as <strong>" +
                   escape(who->instructor) +
                   "</strong></span><button type=\"submit\">Sign out</button></form></header>";
        }
        out += "<main id=\"main\"><h1>" + escape(title) + "</h1>" + main + "</main></body></html>\n";
        return finish(status, std::move(out), "text/html; charset=utf-8");
    }

    // Belongs in each form that a signed-in instructor posts, since handle answers 403 without it.
    // The token is hex text, so it needs no escaping.
    static std::string tokenField(const SignedIn& s) {
        return "<input type=\"hidden\" name=\"csrf\" value=\"" + s.formToken + "\">";
    }

    // Status 303 makes the browser fetch the new place with GET, so reloading the page after a
    // form does not send the form again.
    Response redirect(const std::string& location) const {
        auto r = finish(303, {}, "text/plain; charset=utf-8");
        r.set(http::field::location, location);
        return r;
    }
};

// A maxAge of 0 makes the browser drop the cookie, which is how sign-out clears it. This works
// only with the name and path the cookie was set with. The value is written unencoded, so it must
// not contain a semicolon.
std::string cookieText(const std::string& name, const std::string& value, const std::string& path,
                       std::int64_t maxAge, bool secure) {
    // HttpOnly hides the cookie from scripts, and SameSite=Strict keeps it off requests that start
    // on another site. Secure is added for TLS connections only, because a browser would not send
    // such a cookie back over plain HTTP.
    return name + "=" + value + "; Path=" + path + "; Max-Age=" + std::to_string(maxAge) +
           "; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : "");
}

// The entries of numeric are matched with the heads by their text, so they must be spelled the
// same; a head that is not found there counts as a text column. Caption and heads are escaped
// here, while rows must be finished HTML.
std::string table(const std::string& caption, const std::vector<std::string>& heads,
                  const std::vector<std::string>& numeric, const std::string& rows) {
    std::string out = "<div class=\"scroll\"><table><caption>" + escape(caption) + "</caption><thead><tr>";
    for (const auto& h : heads) {
        const bool num = std::find(numeric.begin(), numeric.end(), h) != numeric.end();
        out += std::string("<th scope=\"col\"") + (num ? " class=\"num\"" : "") + ">" + escape(h) + "</th>";
    }
    return out + "</tr></thead><tbody>" + rows + "</tbody></table></div>";
}

// Takes HTML, so that a cell can hold a span or a link; plain text has to be escaped by the
// caller.
std::string cell(const std::string& html, bool num = false) {
    return std::string(num ? "<td class=\"num\">" : "<td>") + html + "</td>";
}

// Escapes its text, so callers pass plain text and no tags. An error gets the role alert, which
// screen readers announce at once, and other messages the quieter role status.
std::string message(const std::string& text, bool error = false) {
    return std::string("<p class=\"message") + (error ? " error\" role=\"alert\">" : "\" role=\"status\">") +
           escape(text) + "</p>";
}

} // namespace

Dashboard::Dashboard(Store& store, const HttpSettings& http, const DashboardSettings& settings,
                     const XapiSettings& xapi, std::string prefix, LoginService& login,
                     LoginService::Clock clock)
    : m_store(store), m_settings(settings), m_xapi(xapi), m_prefix(std::move(prefix)), m_login(login),
      m_clock(std::move(clock)), m_base(http.endpoint + "/admin") {}

// The slash in the second test keeps out neighbours that merely start alike: with the base
// /x/admin, /x/admin/audit belongs here and /x/administrator does not. A dashboard that is
// switched off owns no path.
bool Dashboard::owns(const std::string& path) const {
    return m_settings.enabled && (path == m_base || path.rfind(m_base + "/", 0) == 0);
}

// Finds the sign-in behind the cookie: the id in it selects the stored record, and the rest must
// match that record's digest. An unreadable cookie, an unknown id, a mismatch and an expired
// record all give nullopt, so callers cannot tell them apart.
std::optional<SignedIn> Dashboard::signedInOf(const Request& head) {
    auto presented = secrets::parse(cookie(head, signInCookie));
    if (!presented) return std::nullopt;
    auto record = m_store.getSignIn(presented->id);
    // A sign-in is already over in the millisecond in which it expires.
    if (!record || !secrets::matches(*presented, record->digest) || record->expiresMs <= m_clock())
        return std::nullopt;
    // The form token is worked out from the cookie's own tag, so the store needs no field for it
    // and it changes with each new sign-in.
    return SignedIn{record->id, record->instructor,
                    secrets::toHex(presented->tag.data(), presented->tag.size()), record->expiresMs};
}

// Decides from the method, the path and the headers, without touching the body. A returned
// response refuses the request; nullopt means that handle may run with what is now in out.
std::optional<Response> Dashboard::admit(const Request& head, const std::string& path, const Client& client,
                                         Admitted& out) {
    // Starting from an empty value keeps a sign-in left in out by an earlier request from counting
    // for this one.
    out = Admitted{};
    // Needs a path that owns has accepted, since substr throws on one shorter than the base. The
    // base itself gives an empty path.
    out.path = path.substr(m_base.size());
    Builder b{head, m_base};
    const auto method = head.method();
    // The mere presence of either header is enough, whatever its value. The test comes first, so
    // it holds for the stylesheet and the sign-in page too.
    if (head.find("X-Access-Key") != head.end() || head.find(http::field::authorization) != head.end()) {
        spdlog::warn("refused {} {} from {}: game credentials on the dashboard (403)",
                     std::string(head.method_string()), printable(path), client.address);
        return b.page(403, nullptr, "Not for game credentials",
                      message("The game's access key and learner tokens give no access to the dashboard. "
                              "Instructors sign in with their own name and password.",
                              true));
    }
    // HEAD is let through wherever GET is, and handle treats whatever is not POST as reading.
    const bool get = method == http::verb::get || method == http::verb::head;
    if (!get && method != http::verb::post)
        return b.page(405, nullptr, "Not allowed", message("This method is not used here.", true));
    // Both must work without a sign-in: the sign-in page uses the stylesheet, and for the bare
    // base handle just redirects.
    if (out.path == "/static/dashboard.css" || out.path.empty()) return std::nullopt;
    if (out.path == "/signin") {
        out.signIn = method == http::verb::post;
        return std::nullopt;
    }
    // From here on a valid sign-in is required. The refusal is the sign-in form itself with status
    // 401, so nothing has to be redirected.
    out.signedIn = signedInOf(head);
    if (!out.signedIn) {
        spdlog::info("dashboard {} {} from {}: not signed in (401)", std::string(head.method_string()),
                     printable(path), client.address);
        return signInPage(head, client, 401, "Sign in to see the results.");
    }
    return std::nullopt;
}

// Used for the first visit and after each kind of refusal, with the status and note of the case.
// Each form it shows has a token that matches the browser's form cookie, which signIn compares.
Response Dashboard::signInPage(const Request& req, const Client& client, int status,
                               const std::string& note) {
    Builder b{req, m_base};
    // The sign-in form's token is the double of a cookie set with it (nobody is signed in yet).
    std::string token = cookie(req, formCookie);
    // A token is reused only in the shape randomHex(16) gives, 32 lowercase hex digits, and so it
    // can go into the HTML unescaped. Reusing it keeps a sign-in form in a second tab valid; a new
    // token would replace the cookie under that form.
    const bool fresh = token.size() != 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos;
    if (fresh) token = secrets::randomHex(16);
    std::string body = note.empty() ? std::string() : message(note, status != 200);
    body += "<form class=\"signin\" method=\"post\" action=\"" + m_base +
            "/signin\"><input type=\"hidden\" name=\"csrf\" value=\"" + token +
            "\"><div><label for=\"username\">Instructor name</label><input id=\"username\" name=\"username\" "
            "autocomplete=\"username\" required></div><div><label for=\"password\">Password</label><input "
            "id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" "
            "required></div>"
            "<button type=\"submit\">Sign in</button></form>";
    auto r = b.page(status, nullptr, "Sign in", body);
    // HTTP asks for this header with a 401. Browsers do not know the scheme FormBased, so they
    // show the page, where Basic would make them open a password box of their own.
    if (status == 401) r.set(http::field::www_authenticate, "FormBased realm=\"results dashboard\"");
    // The cookie lasts an hour and is not renewed when it is reused. A form sent after that is
    // refused by signIn with 403 and comes back with a new token.
    if (fresh) r.set(http::field::set_cookie, cookieText(formCookie, token, m_base + "/", 3600, client.tls));
    return r;
}

// Reads the store again on each call, so a page shows the attempts as they are now. Files that
// cannot be read are logged and stay listed in the set, from which overview tells the instructor
// their number.
AttemptSet Dashboard::attempts() {
    auto set = loadAttempts(m_store, m_prefix);
    for (const auto& name : set.unreadable)
        spdlog::warn("dashboard: {} is not the file encoding; left out", name);
    return set;
}

// Expects the Admitted that admit filled for this same request. The order matters: first the paths
// open without a sign-in, then the sign-in, then the form token, then the routes that rely on
// both.
Response Dashboard::handle(const Request& req, const Client& client, const Admitted& a) {
    Builder b{req, m_base};
    const bool post = req.method() == http::verb::post;
    const auto& path = a.path;
    // The sign-in cookie has the path base + "/", which a browser does not send for the base
    // without its slash, so the instructor has to be moved there first.
    if (path.empty()) return b.redirect(m_base + "/");
    if (path == "/static/dashboard.css") {
        if (post) return b.page(405, nullptr, "Not allowed", message("This method is not used here.", true));
        auto r = b.finish(200, html::stylesheet(), "text/css; charset=utf-8");
        // Replaces the no-store of finish: the stylesheet is the same for each request and holds
        // no results.
        r.set(http::field::cache_control, "max-age=3600");
        return r;
    }
    if (path == "/signin") {
        if (post) return signIn(req, client);
        // Someone who is already signed in has no use for the form and goes on to the overview.
        if (signedInOf(req)) return b.redirect(m_base + "/");
        return signInPage(req, client, 200, "");
    }
    // Keeps the dereference below valid if an Admitted without a sign-in arrives here.
    if (!a.signedIn) return signInPage(req, client, 401, "Sign in to see the results.");
    const SignedIn& s = *a.signedIn;
    if (post) {
        auto form = html::formFields(req.body());
        // One check for sign-out, filters and resets alike. A new POST route is covered as long as
        // it is added below this point; a missing field reads as empty text.
        if (!secrets::equalTexts(form["csrf"], s.formToken)) {
            spdlog::warn("dashboard POST {} from {} ({}): form token missing or wrong (403)", printable(path),
                         client.address, s.instructor);
            return b.page(
                403, &s, "Form out of date",
                message("This form was not sent from a page of this dashboard, or it is out of date. Go "
                        "back, reload the page and send it again.",
                        true));
        }
    }
    // Splits the path at its slashes: /learners/anna/reset gives learners, anna, reset. Each round
    // first removes the slash that rest starts with. A slash at the end adds an empty segment, so
    // /learners/anna/ has three segments and matches no route.
    auto segments = [&] {
        std::vector<std::string> out;
        std::string_view rest(path);
        while (!rest.empty()) {
            rest.remove_prefix(1);
            auto slash = rest.find('/');
            out.emplace_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash);
        }
        return out;
    }();
    const auto n = segments.size();
    // Path and method must both fit. A GET of /signout therefore falls through to the 404 at the
    // end, and following a link cannot sign anyone out.
    if (path == "/" && !post) return overview(req, s);
    if (path == "/signout" && post) return signOut(req, client, s);
    if (path == "/filter" && post) return filter(req, s);
    if (path == "/audit" && !post) return auditPage(req, s);
    if (path == "/export.csv" && !post) return csv(req);
    if (path == "/export.xapi" && !post) return xapiLines(req);
    // The name is checked before it goes any further, because it becomes part of a results file
    // name in the reset steps.
    if (n >= 2 && segments[0] == "learners" && isAllowedUserName(segments[1])) {
        if (n == 2 && !post) return learner(req, s, segments[1]);
        if (n == 3 && segments[2] == "reset")
            return post ? reset(req, client, s, segments[1]) : confirmReset(req, s, segments[1]);
    }
    // The URL counts questions from 1 and the code from 0, so /games/7/questions/3 asks for index
    // 2 of game 7. The range checks come before the casts, which could otherwise turn a huge
    // number into a valid one.
    if (n == 4 && segments[0] == "games" && segments[2] == "questions" && !post) {
        auto game = number(segments[1]);
        auto q = number(segments[3]);
        if (game && q && *game >= INT32_MIN && *game <= INT32_MAX && *q >= 1 && *q <= 100000)
            return question(req, s, static_cast<std::int32_t>(*game), static_cast<std::size_t>(*q - 1));
    }
    return b.page(404, &s, "Not found",
                  message("There is no such page.", true) + "<p><a href=\"" + m_base +
                      "/\">Back to the overview</a></p>");
}

// Goes from the form token to the name, the throttle and at last the password, so a request that
// fails early never reaches the password check. Each refusal shows the form again.
Response Dashboard::signIn(const Request& req, const Client& client) {
    Builder b{req, m_base};
    auto form = html::formFields(req.body());
    const std::string expected = cookie(req, formCookie);
    // The length test is needed as well as the comparison: without the cookie expected is empty,
    // and a form without a token would then match it.
    if (expected.size() != 32 || !secrets::equalTexts(form["csrf"], expected)) {
        spdlog::warn("dashboard sign-in from {}: form token missing or wrong (403)", client.address);
        return signInPage(req, client, 403, "The sign-in form was out of date. Please sign in again.");
    }
    const std::string name = form["username"];
    // Uses the same words as a wrong password, so the answer does not tell which of the two was at
    // fault. Such a name gets no further than this.
    if (!isAllowedUserName(name))
        return signInPage(req, client, 401, "No such instructor or wrong password.");
    // While the wait lasts, the right password is refused too, since it is not looked at.
    if (auto wait = m_throttle.waitMs(name, client.address, m_clock()); wait > 0) {
        spdlog::warn("dashboard sign-in of {} from {} refused unchecked: too many failures (429)", name,
                     client.address);
        // Milliseconds are rounded up to whole seconds: 1 gives 1 and 1500 gives 2. Rounding down
        // would invite the next try before the wait is over.
        auto r = signInPage(req, client, 429,
                            "Too many failed sign-ins. Try again in " + std::to_string((wait + 999) / 1000) +
                                " seconds.");
        r.set(http::field::retry_after, std::to_string((wait + 999) / 1000));
        return r;
    }
    auto instructor = m_store.getInstructor(name);
    // Also called when there is no such instructor, with nullopt for the hash, so that both cases
    // take the same way to the same answer.
    if (!m_login.checkPassword(instructor ? std::optional(instructor->hash) : std::nullopt,
                               form["password"])) {
        // Counts against the name and the address together with the time, the same values that
        // waitMs is asked with above.
        m_throttle.recordFailure(name, client.address, m_clock());
        spdlog::warn("dashboard sign-in of {} from {} refused: no such instructor or wrong password (401)",
                     name, client.address);
        return signInPage(req, client, 401, "No such instructor or wrong password.");
    }
    // Read once after the password check, so the stored sign-in, the audit entry and the log line
    // agree on the time.
    const auto now = m_clock();
    const auto lifetimeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_settings.signInLifetime).count();
    auto fresh = secrets::generate();
    // Only the id and the digest are stored. The full text goes into the cookie below and cannot
    // be shown again later.
    m_store.putSignIn({fresh.id, fresh.digest, name, now, now + lifetimeMs}, now);
    m_store.appendAudit({0, now, "instructor " + name, "sign-in", "dashboard", "from " + client.address});
    spdlog::info("dashboard: {} signed in from {} until {}", name, client.address, isoUtc(now + lifetimeMs));
    auto r = b.redirect(m_base + "/");
    // Must be insert: the response carries two Set-Cookie headers, and a second set would replace
    // the first. Max-Age is in seconds, hence the division; the server checks the expiry itself
    // and does not depend on the browser dropping the cookie.
    r.insert(http::field::set_cookie,
             cookieText(signInCookie, fresh.text, m_base + "/", lifetimeMs / 1000, client.tls));
    // The form token has served its purpose, and a maxAge of 0 clears it.
    r.insert(http::field::set_cookie, cookieText(formCookie, "", m_base + "/", 0, client.tls));
    return r;
}

Response Dashboard::signOut(const Request& req, const Client& client, const SignedIn& s) {
    Builder b{req, m_base};
    // Removing the record ends the sign-in on the server, so a copy of the cookie stops working
    // too; clearing the browser's cookie alone would not do that.
    m_store.removeSignIn(s.id);
    m_store.appendAudit(
        {0, m_clock(), "instructor " + s.instructor, "sign-out", "dashboard", "from " + client.address});
    spdlog::info("dashboard: {} signed out", s.instructor);
    auto r = b.redirect(m_base + "/signin");
    r.set(http::field::set_cookie, cookieText(signInCookie, "", m_base + "/", 0, client.tls));
    return r;
}

Response Dashboard::filter(const Request& req, const SignedIn&) {
    Builder b{req, m_base};
    // Passing the form through Query leaves out what is not a valid filter, so a form with nothing
    // chosen leads to the plain overview address.
    Query q(html::formFields(req.body()));
    return b.redirect(m_base + "/" + q.text());
}

Response Dashboard::overview(const Request& req, const SignedIn& s) {
    Builder b{req, m_base};
    Query q(req);
    auto set = attempts();
    // Filled from the attempts before filtering, so that the selection still offers the other
    // games while one is chosen.
    std::set<std::int32_t> games;
    std::vector<ResultRow> rows;
    for (auto& row : set.rows) {
        games.insert(row.record.gameID);
        // The move empties the row in set, so the game id is read before it and set.rows is not
        // used afterwards. set.unreadable stays intact for the message below.
        if (q.filter.matches(row)) rows.push_back(std::move(row));
    }
    std::string body;
    // Filters: a form that posts (with its token) and lands on this page with the filters in the query.
    body += "<form class=\"filters\" method=\"post\" action=\"" + m_base + "/filter\">" +
            Builder::tokenField(s) +
            "<div><label for=\"from\">From</label><input id=\"from\" name=\"from\" type=\"date\" value=\"" +
            escape(q.filter.from.value_or("")) +
            "\"></div><div><label for=\"to\">To</label><input id=\"to\" name=\"to\" "
            "type=\"date\" value=\"" +
            escape(q.filter.to.value_or("")) +
            "\"></div><div><label for=\"game\">Game</label>"
            "<select id=\"game\" name=\"game\"><option value=\"\">All games</option>";
    // Comparing the optional with g is false when no game is set; then no option is marked and the
    // browser shows the first, "All games".
    for (auto g : games)
        body += "<option value=\"" + std::to_string(g) + "\"" + (q.filter.game == g ? " selected" : "") +
                ">Game " + std::to_string(g) + "</option>";
    body += "</select></div><button type=\"submit\">Apply filters</button><a href=\"" + m_base +
            "/\">Clear filters</a></form>";
    body += "<p>Showing " + escape(q.describe()) + ". An attempt passes from " +
            std::to_string(m_settings.passPercentage) + " %.</p>";
    // The links carry the current filters, so a download holds the same selection as the page.
    body += "<ul class=\"downloads\" aria-label=\"Downloads\"><li><a href=\"" + m_base + "/export.csv" +
            escape(q.text()) + "\" download>Download CSV</a></li><li><a href=\"" + m_base + "/export.xapi" +
            escape(q.text()) + "\" download>Download xAPI statements</a></li></ul>";
    // The count covers the whole store, because a file that cannot be read has no date or game to
    // filter by.
    if (!set.unreadable.empty())
        body += message(std::to_string(set.unreadable.size()) +
                            " stored results file(s) could not be read and are left out.",
                        true);

    const auto summaries = summarize(rows, m_settings.passPercentage);
    if (summaries.empty()) body += message("No attempts match these filters.");
    // A game without attempts has no rate and no medians, so its cells show a dash and the
    // functions are not called for it.
    std::string summaryRows;
    for (const auto& g : summaries)
        summaryRows += "<tr><th scope=\"row\">Game " + std::to_string(g.gameId) + "</th>" +
                       cell(std::to_string(g.learners), true) + cell(std::to_string(g.attempts), true) +
                       cell(g.attempts ? percent(g.passRate()) : "–", true) +
                       cell(g.attempts ? oneDecimal(g.medianScore) + " %" : "–", true) +
                       cell(g.attempts ? playTime(g.medianDuration) : "–", true) +
                       cell(std::to_string(g.guestPlays), true) + "</tr>";
    if (!summaries.empty())
        body += table(
            "Per game",
            {"Game", "Learners", "Attempts", "Pass rate", "Median score", "Median play time", "Guest plays"},
            {"Learners", "Attempts", "Pass rate", "Median score", "Median play time", "Guest plays"},
            summaryRows);

    for (const auto& g : summaries) {
        // The game number keeps the element ids apart, as a page may hold a section and charts for
        // several games.
        const std::string id = "g" + std::to_string(g.gameId);
        body += "<section aria-labelledby=\"" + id + "-h\"><h2 id=\"" + id + "-h\">Game " +
                std::to_string(g.gameId) + "</h2>";
        body += "<dl class=\"figures\"><div><dt>Learners</dt><dd>" + std::to_string(g.learners) +
                "</dd></div><div><dt>Attempts</dt><dd>" + std::to_string(g.attempts) +
                "</dd></div><div><dt>Pass rate</dt><dd>" + (g.attempts ? percent(g.passRate()) : "–") +
                "</dd></div><div><dt>Median score</dt><dd>" +
                (g.attempts ? oneDecimal(g.medianScore) + " %" : "–") +
                "</dd></div><div><dt>Median play time</dt><dd>" +
                (g.attempts ? playTime(g.medianDuration) : "–") + "</dd></div></dl>";
        // The figures above are complete at this point. The section must be closed before going
        // on, or the next game would end up inside it.
        if (!g.attempts) {
            body += "</section>";
            continue;
        }
        std::vector<html::Bar> bins;
        // Bars are drawn relative to the fullest band: counts of 2 and 4 give lengths of 0.5 and
        // 1. The test for zero below avoids a division by zero when the bands are empty.
        std::size_t most = *std::max_element(g.scoreBins.begin(), g.scoreBins.end());
        // Band 0 is labelled "0–9 %" and band 9 "90–100 %"; the last is one point wider so that a
        // full score has a place.
        for (std::size_t i = 0; i < g.scoreBins.size(); ++i)
            bins.push_back(
                {std::to_string(i * 10) + (i == 9 ? "–100 %" : "–" + std::to_string(i * 10 + 9) + " %"),
                 most ? static_cast<double>(g.scoreBins[i]) / static_cast<double>(most) : 0,
                 std::to_string(g.scoreBins[i]) + (g.scoreBins[i] == 1 ? " attempt" : " attempts"),
                 {}});
        body += "<h3>Score distribution</h3>" +
                html::barChart(id + "-scores", "Score distribution of game " + std::to_string(g.gameId),
                               "Attempts per band of 10 percentage points, from 0 to 100 %.", bins);
        std::vector<html::Bar> questionBars;
        std::string questionRows;
        for (const auto& qs : g.questions) {
            const auto number = std::to_string(qs.index + 1);
            // Stays unescaped here and is escaped where the table row puts it into HTML. It takes
            // the filters along, so the question page shows the same selection.
            const std::string link =
                m_base + "/games/" + std::to_string(g.gameId) + "/questions/" + number + q.text();
            const double share =
                qs.plays ? static_cast<double>(qs.rightFirst) / static_cast<double>(qs.plays) : 0;
            questionBars.push_back({"Question " + number, share,
                                    std::to_string(qs.rightFirst) + " of " + std::to_string(qs.plays) + " (" +
                                        percent(share) + ")",
                                    link});
            questionRows += "<tr><th scope=\"row\"><a href=\"" + escape(link) + "\">Question " + number +
                            "</a></th>" + cell(std::to_string(qs.rightFirst), true) +
                            cell(std::to_string(qs.afterRetries), true) +
                            cell(std::to_string(qs.never), true) + cell(percent(share), true) + "</tr>";
        }
        if (!g.questions.empty()) {
            body +=
                "<h3>Right first time per question</h3>" +
                html::barChart(
                    id + "-questions", "Right first time per question, game " + std::to_string(g.gameId),
                    "Share of the attempts that answered each question right with no wrong choice before.",
                    questionBars);
            body += table(
                "Questions of game " + std::to_string(g.gameId),
                {"Question", "Right first time", "After retries", "Never", "Right first time (share)"},
                {"Right first time", "After retries", "Never", "Right first time (share)"}, questionRows);
        }
        body += "</section>";
    }

    // Learners: their latest attempt in the filter.
    std::map<std::string, std::vector<const ResultRow*>> byLearner;
    // Stores pointers into rows, which must not change or grow until the table is built. Guests
    // are left out, as they have no learner page.
    for (const auto& row : rows)
        if (!row.guest()) byLearner[row.name.who].push_back(&row);
    std::string learnerRows;
    for (auto& [name, list] : byLearner) {
        // Ascending by the text of dateTime, which puts the attempt to show at the back. A list
        // exists only because a row was pushed into it, so back() is valid.
        std::sort(list.begin(), list.end(),
                  [](auto* x, auto* y) { return x->record.dateTime < y->record.dateTime; });
        const auto& last = *list.back();
        learnerRows +=
            "<tr><th scope=\"row\"><a href=\"" + m_base + "/learners/" + urlEncode(name) + escape(q.text()) +
            "\">" + escape(name) + "</a></th>" + cell(std::to_string(list.size()), true) +
            cell(std::to_string(last.record.gameID), true) +
            cell(std::to_string(last.record.percentage) + " %", true) +
            cell(last.passed(m_settings.passPercentage) ? "<span class=\"right\">passed</span>"
                                                        : "<span class=\"wrong\">not passed</span>") +
            cell(escape(when(last.record.dateTime))) + "</tr>";
    }
    body += "<h2>Learners</h2>";
    body += byLearner.empty() ? message("No learner has played in this selection.")
                              : table("Learners and their latest attempt",
                                      {"Learner", "Attempts", "Game", "Score", "Result", "Played"},
                                      {"Attempts", "Game", "Score"}, learnerRows);
    // The learners of the user file who have no attempt in this selection.
    if (auto file = m_store.get(userFileName(m_prefix))) {
        // A missing or unreadable user file costs the page only this paragraph. Names are compared
        // with the filtered attempts, so a learner who played outside the chosen dates is listed
        // here as well.
        if (auto users = parseUserFile(file->content)) {
            std::string waiting;
            for (const auto& [name, user] : *users)
                if (!byLearner.count(name))
                    waiting += std::string(waiting.empty() ? "" : ", ") + escape(name);
            if (!waiting.empty()) body += "<p><strong>Not played yet:</strong> " + waiting + "</p>";
        }
    }
    return b.page(200, &s, "Course overview", body);
}

// Shows the attempts of one learner that pass the filters, those that were reset included. A name
// without attempts gives a normal page with a message, not a 404. The pointers in list refer to
// set, which has to live as long as they do.
Response Dashboard::learner(const Request& req, const SignedIn& s, const std::string& name) {
    Builder b{req, m_base};
    Query q(req);
    auto set = attempts();
    std::vector<const ResultRow*> list;
    for (const auto& row : set.rows)
        if (!row.guest() && row.name.who == name && q.filter.matches(row)) list.push_back(&row);
    // Descending, so the newest comes first, the other way round from the overview.
    std::sort(list.begin(), list.end(),
              [](auto* x, auto* y) { return x->record.dateTime > y->record.dateTime; });
    std::string body = "<p><a href=\"" + m_base + "/" + escape(q.text()) +
                       "\">Back to the overview</a> · showing " + escape(q.describe()) + "</p>";
    // Set by the redirect at the end of reset. The value comes from the URL as text, and message
    // escapes it.
    if (auto it = q.fields.find("reset"); it != q.fields.end())
        body += message("The attempt of game " + it->second + " was reset; " + name + " may play it again.");
    if (list.empty()) body += message("No attempts of " + name + " in this selection.");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& row = *list[i];
        const auto& r = row.record;
        // Numbered by position, because the same game can appear more than once when an earlier
        // attempt was reset.
        const std::string id = "a" + std::to_string(i);
        body += "<section aria-labelledby=\"" + id + "\"><h2 id=\"" + id + "\">Game " +
                std::to_string(r.gameID) + ", " + escape(when(r.dateTime)) +
                "</h2><dl class=\"figures\"><div><dt>Score</dt><dd>" + std::to_string(r.percentage) +
                " %</dd></div><div><dt>Result</dt><dd>" +
                (row.passed(m_settings.passPercentage) ? "passed" : "not passed") +
                "</dd></div><div><dt>Points</dt><dd>" + std::to_string(r.pointsEarned()) + " of " +
                std::to_string(r.pointsAvailable()) + "</dd></div><div><dt>Play time</dt><dd>" +
                playTime(r.duration) + "</dd></div><div><dt>Platform</dt><dd>" + escape(r.platform) +
                "</dd></div></dl>";
        if (row.resetMs)
            body += "<p>Reset for a retake on " + utcMinutes(*row.resetMs) + " by " + escape(row.resetBy) +
                    "; kept on record.</p>";
        std::string questionRows;
        // Relies on answers having an entry for each entry of results, as both are read with the
        // same index.
        for (std::size_t k = 0; k < r.results.size(); ++k)
            questionRows += "<tr><th scope=\"row\"><a href=\"" + m_base + "/games/" +
                            std::to_string(r.gameID) + "/questions/" + std::to_string(k + 1) +
                            escape(q.text()) + "\">Question " + std::to_string(k + 1) + "</a></th>" +
                            cell(escape(choicesText(r.answers[k]))) +
                            cell(r.results[k] ? "<span class=\"right\">right</span>"
                                              : "<span class=\"wrong\">wrong</span>") +
                            "</tr>";
        if (!r.results.empty())
            body += table("Questions of this attempt", {"Question", "Choices in order", "Result"}, {},
                          questionRows);
        // An attempt that was already reset gets no link. The link opens the confirmation page,
        // which changes nothing.
        if (!row.resetMs)
            body += "<p><a href=\"" + m_base + "/learners/" + urlEncode(name) +
                    "/reset?game=" + std::to_string(r.gameID) + "\">Reset this attempt for a retake…</a></p>";
        body += "</section>";
    }
    return b.page(200, &s, "Learner " + name, body);
}

// The first of two steps: this page only asks, and its form posts to the same path, where reset
// does the work. A game number that Query could not read counts as missing.
Response Dashboard::confirmReset(const Request& req, const SignedIn& s, const std::string& name) {
    Builder b{req, m_base};
    Query q(req);
    if (!q.filter.game)
        return b.page(400, &s, "Reset", message("Which game? The link lacks its game number.", true));
    const auto game = *q.filter.game;
    const auto file = resultsFileName(m_prefix, name, game);
    // Spares the instructor a question about an attempt that is not there. reset has to deal with
    // that case again, since the file may be gone by the time the form arrives.
    if (!m_store.stat(file))
        return b.page(404, &s, "Reset",
                      message(name + " has no results of game " + std::to_string(game) + " to reset.", true));
    // Here the name is part of a URL and is encoded for it, while in the text below it is escaped
    // as HTML.
    const std::string back = m_base + "/learners/" + urlEncode(name);
    std::string body =
        "<p>" + escape(name) + "'s attempt of game " + std::to_string(game) +
        " will be taken off the server so that they can play it again for a score. The attempt stays on "
        "record here, and the reset is written to the audit log with your name.</p>"
        "<form method=\"post\" action=\"" +
        back + "/reset\">" + Builder::tokenField(s) + "<input type=\"hidden\" name=\"game\" value=\"" +
        std::to_string(game) +
        "\"><input type=\"hidden\" name=\"confirm\" value=\"yes\"><button class=\"danger\" "
        "type=\"submit\">Yes, "
        "reset the attempt</button> <a href=\"" +
        back + "\">Cancel</a></form>";
    return b.page(200, &s, "Reset " + name + "'s attempt of game " + std::to_string(game) + "?", body);
}

Response Dashboard::reset(const Request& req, const Client& client, const SignedIn& s,
                          const std::string& name) {
    Builder b{req, m_base};
    auto form = html::formFields(req.body());
    auto game = number(form["game"]);
    // The hidden field of the confirmation form supplies "yes". The game is checked again because
    // a posted form can hold other values than the page wrote, and the range has to be known
    // before the cast.
    if (form["confirm"] != "yes" || !game || *game < INT32_MIN || *game > INT32_MAX)
        return b.page(400, &s, "Reset", message("The reset was not confirmed; nothing changed.", true));
    const auto g = static_cast<std::int32_t>(*game);
    // The actor is passed on with the word "instructor" in front, in the same form as in the audit
    // entries for sign-in and sign-out. A false result means that there was no attempt to reset.
    if (!resetAttempt(m_store, m_prefix, name, g, "instructor " + s.instructor, m_clock()))
        return b.page(404, &s, "Reset",
                      message(name + " has no results of game " + std::to_string(g) + " to reset.", true));
    spdlog::warn("attempt reset by instructor {} from {}: {} may play game {} again", s.instructor,
                 client.address, name, g);
    // The learner's page reads the reset field and shows the notice, so reloading it repeats the
    // notice and not the reset.
    return b.redirect(m_base + "/learners/" + urlEncode(name) + "?reset=" + std::to_string(g));
}

Response Dashboard::question(const Request& req, const SignedIn& s, std::int32_t game, std::size_t index) {
    Builder b{req, m_base};
    Query q(req);
    // The game of the path overrides one in the query. The rows kept below then belong to a single
    // game, which is why summaries.front() is the right one, and the link back to the overview
    // carries this game too.
    q.filter.game = game;
    auto set = attempts();
    std::vector<ResultRow> rows;
    for (auto& row : set.rows)
        if (q.filter.matches(row)) rows.push_back(std::move(row));
    const auto summaries = summarize(rows, m_settings.passPercentage);
    const std::string title = "Game " + std::to_string(game) + ", question " + std::to_string(index + 1);
    std::string body = "<p><a href=\"" + m_base + "/" + escape(q.text()) +
                       "\">Back to the overview</a> · showing " + escape(q.describe()) + "</p>";
    // Covers both a selection without attempts and an index past the last question; the access by
    // index below depends on it.
    if (summaries.empty() || index >= summaries.front().questions.size())
        return b.page(404, &s, title,
                      body + message("No attempt in this selection recorded this question.", true));
    const auto& qs = summaries.front().questions[index];
    // Held as a double so that the divisions below keep their fraction: 3 of 4 gives "75 %", where
    // whole numbers would give 0.
    const double plays = static_cast<double>(qs.plays);
    body += "<dl class=\"figures\"><div><dt>Right first time</dt><dd>" + std::to_string(qs.rightFirst) +
            " (" + percent(qs.rightFirst / plays) + ")</dd></div><div><dt>After retries</dt><dd>" +
            std::to_string(qs.afterRetries) + " (" + percent(qs.afterRetries / plays) +
            ")</dd></div><div><dt>Never</dt><dd>" + std::to_string(qs.never) + " (" +
            percent(qs.never / plays) + ")</dd></div><div><dt>Attempts</dt><dd>" + std::to_string(qs.plays) +
            "</dd></div></dl>";
    body += "<p>“Right first time”: answered with no wrong choice before the right one. “After retries”: "
            "recorded "
            "with wrong choices before. “Never”: the attempt holds no answer at this position.</p>";
    std::vector<html::Bar> bars;
    std::string choiceRows;
    // The shares are of attempts, not of choices, and can add up to more than 100 %: with 4
    // attempts recorded, choice 1 made in 4 of them and choice 2 in 1 give 100 % and 25 %.
    const double recorded = static_cast<double>(qs.recorded());
    for (const auto& [choice, count] : qs.chosenBy) {
        const double share = recorded ? static_cast<double>(count) / recorded : 0;
        // A choice that was made only after another has no entry in firstChoice and counts as 0;
        // at would throw for it.
        const auto first = qs.firstChoice.count(choice) ? qs.firstChoice.at(choice) : 0;
        bars.push_back(
            {"Choice " + std::to_string(choice),
             share,
             std::to_string(count) + " of " + std::to_string(qs.recorded()) + " (" + percent(share) + ")",
             {}});
        choiceRows += "<tr><th scope=\"row\">Choice " + std::to_string(choice) + "</th>" +
                      cell(std::to_string(count), true) + cell(percent(share), true) +
                      cell(std::to_string(first), true) + "</tr>";
    }
    if (!bars.empty()) {
        body += "<h2>Share of each choice</h2>" +
                html::barChart(
                    "choices", "Share of each choice, " + title,
                    "Share of the attempts that recorded this question in which each choice was made at "
                    "some point.",
                    bars);
        body += table("Choices made", {"Choice", "Chosen in", "Share", "Chosen first"},
                      {"Chosen in", "Share", "Chosen first"}, choiceRows);
    }
    return b.page(200, &s, title, body);
}

Response Dashboard::auditPage(const Request& req, const SignedIn& s) {
    Builder b{req, m_base};
    std::string rows;
    // The sentence below names this number and the order of the entries, so they have to be
    // changed together. The texts are escaped because they contain names and addresses.
    for (const auto& e : m_store.audit(500))
        rows += "<tr>" + cell(utcMinutes(e.atMs)) + cell(escape(e.actor)) + cell(escape(e.action)) +
                cell(escape(e.subject)) + cell(escape(e.detail)) + "</tr>";
    std::string body = "<p>The newest 500 entries, newest first.</p>";
    body += rows.empty() ? message("Nothing recorded yet.")
                         : table("Audit log", {"When", "Who", "What", "Subject", "Detail"}, {}, rows);
    return b.page(200, &s, "Audit log", body);
}

// Applies the same filters as the overview and keeps guest plays, which the kind column tells
// apart. Files that cannot be read are only logged, since the download has no place for a message.
Response Dashboard::csv(const Request& req) {
    Builder b{req, m_base};
    Query q(req);
    auto set = attempts();
    std::vector<ResultRow> rows;
    for (auto& row : set.rows)
        if (q.filter.matches(row)) rows.push_back(std::move(row));
    auto r = b.finish(200, resultsCsv(rows), "text/csv; charset=utf-8; header=present");
    // Makes the browser save the file under this name and not display it.
    r.set(http::field::content_disposition, "attachment; filename=\"results.csv\"");
    return r;
}

Response Dashboard::xapiLines(const Request& req) {
    Builder b{req, m_base};
    // Checked before any attempts are loaded. The answer is plain text, as the address is meant
    // for a download and not for a page.
    if (m_xapi.homepage.empty())
        return b.finish(
            409, "xAPI needs [xapi] homepage in the server's settings: it names the learners' accounts.\n",
            "text/plain; charset=utf-8");
    Query q(req);
    const xapi::Context context{m_xapi.homepage, m_prefix, m_settings.passPercentage};
    // Collects one JSON statement per line, as the x-ndjson type requires, so a dump must not
    // contain line breaks. The loop binds directly to the rows member of the temporary that
    // attempts returns, which keeps the whole set alive until the loop ends.
    std::string out;
    for (const auto& row : attempts().rows)
        if (q.filter.matches(row))
            for (const auto& statement : xapi::statements(row, context)) out += statement.dump() + "\n";
    auto r = b.finish(200, std::move(out), "application/x-ndjson; charset=utf-8");
    r.set(http::field::content_disposition, "attachment; filename=\"results-xapi.jsonl\"");
    return r;
}

} // namespace server::dashboard
