#pragma once
// URLs for the HTTP clients of the engine's services (the reachability checker, the cloud).
#include <string>

namespace engine {

struct UrlParts {
    std::string origin; // "scheme://host[:port]", what an HTTP client connects to
    std::string path;   // the rest, "/" when there is none
};

inline UrlParts splitUrl(const std::string& url) {
    auto schemeEnd = url.find("://");
    auto pathStart = url.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    if (pathStart == std::string::npos) return {url, "/"};
    return {url.substr(0, pathStart), url.substr(pathStart)};
}

} // namespace engine
